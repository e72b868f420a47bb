// "Teléfono": the sheet served to the surveyors' phones. The server's routes and refusals over
// real HTTP, and the page played in a real browser while the window shows the prices arriving.
#include "DlgTelefono.h"
#include "ServidorTelefono.h"
#include "SheetFixture.h"
#include <QComboBox>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>

namespace {

// A sheet of two articles held in memory, as the server sees one.
class HojaDePrueba {
public:
  std::vector<telefono::Articulo> articulos{{"A0001", "ACEITE GIRASOL", "1 L", "SOLAR", {"", "", ""}, 10},
                                            {"A0002", "YERBA MATE", "500 G", "MONTE", {"", "7,50", ""}, 20}};
  QStringList escritos;  // every write, "code col text"
  telefono::HojaServida servida() {
    return {[this] { return Numero(); }, [this] { return Titulos(); }, [this] { return Articulos(); },
            [this](const QString& c, int k) { return Editando(c, k); },
            [this](const QString& c, int k, const QString& t) { return Fijar(c, k, t); }};
  }
  qint64 Numero() const { return 9; }
  QStringList Titulos() const { return {"Compulsa 1", "Compulsa 2", "Compulsa 3"}; }
  std::vector<telefono::Articulo> Articulos() const { return articulos; }
  bool Editando(const QString&, int) const { return false; }
  bool Fijar(const QString& codigo, int columna, const QString& texto) {
    for (telefono::Articulo& a : articulos)
      if (a.codigo == codigo) {
        a.precios[size_t(columna)] = texto;
        escritos << codigo + " " + QString::number(columna) + " " + texto;
        return true;
      }
    return false;
  }
};

struct Respuesta {
  int status = 0;  // 0: the connection was cut
  QByteArray cuerpo;
  QJsonObject json() const { return QJsonDocument::fromJson(cuerpo).object(); }
};

Respuesta pedir(QNetworkAccessManager& red, const QString& metodo, const QString& url, const QByteArray& cuerpo = {}) {
  QNetworkRequest r{QUrl(url)};
  r.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  QNetworkReply* rep = metodo == "GET" ? red.get(r) : red.post(r, cuerpo);
  QEventLoop loop;
  QObject::connect(rep, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!rep->isFinished()) loop.exec();
  Respuesta x{rep->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), rep->readAll()};
  rep->deleteLater();
  return x;
}

QByteArray precios(const QString& tel, const QJsonArray& lista) {
  return QJsonDocument(QJsonObject{{"tel", tel}, {"precios", lista}}).toJson(QJsonDocument::Compact);
}
QJsonObject precio(const QString& id, const QString& codigo, const QString& p, bool confirmado = false) {
  return {{"id", id}, {"codigo", codigo}, {"precio", p}, {"confirmado", confirmado}};
}

}  // namespace

