// Several workstations at once: worker processes, each the real window on one database file,
// open the same few sheets, type prices, save, finish and delete with small random pauses. Every
// committed write is recorded by triggers; the file is judged afterwards. A stress, paced by
// chance: each guard's decision is pinned step by step by the two-workstation tests.
#include "SheetFixture.h"
#include <QDialog>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <map>
#include <random>
#include <sqlite3.h>

namespace {

// Every committed change of a header or a line, in commit order (writers take turns on the file).
const char* kAuditoria = R"(
CREATE TABLE ZZ_AUDIT (ID INTEGER PRIMARY KEY AUTOINCREMENT, HOJA INT, OP TEXT, ART TEXT, P1 REAL, P2 REAL, P3 REAL, FIN INT);
CREATE TRIGGER ZZ_HI AFTER INSERT ON V_MV_COMPULSA BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, FIN) VALUES (NEW.IDCOMPULSA, 'HI', NEW.FINALIZADO); END;
CREATE TRIGGER ZZ_HU AFTER UPDATE ON V_MV_COMPULSA BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, FIN) VALUES (NEW.IDCOMPULSA, 'HU', NEW.FINALIZADO); END;
CREATE TRIGGER ZZ_HD AFTER DELETE ON V_MV_COMPULSA BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, FIN) VALUES (OLD.IDCOMPULSA, 'HD', OLD.FINALIZADO); END;
CREATE TRIGGER ZZ_DI AFTER INSERT ON MV_COMPULSA_DETALLE BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, ART, P1, P2, P3) VALUES (NEW.IDCOMPULSA, 'DI', trim(NEW.IDARTICULO), NEW.COMPULSA1, NEW.COMPULSA2, NEW.COMPULSA3); END;
CREATE TRIGGER ZZ_DU AFTER UPDATE ON MV_COMPULSA_DETALLE BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, ART, P1, P2, P3) VALUES (NEW.IDCOMPULSA, 'DU', trim(NEW.IDARTICULO), NEW.COMPULSA1, NEW.COMPULSA2, NEW.COMPULSA3); END;
CREATE TRIGGER ZZ_DD AFTER DELETE ON MV_COMPULSA_DETALLE BEGIN
  INSERT INTO ZZ_AUDIT (HOJA, OP, ART) VALUES (OLD.IDCOMPULSA, 'DD', trim(OLD.IDARTICULO)); END;
DELETE FROM V_MA_PRECIOS_BORRADOR;
INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES
 (101, '2026-12-01 00:00:00', 'OPERADOR', '0001', 0), (102, '2026-12-01 00:00:00', 'OPERADOR', '0001', 0),
 (103, '2026-12-01 00:00:00', 'OPERADOR', '0001', 0);
INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) VALUES
 (101, '                    A0001', 1), (101, '                    A0002', 2), (101, '                    A0003', 3),
 (102, '                    A0004', 4), (102, '                    A0005', 5), (102, '                    A0006', 6),
 (103, '                    A0007', 7), (103, '                    A0008', 8), (103, '                    A0009', 9);
)";
constexpr int kPrimeraHoja = 101;

struct Fila {
  qint64 id;
  int hoja;
  QString op, art;
  double p[3];
  int fin;
};

// The audit rows of one sheet after `desde`, cut into the transactions that wrote them: each
// batch of a sheet begins with its header (the lock or the insert), a new one where a header
// row follows anything but the lock of the same batch.
std::vector<std::vector<Fila>> Transacciones(const std::vector<Fila>& filas, int hoja, qint64 desde) {
  std::vector<std::vector<Fila>> out;
  const Fila* anterior = nullptr;
  for (const Fila& f : filas) {
    if (f.hoja != hoja || f.id <= desde) continue;
    const bool inicio = f.op == "HI" || (f.op == "HU" && !(anterior && anterior->op == "HU"));
    if (inicio || out.empty()) out.emplace_back();
    out.back().push_back(f);
    anterior = &f;
  }
  return out;
}

