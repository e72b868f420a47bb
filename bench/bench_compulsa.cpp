// The tool's hot paths against the bare SQL work, in one process, over one database file.
// Usage: bench_compulsa BASE.db [REPETITIONS]   (QT_QPA_PLATFORM=offscreen)
// Each case runs the project's call and the bare statements through the sqlite3 C API (SQLite's
// own collation, no translation) alternately, and prints medians, their ratio and peak memory.
#include "DB_Dll.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Text.h"
#include "frmCompulsa.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <sys/resource.h>
#include <vector>

namespace {
class Automatico : public ui::MessageService {
public:
  int MsgBox(const QString& p, int style, const QString&) override {
    if (p.contains("Imprimir")) return ui::vbNo;
    return (style & 7) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString& d) override { return d; }
};

double mediana(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
long picoKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// Bare work: the statements read to their last row with the sqlite3 C API.
double bare(const QString& path, const std::vector<const char*>& sqls) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  QElapsedTimer t;
  t.start();
  for (const char* s : sqls) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, s, -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "bare: %s: %s\n", sqlite3_errmsg(db), s);
      continue;
    }
    while (sqlite3_step(st) == SQLITE_ROW)
      for (int c = 0; c < sqlite3_column_count(st); ++c) (void)sqlite3_column_text(st, c);
    sqlite3_finalize(st);
  }
  const double s = t.nsecsElapsed() / 1e9;
  sqlite3_close(db);
  return s;
}

struct Hoja {
  frmCompulsa w;
  explicit Hoja(const QString& path) {
    w.AlTerminar = [] {};
    if (!w.Form_Load("@Server=sqlite;@DbName=" + path + ";@Usuario=b;@Password=b;@UsuarioLogeado=OPERADOR;")) std::exit(1);
    w.show();
  }
  ~Hoja() { w.Form_Unload(); }
  void lista(const QString& codigo) {
    for (int i = 0; i < w.dpdLista->count(); ++i)
      if (w.dpdLista->itemText(i).endsWith(codigo)) w.dpdLista->setCurrentIndex(i);
  }
};