TEST(ServidorTelefono, RoutesAndRefusals) {
  HojaDePrueba hoja;
  telefono::Servidor s(hoja.servida());
  qint64 ahora = 0;
  s.reloj = [&] { return ahora; };
  const quint16 puerto = s.Servir(QHostAddress::LocalHost);
  ASSERT_NE(puerto, 0);
  // Never every interface.
  telefono::Servidor otro(hoja.servida());
  EXPECT_EQ(otro.Servir(QHostAddress::Any), 0);
  const QString base = "http://127.0.0.1:" + QString::number(puerto);
  const QString t = "t=" + s.Token();
  ASSERT_EQ(s.Token().size(), 32);  // 128 bits in hex
  const QString tel = "telefono01";
  QNetworkAccessManager red;
  // The phone asks for the sheet first: it fills column 2, as the address it opened says.
  ASSERT_EQ(pedir(red, "GET", base + "/hoja?" + t + "&tel=" + tel + "&c=2").status, 200);

  struct Caso {
    const char* nombre;
    QString metodo, ruta;
    QByteArray cuerpo;
    int status;               // 0: the connection is cut
    QString estado, motivo;   // the first price's result, when the answer has one
  };
  const QByteArray diezMegas(10 * 1024 * 1024, 'x');
  const std::vector<Caso> casos = {
      {"no token", "GET", "/", {}, 403, {}, {}},
      {"wrong token", "GET", "/?t=" + QString(32, '0'), {}, 403, {}, {}},
      {"no token on the sheet", "GET", "/hoja?tel=" + tel, {}, 403, {}, {}},
      {"no token on the prices", "POST", "/precios", precios(tel, {precio("p0000001", "A0001", "12,50")}), 403, {}, {}},
      {"a path of the file system", "GET", "/../../etc/passwd", {}, 403, {}, {}},
      {"a path of the file system, with the token", "GET", "/etc/passwd?" + t, {}, 404, {}, {}},
      {"the page", "GET", "/?" + t, {}, 200, {}, {}},
      {"a 10 MB body", "POST", "/precios?" + t, diezMegas, 413, {}, {}},
      {"a body that is no JSON", "POST", "/precios?" + t, "{\"tel\":", 400, {}, {}},
      {"an unknown article", "POST", "/precios?" + t, precios(tel, {precio("p0000002", "Z9999", "3")}), 200, "rechazado",
       "El artículo Z9999 no está en la compulsa."},
      {"no number", "POST", "/precios?" + t, precios(tel, {precio("p0000003", "A0001", "doce")}), 200, "rechazado",
       "Debe Ingresar un Valor Numérico."},
      {"over 999.999.999,99", "POST", "/precios?" + t, precios(tel, {precio("p0000004", "A0001", "1000000000")}), 200, "rechazado",
       "El precio no puede superar 999999999,99."},
      {"fifty times the current price, not confirmed", "POST", "/precios?" + t, precios(tel, {precio("p0000005", "A0001", "600")}),
       200, "rechazado", "El precio 600 de A0001 está a 5900 % del precio actual: confírmelo en el teléfono."},
      {"a good price", "POST", "/precios?" + t, precios(tel, {precio("p0000006", "A0001", "12,50")}), 200, "aplicado", ""},
      {"the same id again", "POST", "/precios?" + t, precios(tel, {precio("p0000006", "A0001", "12,50")}), 200, "repetido", ""},
      {"the phone corrects its own price", "POST", "/precios?" + t, precios(tel, {precio("p0000007", "A0001", "12,90")}), 200,
       "aplicado", ""},
      {"a cell the operator typed differently", "POST", "/precios?" + t, precios(tel, {precio("p0000008", "A0002", "8")}), 200,
       "decidir", "7,50"},
      {"fifty times, confirmed on the phone", "POST", "/precios?" + t, precios(tel, {precio("p0000009", "A0002", "1500", true)}),
       200, "decidir", "7,50"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Respuesta r = pedir(red, c.metodo, base + c.ruta, c.cuerpo);
    if (c.status == 413) EXPECT_TRUE(r.status == 413 || r.status == 0) << r.status;  // refused, or cut before it was read
    else EXPECT_EQ(r.status, c.status) << r.cuerpo.toStdString();
    if (!c.estado.isEmpty()) {
      const QJsonObject x = r.json().value("resultados").toArray().at(0).toObject();
      EXPECT_EQ(x.value("estado").toString(), c.estado);
      EXPECT_EQ(x.value("motivo").toString(), c.motivo);
    }
  }
  // The page is the served one; the sheet has its articles and this phone's column.
  EXPECT_TRUE(pedir(red, "GET", base + "/?" + t).cuerpo.contains("Buscar por código o palabras"));
  const QJsonObject h = pedir(red, "GET", base + "/hoja?" + t + "&tel=" + tel).json();
  EXPECT_EQ(h.value("columna").toInt(), 1);
  EXPECT_EQ(h.value("articulos").toArray().at(1).toObject().value("v").toString(), "7,50");
  // Written on the sheet: the good price once and its correction; the operator's cell waits.
  EXPECT_EQ(hoja.escritos, QStringList({"A0001 1 12,50", "A0001 1 12,90"}));
  ASSERT_EQ(s.Pendientes().size(), 1u);  // the newer price for that cell replaced the earlier one
  EXPECT_EQ(s.Pendientes()[0].texto, "1500");
  s.Decidir(s.Pendientes()[0].id, true);
  EXPECT_EQ(hoja.articulos[1].precios[1], "1500");

  // Too many requests from one address within the window are refused until it passes.
  int refusedAt = -1;
  for (int i = 0; i < telefono::Servidor::kMaximoRitmo + 1 && refusedAt < 0; ++i)
    if (pedir(red, "GET", base + "/?" + t).status == 429) refusedAt = i;
  EXPECT_GE(refusedAt, 0);
  ahora += telefono::Servidor::kVentanaRitmo;
  EXPECT_EQ(pedir(red, "GET", base + "/?" + t).status, 200);

  // The token ends with the serving: a new serving has another one.
  s.Detener();
  EXPECT_EQ(pedir(red, "GET", base + "/?" + t).status, 0);
  const quint16 p2 = s.Servir(QHostAddress::LocalHost);
  ASSERT_NE(p2, 0);
  EXPECT_EQ(pedir(red, "GET", "http://127.0.0.1:" + QString::number(p2) + "/?" + t).status, 403);
}

// ---- The page in a real browser, the window serving the sheet.

class Telefonos : public SheetFixture {};

TEST_F(Telefonos, APhoneFillsItsColumnThroughALostSignalAndAClosedTab) {
  const QString chromium = QStandardPaths::findExecutable("chromium");
  if (chromium.isEmpty()) GTEST_SKIP() << "chromium is not installed (scripts/install-deps.sh installs it): the browser test cannot run";
  const QString herramienta = QStringLiteral(COMPULSA_SOURCE_DIR) + "/tools/phonebrowser";
  ASSERT_TRUE(QFile::exists(herramienta + "/node_modules/puppeteer-core/package.json")) << "run scripts/install-deps.sh";
  ScopedMessages m;
  cargar(*m);  // 41 articles on three pages
  // The operator typed one price of column 2 before the phone came.
  const int c2 = columna("COMPULSA2");
  teclearPrecio(2, "COMPULSA2", "4,40");
  tecla(Qt::Key_Return);
  const QString tecleado = cell(2, columna("IdArticulo")).trimmed();

  boton("TELEFONO");
  DlgTelefono* d = w->DialogoTelefono;
  ASSERT_NE(d, nullptr);
  // The operator picks the address (this machine's loopback, last in the list, for the test) and
  // column 2 for the phones, with the keyboard.
  auto elegir = [d](QComboBox* c, Qt::Key k) {
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, c->mapTo(d, c->rect().center()));
    if (QWidget* popup = QApplication::activePopupWidget()) QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    QTest::keyClick(d->windowHandle(), k);
  };
  elegir(d->cmbDireccion, Qt::Key_End);
  elegir(d->cmbColumna, Qt::Key_Down);
  ASSERT_EQ(d->cmbColumna->currentIndex(), 1);
  const QString direccion = d->txtDireccion->text();
  ASSERT_TRUE(direccion.startsWith("http://127.0.0.1:") && direccion.endsWith("&c=2")) << direccion.toStdString();

  // The plan: articles found by the words of their description, one on page 3, and the one the
  // operator typed (which waits for his word).
  const std::vector<QStringList> filas = w->VxDbGrid1->TodasLasFilas();
  const compulsa::ColumnasHoja ch(filas[0]);
  auto entrada = [&](int fila, const QString& precio) {
    return QJsonObject{{"buscar", filas[size_t(fila)][ch.descripcion].trimmed().toLower()},
                       {"codigo", filas[size_t(fila)][ch.codigo].trimmed()},
                       {"precio", precio}};
  };
  const QJsonArray enLinea{entrada(1, "12,50"), entrada(3, "7,25")};
  const QJsonArray sinSenal{entrada(5, "99,90"), entrada(40, "1,05"), entrada(2, "5,10")};
  QTemporaryDir dir;
  QFile plan(dir.filePath("plan.json"));
  ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
  plan.write(QJsonDocument(QJsonObject{{"enLinea", enLinea}, {"sinSenal", sinSenal}}).toJson());
  plan.close();

  // The surveyor, in headless Chromium at a phone's size, while the window goes on serving.
  QProcess node;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("CHROMIUM", chromium);
  node.setProcessEnvironment(entorno);
  QStringList args{herramienta + "/surveyor.js", direccion, plan.fileName()};
  if (const QString captura = qEnvironmentVariable("COMPULSA_CAPTURA_TELEFONO"); !captura.isEmpty()) args << captura;
  QEventLoop loop;
  QObject::connect(&node, &QProcess::finished, &loop, &QEventLoop::quit);
  node.start(QStringLiteral(COMPULSA_NODE), args);
  ASSERT_TRUE(node.waitForStarted());
  loop.exec();
  ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
  const QJsonObject salida = QJsonDocument::fromJson(node.readAllStandardOutput().trimmed().split('\n').last()).object();
  // Typed without a signal, they waited in the phone's storage.
  QStringList esperando;
  for (const QJsonValue& v : salida.value("sinSenal").toArray())
    if (v.toObject().value("estado").toString() == "esperando") esperando << v.toObject().value("codigo").toString();
  QStringList sinSenalCodigos;
  for (const QJsonValue& v : sinSenal) sinSenalCodigos << v.toObject().value("codigo").toString();
  EXPECT_EQ(esperando, sinSenalCodigos);

  // Every price is on the grid, in column 2, as typed and not saved; the operator's own cell
  // kept his price and the phone's waits for his word.
  auto enHoja = [&](const QString& codigo) {
    const std::vector<QStringList> f = w->VxDbGrid1->TodasLasFilas();
    for (size_t r = 1; r < f.size(); ++r)
      if (f[r][ch.codigo].trimmed() == codigo) return f[r][ch.precio[1]].trimmed();
    return QString("(no row)");
  };
  for (const QJsonArray& lista : {enLinea, sinSenal})
    for (const QJsonValue& v : lista) {
      const QString codigo = v.toObject().value("codigo").toString();
      EXPECT_EQ(enHoja(codigo), codigo == tecleado ? "4,40" : v.toObject().value("precio").toString()) << codigo.toStdString();
    }
  EXPECT_TRUE(w->VxDbGrid1->HayCambios());
  // Each price arrived once: the phone's own list of what it sent, and the dialog's.
  QStringList llegados;
  for (const telefono::Llegada& l : d->Servidor().Llegadas()) llegados << l.codigo + " " + l.texto;
  QStringList esperados;
  for (const QJsonArray& lista : {enLinea, sinSenal})
    for (const QJsonValue& v : lista) esperados << v.toObject().value("codigo").toString() + " " + v.toObject().value("precio").toString();
  EXPECT_EQ(llegados, esperados);
  ASSERT_EQ(d->tblDecidir->rowCount(), 1);
  EXPECT_EQ(d->tblDecidir->item(0, 0)->text(), tecleado);
  EXPECT_EQ(d->tblDecidir->item(0, 2)->text(), "4,40");

  // The operator takes the phone's price; closing the dialog stops the serving.
  QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, d->cmdTomar->mapTo(d, d->cmdTomar->rect().center()));
  EXPECT_EQ(enHoja(tecleado), "5,10");
  EXPECT_EQ(cell(2, c2).trimmed(), "5,10");
  QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, d->cmdCerrar->mapTo(d, d->cmdCerrar->rect().center()));
  QNetworkAccessManager red;
  EXPECT_EQ(pedir(red, "GET", direccion).status, 0);
}