// The whole log, or an error: a read cut short by another workstation's lock is read again, never
// taken as the whole log (a missing write would then look like a lost one).
std::vector<Fila> LeerAuditoria(const QString& path) {
  for (int vez = 0;; ++vez) {
    std::vector<Fila> filas;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK)
      rc = sqlite3_prepare_v2(db, "SELECT ID, HOJA, OP, IFNULL(ART,''), IFNULL(P1,0), IFNULL(P2,0), IFNULL(P3,0), IFNULL(FIN,0) FROM ZZ_AUDIT ORDER BY ID",
                              -1, &st, nullptr);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(st);
      if (rc != SQLITE_ROW) break;
      filas.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1), QString::fromUtf8((const char*)sqlite3_column_text(st, 2)),
                       QString::fromUtf8((const char*)sqlite3_column_text(st, 3)),
                       {sqlite3_column_double(st, 4), sqlite3_column_double(st, 5), sqlite3_column_double(st, 6)},
                       sqlite3_column_int(st, 7)});
    }
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    if (rc == SQLITE_DONE) return filas;
    if (vez == 50) throw std::runtime_error("the audit log could not be read: " + error.toStdString());
    QThread::msleep(20);
  }
}

bool Contiene(const std::vector<Fila>& t, const QString& op, const QString& art = {}, double precio = 0) {
  for (const Fila& f : t)
    if (f.op == op && (art.isEmpty() || (f.art.compare(art, Qt::CaseInsensitive) == 0 &&
                                         (f.p[0] == precio || f.p[1] == precio || f.p[2] == precio))))
      return true;
  return false;
}

// A person at the window: answers as an operator would, now and then changing their mind.
class Operador : public ui::MessageService {
public:
  explicit Operador(std::mt19937& rng) : rng_(rng) {}
  int MsgBox(const QString& p, int style, const QString&) override {
    const int botones = style & 7;
    if (p.contains("clave duplicada", Qt::CaseInsensitive)) violaciones << "clave duplicada: " + p;
    if (p.contains("fue modificada en otro puesto")) {
      preguntado = true;
      respuestaModificada = std::array{ui::vbYes, ui::vbNo, ui::vbCancel}[rng_() % 3];
      return respuestaModificada;
    }
    if (p.contains("fue eliminada en otro puesto")) preguntado = true;  // told, and saved as a new sheet
    if (p.contains("Desea Imprimir")) return ui::vbNo;
    mensajes << p.left(80).replace("\r\n", " ");
    if (botones == ui::vbRetryCancel) return ++reintentos <= 2 ? ui::vbRetry : ui::vbCancel;
    if (botones == ui::vbAbortRetryIgnore) return ++reintentos <= 2 ? ui::vbRetry : ui::vbAbort;
    if (botones == ui::vbYesNo || botones == ui::vbYesNoCancel) return ui::vbYes;
    return ui::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString&) override { return {}; }
  void nuevaAccion() { preguntado = false, respuestaModificada = 0, reintentos = 0, mensajes.clear(); }

  bool preguntado = false;
  int respuestaModificada = 0;
  int reintentos = 0;
  QStringList violaciones;
  QStringList mensajes;

private:
  std::mt19937& rng_;
};

}  // namespace

// One workstation, started by the race below in a process of its own; skipped anywhere else
// (a skip, not a disabled test: ctest then lists no test as not run).
class CarreraPuesto : public SheetFixture {
protected:
  void SetUp() override {
    if (!qEnvironmentVariableIsSet("COMPULSA_CARRERA_DB")) GTEST_SKIP() << "a workstation of Carrera.SeveralWorkstationsLoseNothing";
    ResetProcessState();
    kordo2::SetStateFilePath(state.filePath("state.ini"));
    puesto = qEnvironmentVariableIntValue("COMPULSA_CARRERA_PUESTO");
    rng.seed(unsigned(puesto * 7919 + qEnvironmentVariableIntValue("COMPULSA_CARRERA_SEMILLA")));
    operador = std::make_shared<Operador>(rng);
    ui::SetMessageService(operador);
    ruta = qEnvironmentVariable("COMPULSA_CARRERA_DB");
    w = new frmCompulsa;
    w->AlTerminar = [] {};
    ASSERT_TRUE(w->Form_Load("@Server=sqlite;@DbName=" + ruta + ";@Usuario=sa;@Password=x;@UsuarioLogeado=PUESTO" +
                             QString::number(puesto) + ";"));
    w->show();
    QApplication::setActiveWindow(w);
    // The finish preview is answered Finalizar; any other dialog is closed.
    auto* t = new QTimer(w);
    QObject::connect(t, &QTimer::timeout, [] {
      auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!d || !d->isVisible()) return;
      if (d->objectName() == "DlgVistaPrevia") clicEnDialogo(d, "cmdFinalizar");
      else d->reject();
    });
    t->start(5);
  }
  void TearDown() override {
    delete w;
    ResetDb();
    ResetConsultas();
    ResetSesion();
    InstallStrictMessages();
  }
  qint64 maxAuditoria() {
    auto c = std::make_shared<ado::Connection>();
    c->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database =" + ruta + ";UId=test;Pwd=x;");
    for (int vez = 0; vez < 20; ++vez) {
      try {
        ado::Recordset rs;
        rs.Open("SELECT MAX(ID) FROM ZZ_AUDIT", c);
        return qint64(rs.Fields(0).Value().toDouble());
      } catch (const basic::BasicError&) {
        QThread::msleep(50);  // busy: another workstation commits
      }
    }
    return -1;
  }
  // The lowest three numbers from the first on whose sheets are not finished (or not there).
  QList<int> abiertas() {
    auto c = std::make_shared<ado::Connection>();
    c->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database =" + ruta + ";UId=test;Pwd=x;");
    QSet<int> fin;
    try {
      ado::Recordset rs;
      rs.Open("SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE FINALIZADO = 1", c);
      for (; !rs.EOF_(); rs.MoveNext()) fin.insert(int(rs.Fields(0).Value().toDouble()));
    } catch (const basic::BasicError&) {
    }
    QList<int> out;
    for (int n = kPrimeraHoja; out.size() < 3; ++n)
      if (!fin.contains(n)) out << n;
    return out;
  }
  int puesto = 0;
  QString ruta;
  std::mt19937 rng;
  std::shared_ptr<Operador> operador;
};