void caso(const char* nombre, int reps, const std::function<double()>& proyecto, const std::function<double()>& desnudo) {
  std::vector<double> p, d;
  for (int i = 0; i < reps; ++i) {
    p.push_back(proyecto());
    d.push_back(desnudo());
  }
  const double mp = mediana(p), md = mediana(d);
  std::printf("%-34s proyecto %8.3f s   SQL %8.3f s   razón %6.2fx   pico %6ld MB\n", nombre, mp, md, md > 0 ? mp / md : 0.0,
              picoKb() / 1024);
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: bench_compulsa BASE.db [REPETICIONES]\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  const int reps = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  ui::SetMessageService(std::make_shared<Automatico>());
  QTemporaryDir state;
  kordo2::SetStateFilePath(state.filePath("state.ini"));

  caso("Cargar Lista (lista 0001)", reps,
       [&] {
         Hoja h(path);
         h.lista("0001");
         QElapsedTimer t;
         t.start();
         h.w.cmdFiltrar_Click();
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         return bare(path, {"SELECT count(*) FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001'",
                            "SELECT IdArticulo, DESCRIPCION, PRESENTACION, MARCA, COMPULSA1, COMPULSA2, COMPULSA3 "
                            "FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' LIMIT 20"});
       });

  caso("Última página (lista 0001)", reps,
       [&] {
         Hoja h(path);
         h.lista("0001");
         h.w.cmdFiltrar_Click();
         QElapsedTimer t;
         t.start();
         h.w.VxDbGrid1->cmdUltimo->click();
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         return bare(path, {"SELECT IdArticulo, DESCRIPCION, PRESENTACION, MARCA, COMPULSA1, COMPULSA2, COMPULSA3 FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' AND IdArticulo NOT IN (SELECT IdArticulo FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001' LIMIT (SELECT count(*) - 20 FROM "
                            "VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0001')) LIMIT 20"});
       });

  caso("Todos los Articulos (lista 0005)", reps,
       [&] {
         Hoja h(path);
         h.lista("0005");
         h.w.cmdFiltrar_Click();
         h.w.VxDbGrid1->cmdUltimo->click();
         QElapsedTimer t;
         t.start();
         h.w.CmdOpcion_Click(2);
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         return bare(path, {"SELECT IdArticulo FROM VT_MV_COMPULSA_DISPONIBLES WHERE idlista='0005'",
                            "SELECT * FROM V_MA_ARTICULOS ORDER BY IDARTICULO", "SELECT IDARTICULO FROM VT_MV_COMPULSA_ABIERTO"});
       });
  // Save and finish a sheet of up to 20,000 lines: each run on a fresh copy of the file.
  QTemporaryDir copias;
  int copia = 0;
  auto copiaConHoja = [&](int* lineas) {
    const QString p = copias.filePath(QString("c%1.db").arg(copia++));
    QFile::copy(path, p);
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(p).constData(), &db);
    sqlite3_exec(db, "INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES (900, '2026-12-01', 'B', '0001', 0);"
                     "INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2) SELECT 900, IDARTICULO, Precio1, "
                     "Precio2 FROM MA_PRECIOS WHERE IDLISTA = '0001' LIMIT 20000;", nullptr, nullptr, nullptr);
    *lineas = sqlite3_changes(db);
    sqlite3_close(db);
    return p;
  };
  int lineas = 0;
  caso("Grabar y finalizar (hoja de la lista 0001)", reps,
       [&] {
         Hoja h(copiaConHoja(&lineas));
         h.w.txtFields[0]->setText("900");
         h.w.CampoValida(h.w.txtFields[0], true);
         h.w.ChkFinalizar->setChecked(true);
         QString k = "GRABAR";
         QElapsedTimer t;
         t.start();
         h.w.Tolvan1_click(k);
         return t.nsecsElapsed() / 1e9;
       },
       [&] {
         const QString p = copiaConHoja(&lineas);
         // The same writes as one script in one transaction, without translation.
         sqlite3* db = nullptr;
         sqlite3_open(QFile::encodeName(p).constData(), &db);
         QByteArray script = "BEGIN; UPDATE V_MV_COMPULSA SET FINALIZADO = 1 WHERE IDCOMPULSA = 900;"
                             "DELETE FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 900;";
         sqlite3_stmt* st = nullptr;
         sqlite3_prepare_v2(db, "SELECT d.IDARTICULO, d.COMPULSA1, d.COMPULSA2, a.DESCRIPCION FROM MV_COMPULSA_DETALLE d JOIN "
                                "V_MA_ARTICULOS a ON a.IDARTICULO = d.IDARTICULO WHERE d.IDCOMPULSA = 900", -1, &st, nullptr);
         while (sqlite3_step(st) == SQLITE_ROW) {
           const QByteArray art = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
           const QByteArray p1 = QByteArray::number(sqlite3_column_double(st, 1));
           const QByteArray p2 = QByteArray::number(sqlite3_column_double(st, 2));
           const QByteArray desc = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))).replace("'", "''");
           script += "INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) VALUES (900, '" + art +
                     "', " + p1 + ", " + p2 + ", 0);";
           script += "INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, IDARTICULO, DESCRIPCIONARTICULO, Precio3) VALUES ('0001', "
                     "'LISTA', '" + art + "', '" + desc + "', " + p1 + ") ON CONFLICT (IDLISTA, IDARTICULO) DO UPDATE SET Precio3 = excluded.Precio3;";
         }
         sqlite3_finalize(st);
         script += "COMMIT;";
         QElapsedTimer t;
         t.start();
         sqlite3_exec(db, script.constData(), nullptr, nullptr, nullptr);
         const double s = t.nsecsElapsed() / 1e9;
         sqlite3_close(db);
         return s;
       });
  std::printf("(la hoja grabada tiene %d líneas)\n", lineas);
  return 0;
}