TEST_F(CarreraPuesto, Trabaja) {
  const int operaciones = qEnvironmentVariableIntValue("COMPULSA_CARRERA_OPS");
  QStringList salida;
  std::map<QString, int> cuenta;
  for (int op = 0; op < operaciones; ++op) {
    operador->nuevaAccion();
    const int hoja = abiertas().value(int(rng() % 3), kPrimeraHoja);
    teclearNumero(QString::number(hoja));
    if (w->Finalizada()) {
      ++cuenta["finalizada vista"];
      continue;
    }
    if (w->EsNueva) clic(w->cmdFiltrar);
    const int filas = std::min(grid()->Rows() - 1, 5);
    if (filas < 1 || cell(1, frmCompulsa::kColCodigo).trimmed().isEmpty()) continue;
    const qint64 base = maxAuditoria();
    const int fila = 1 + int(rng() % unsigned(filas));
    const QString articulo = cell(fila, frmCompulsa::kColCodigo).trimmed();
    const int precio = (puesto + 1) * 10000 + op;  // never typed twice: its insert names this save
    teclearPrecio(fila, QString("COMPULSA%1").arg(1 + rng() % 3), QString::number(precio));
    tecla(Qt::Key_Return);
    const unsigned accion = rng() % 20;  // 0-15 save, 16 finish, 17-19 delete
    QThread::msleep(rng() % 20);
    operador->nuevaAccion();
    if (accion == 16) marcar(w->ChkFinalizar, true);
    tecla(accion >= 17 ? Qt::Key_F7 : Qt::Key_F6);
    marcar(w->ChkFinalizar, false);
    const QString estado = w->lblEstado->text();
    static const QRegularExpression re(R"(^Compulsa (\d+) (grabada|grabada y finalizada|eliminada)\.$)");
    const auto m = re.match(estado);
    if (!m.hasMatch()) {
      ++cuenta["sin escribir"];
      continue;
    }
    const int escrita = m.captured(1).toInt();
    const bool borrada = m.captured(2) == "eliminada";
    ++cuenta[m.captured(2)];
    if (operador->preguntado) ++cuenta["preguntado"];
    const auto txs = Transacciones(LeerAuditoria(ruta), escrita, base);
    // A save writes a typed price by inserting its line or, on a stored line, by updating it.
    auto propia = [&](const std::vector<Fila>& t) {
      return borrada ? Contiene(t, "HD") : Contiene(t, "DI", articulo, precio) || Contiene(t, "DU", articulo, precio);
    };
    auto detalle = [&] {
      QStringList t;
      for (const auto& x : txs) {
        QStringList ops;
        for (const Fila& f : x) ops << f.op + (f.art.isEmpty() ? QString() : ":" + f.art + "=" + QString::number(f.p[0]) + "/" +
                                                   QString::number(f.p[1]) + "/" + QString::number(f.p[2]));
        t << "[" + ops.join(' ') + "]";
      }
      return " base " + QString::number(base) + " " + articulo + "=" + QString::number(precio) + " mensajes {" +
             operador->mensajes.join(" | ") + "} " + t.join(' ');
    };
    if (std::none_of(txs.begin(), txs.end(), propia)) {
      operador->violaciones << "dice \"" + estado + "\" y no escribió" + detalle();
    } else if (const auto suya = std::find_if(txs.begin(), txs.end(), propia);
               !operador->preguntado && suya != txs.begin() && !(suya->front().op == "HI" && std::prev(suya)->back().op == "HD")) {
      // (A new sheet after another workstation deleted that number replaces nothing.)
      // Another workstation committed on this sheet between its opening here and this batch.
      operador->violaciones << "cambio de otro puesto reemplazado sin preguntar: hoja " + QString::number(escrita) + ", operación " +
                                   QString::number(op) + detalle();
    }
  }
  for (const auto& [k, v] : cuenta) salida << "CUENTA " + k + " " + QString::number(v);
  for (const QString& v : operador->violaciones) salida << "VIOLACION " + v;
  QFile f(qEnvironmentVariable("COMPULSA_CARRERA_SALIDA"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
  QTextStream(&f) << salida.join('\n') << '\n';
}

class Carrera : public SheetFixture {};

// Four workstations on three sheets; then the file says whether any committed work was lost.
TEST_F(Carrera, SeveralWorkstationsLoseNothing) {
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fx.path()).constData(), &db), SQLITE_OK);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_exec(db, kAuditoria, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
  }
  const int puestos = 4, operaciones = qEnvironmentVariableIsSet("COMPULSA_CARRERA_OPS") ? qEnvironmentVariableIntValue("COMPULSA_CARRERA_OPS") : 100;
  std::vector<std::unique_ptr<QProcess>> procesos;
  for (int i = 0; i < puestos; ++i) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("COMPULSA_CARRERA_DB", fx.path());
    env.insert("COMPULSA_CARRERA_PUESTO", QString::number(i));
    env.insert("COMPULSA_CARRERA_OPS", QString::number(operaciones));
    env.insert("COMPULSA_CARRERA_SALIDA", state.filePath(QString("puesto%1.txt").arg(i)));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {"--gtest_filter=CarreraPuesto.Trabaja"});
    procesos.push_back(std::move(p));
  }
  std::map<QString, int> cuenta;
  for (int i = 0; i < puestos; ++i) {
    ASSERT_TRUE(procesos[i]->waitForFinished(100000)) << "workstation " << i;
    const QString log = QString::fromUtf8(procesos[i]->readAll());
    EXPECT_EQ(procesos[i]->exitCode(), 0) << log.right(3000).toStdString();
    QFile f(state.filePath(QString("puesto%1.txt").arg(i)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text)) << log.right(3000).toStdString();
    for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
      EXPECT_FALSE(l.startsWith("VIOLACION")) << "workstation " << i << ": " << l.toStdString();
      if (l.startsWith("CUENTA ")) cuenta[l.section(' ', 1, -2)] += l.section(' ', -1).toInt();
    }
  }
  QStringList resumen;
  for (const auto& [k, v] : cuenta) resumen << k + ": " + QString::number(v);
  std::cout << "race: " << resumen.join(", ").toStdString() << std::endl;
  EXPECT_GT(cuenta["grabada"], 0);

  // Judged from the file.
  auto b = fx.open();
  auto uno = [&](const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, b);
    return RowsText(rs);
  };
  EXPECT_EQ(uno("SELECT COUNT(*) FROM MV_COMPULSA_DETALLE d WHERE NOT EXISTS (SELECT * FROM V_MV_COMPULSA c WHERE c.IDCOMPULSA = d.IDCOMPULSA)"),
            "0");
  // A finished sheet never changes after the batch that finished it.
  const auto filas = LeerAuditoria(fx.path());
  for (int h = kPrimeraHoja; h < kPrimeraHoja + 100; ++h) {
    const auto txs = Transacciones(filas, h, 0);
    for (size_t i = 0; i < txs.size(); ++i) {
      const bool finaliza = std::any_of(txs[i].begin(), txs[i].end(), [](const Fila& f) { return f.op[0] == 'H' && f.fin == 1; });
      if (!finaliza) continue;
      EXPECT_EQ(i + 1, txs.size()) << "sheet " << h << " changed after it was finished";
      break;
    }
  }
  // Drafts only from finishing saves: each is the lowest price of a line of a finished sheet.
  const QString huerfanos = uno(
      "SELECT trim(b.IDARTICULO) FROM V_MA_PRECIOS_BORRADOR b WHERE NOT EXISTS (SELECT * FROM MV_COMPULSA_DETALLE d JOIN V_MV_COMPULSA c "
      "ON c.IDCOMPULSA = d.IDCOMPULSA WHERE c.FINALIZADO = 1 AND d.IDARTICULO = b.IDARTICULO)");
  EXPECT_EQ(huerfanos, "");
}
