/*
 * Serves one sheet to phones over HTTP on a single chosen address, and lands the prices they send
 * on that sheet. Servir draws a fresh token, listens through TcpAcotado and sends every request
 * through rechazo (rate, token, size) before the page, the sheet as JSON or a batch of prices is
 * built. precios indexes a snapshot of the sheet in vista_ and indice_ and passes each price to
 * Recibir. Recibir refuses the price, writes it through HojaServida::fijar, or parks it in
 * pendientes_ until Decidir. hechos_ remembers applied and pending ids so that a resent price
 * changes nothing, and Detener drops the listener, the token and the rate counts.
 */
#include "ServidorTelefono.h"
#include "Format.h"
#include <QElapsedTimer>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <qrencode.h>

// The page is linked in from a static library: its resources are registered by hand.
static void registrarPagina() { Q_INIT_RESOURCE(telefono); }

namespace telefono {

namespace {

using Status = QHttpServerResponse::StatusCode;

// Cuts a connection whose request grows past the limit before it is held in memory: the library
// reads a whole body before a handler sees it. Counted from the last answer written on it.
class TcpAcotado : public QTcpServer {
public:
  // Bytes allowed since the last answer; Servir passes the body limit plus 16 KiB for headers,
  // 81920 bytes in all.
  qint64 limite;
  explicit TcpAcotado(qint64 l, QObject* parent) : QTcpServer(parent), limite(l) {}

protected:
  // Wraps each accepted descriptor in a socket of its own so a byte counter can be attached before
  // the HTTP layer takes it; a descriptor the socket refuses is dropped.
  void incomingConnection(qintptr descriptor) override {
    auto* s = new QTcpSocket(this);
    if (!s->setSocketDescriptor(descriptor)) {
      delete s;
      return;
    }
    // Shared by both lambdas below: one counter per connection.
    auto recibidos = std::make_shared<qint64>(0);
    // Connected before the library's own slot, so it sees the bytes before they are read.
    connect(s, &QTcpSocket::readyRead, s, [s, recibidos, this] {
      *recibidos += s->bytesAvailable();
      // Under the limit the bytes are left for the HTTP layer to read.
      if (*recibidos <= limite) return;
      // Past it the waiting bytes are discarded, a bare 413 is written and the socket is aborted,
      // so the request never reaches a handler.
      s->readAll();
      s->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      s->flush();
      s->abort();
    });
    // Every answer written restarts the count, so a kept-alive connection may send many requests,
    // each up to the limit.
    connect(s, &QTcpSocket::bytesWritten, s, [recibidos] { *recibidos = 0; });
    addPendingConnection(s);
  }
};

// Plain UTF-8 text with the given status; callers add cabeceras themselves.
QHttpServerResponse texto(const QString& t, Status s) {
  QHttpServerResponse r("text/plain; charset=utf-8", t.toUtf8(), s);
  return r;
}

// What every answer carries: never cached (the token is in the address), never sniffed.
void cabeceras(QHttpServerResponse& r) {
  r.setHeader("Cache-Control", "no-store");
  r.setHeader("X-Content-Type-Options", "nosniff");
  r.setHeader("Referrer-Policy", "no-referrer");
  r.setHeader("X-Frame-Options", "DENY");
}

// Ids from phones are 8 to 64 letters, digits, '_' or '-': "abc" fails for its length, "ab12cd34"
// passes.
bool idValido(const QString& id) {
  static const QRegularExpression re("^[A-Za-z0-9_-]{8,64}$");
  return re.match(id).hasMatch();
}

// Key of a cell in escritoPorTelefono_ and when matching pending prices: " a1 " in column 2 gives
// "A1|2", so the spacing and case of a code never split one cell in two.
QString clave(const QString& codigo, int columna) { return codigo.trimmed().toUpper() + "|" + QString::number(columna); }

// Rechazado and any value outside the enum fall through to "rechazado".
QString nombreEstado(Estado e) {
  switch (e) {
    case Estado::Aplicado: return "aplicado";
    case Estado::Repetido: return "repetido";
    case Estado::Decidir: return "decidir";
    case Estado::Rechazado: break;
  }
  return "rechazado";
}

}  // namespace

Servidor::Servidor(HojaServida hoja, QObject* parent) : QObject(parent), hoja_(std::move(hoja)) {
  registrarPagina();
  // Default clock: milliseconds from a static timer started on its first call and shared by every
  // Servidor.
  reloj = [] {
    static QElapsedTimer t;
    if (!t.isValid()) t.start();
    return t.elapsed();
  };
}

Servidor::~Servidor() { Detener(); }

// Read from the resource registered in the constructor; empty when it cannot be opened.
QByteArray Servidor::Pagina() {
  QFile f(":/telefono/telefono.html");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

quint16 Servidor::Servir(const QHostAddress& direccion, quint16 puerto) {
  // Any earlier serving ends first, so its token and rate counts never carry over.
  Detener();
  // Null and wildcard addresses are refused with 0: the page is served only on the one address
  // chosen.
  if (direccion.isNull() || direccion == QHostAddress::Any || direccion == QHostAddress::AnyIPv4 || direccion == QHostAddress::AnyIPv6)
    return 0;
  // 128 bits from the system's generator, per serving.
  QByteArray bytes(16, Qt::Uninitialized);
  // Fills the 16 bytes as four 32-bit words; toHex then gives a 32-character token.
  QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(bytes.data()), reinterpret_cast<quint32*>(bytes.data() + bytes.size()));
  token_ = QString::fromLatin1(bytes.toHex());

  http_ = std::make_unique<QHttpServer>();
  // Headers and a body at most: past that the connection is cut.
  tcp_ = new TcpAcotado(kMaximoCuerpo + 16 * 1024, http_.get());
  // A busy requested port falls back to any free one. When port 0 was asked there is nothing to
  // retry, and a failure undoes http_ and the token.
  if (!tcp_->listen(direccion, puerto) && (puerto == 0 || !tcp_->listen(direccion, 0))) {
    http_.reset();
    tcp_ = nullptr;
    token_.clear();
    return 0;
  }
  direccion_ = direccion;
  // The port actually bound, which differs from puerto after the fallback or when 0 was asked.
  puerto_ = tcp_->serverPort();
  using M = QHttpServerRequest::Method;
  // Each route calls rechazo first and builds its own answer only when paso comes back true.
  http_->route("/", M::Get, [this](const QHttpServerRequest& r) {
    bool paso = false;
    QHttpServerResponse no = rechazo(r, &paso);
    if (!paso) return no;
    QHttpServerResponse p("text/html; charset=utf-8", Pagina());
    // Only the page's inline script and style run, and it may fetch only from this server.
    p.setHeader("Content-Security-Policy", "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; connect-src 'self'");
    cabeceras(p);
    return p;
  });
  http_->route("/hoja", M::Get, [this](const QHttpServerRequest& r) {
    bool paso = false;
    QHttpServerResponse no = rechazo(r, &paso);
    return paso ? hoja(r) : std::move(no);
  });
  http_->route("/precios", M::Post, [this](const QHttpServerRequest& r) {
    bool paso = false;
    QHttpServerResponse no = rechazo(r, &paso);
    return paso ? precios(r) : std::move(no);
  });
  // Anything else: refused without the token, not found with it. No file is ever served.
  http_->route("/<arg>", [this](const QUrl&, const QHttpServerRequest& r) {
    bool paso = false;
    QHttpServerResponse no = rechazo(r, &paso);
    if (!paso) return no;
    QHttpServerResponse nf = texto("No existe.", Status::NotFound);
    cabeceras(nf);
    return nf;
  });
  // tcp_ is a child of http_, so resetting http_ in Detener deletes it too.
  http_->bind(tcp_);
  emit cambio();
  return puerto_;
}

void Servidor::Detener() {
  if (!http_) return;
  http_.reset();  // closes the listening socket and every connection
  tcp_ = nullptr;
  token_.clear();  // the token ends with the serving
  // Only the rate counts go; phones, arrivals, pending prices and hechos_ stay for the operator
  // and for the next serving.
  pedidos_.clear();
  emit cambio();
}

bool Servidor::Sirviendo() const { return http_ != nullptr; }

QString Servidor::Direccion(int columna) const {
  if (!http_) return {};
  QUrl u;
  u.setScheme("http");
  u.setHost(direccion_.toString());
  u.setPort(puerto_);
  u.setPath("/");
  // The page reads t and c from here: columna 0 becomes c=1, which telefono() turns back into 0.
  u.setQuery("t=" + token_ + "&c=" + QString::number(columna + 1));
  return u.toString();
}

bool Servidor::conToken(const QHttpServerRequest& r) const {
  if (token_.isEmpty()) return false;
  // The token may come in the query as t or, when that is empty, in an X-Token header.
  QByteArray dado = r.query().queryItemValue("t").toLatin1();
  if (dado.isEmpty()) dado = r.value("X-Token");
  const QByteArray esperado = token_.toLatin1();
  // A different length fails at once; the token always has 32 characters.
  if (dado.size() != esperado.size()) return false;
  // Every byte compared, whatever the first difference.
  char d = 0;
  for (qsizetype i = 0; i < dado.size(); ++i) d |= char(dado[i] ^ esperado[i]);
  return d == 0;
}

bool Servidor::dentroDeRitmo(const QHostAddress& a) {
  const qint64 ahora = reloj();
  // One entry per remote address, created on first use.
  std::vector<qint64>& v = pedidos_[a.toString()];
  // Times at least kVentanaRitmo old are dropped. With 120 requests in the last 10000 ms the 121st
  // is refused and, since it is not recorded, does not extend the wait.
  std::erase_if(v, [&](qint64 t) { return ahora - t >= kVentanaRitmo; });
  if (int(v.size()) >= kMaximoRitmo) return false;
  v.push_back(ahora);
  return true;
}

QHttpServerResponse Servidor::rechazo(const QHttpServerRequest& r, bool* paso) {
  *paso = false;
  QHttpServerResponse no(Status::Ok);
  // The rate is checked first, so requests without the token count too; then the token, then the
  // body size. The 200 placeholder matters only when paso stays false.
  if (!dentroDeRitmo(r.remoteAddress())) no = texto("Demasiados pedidos: espere unos segundos.", Status::TooManyRequests);
  else if (!conToken(r)) no = texto("Acceso denegado: abra la dirección que muestra el programa.", Status::Forbidden);
  else if (r.body().size() > kMaximoCuerpo) no = texto("El pedido es demasiado grande.", Status::PayloadTooLarge);
  else *paso = true;
  cabeceras(no);
  return no;
}

// Finds the phone by id and refreshes its time and address, or adds it. A new phone is named by
// its device kind plus the id's first four characters: Android with "ab12cd34" gives "Android
// AB12". Its column comes from c (1-based) when that is within the price columns, else from
// columnaNueva.
Telefono& Servidor::telefono(const QString& id, const QHttpServerRequest& r) {
  for (Telefono& t : telefonos_)
    if (t.id == id) {
      t.ultimo = QDateTime::currentDateTime();
      t.direccion = r.remoteAddress().toString();
      return t;
    }
  Telefono t;
  t.id = id;
  const QByteArray ua = r.value("User-Agent");
  const QString equipo = ua.contains("iPhone") ? "iPhone" : ua.contains("Android") ? "Android" : ua.contains("Headless") ? "Navegador" : "Teléfono";
  t.nombre = equipo + " " + id.left(4).toUpper();
  t.direccion = r.remoteAddress().toString();
  bool ok = false;
  const int c = r.query().queryItemValue("c").toInt(&ok) - 1;
  t.columna = ok && c >= 0 && c < compulsa::kNumPrecios ? c : columnaNueva;
  t.ultimo = QDateTime::currentDateTime();
  telefonos_.push_back(t);
  return telefonos_.back();
}

// Out-of-range columns and unknown ids leave every phone as it is, but cambio is still emitted.
void Servidor::FijarColumna(const QString& id, int columna) {
  for (Telefono& t : telefonos_)
    if (t.id == id && columna >= 0 && columna < compulsa::kNumPrecios) t.columna = columna;
  emit cambio();
}

QHttpServerResponse Servidor::hoja(const QHttpServerRequest& r) {
  const QString id = r.query().queryItemValue("tel");
  if (!idValido(id)) return texto("Falta el identificador del teléfono.", Status::BadRequest);
  const Telefono& t = telefono(id, r);
  emit cambio();
  QJsonArray arts;
  for (const Articulo& a : hoja_.articulos()) {
    QJsonObject o{{"c", a.codigo}, {"d", a.descripcion}, {"p", a.presentacion}, {"m", a.marca}};
    // The phone's own column is shown; "0" and text LeerPrecio rejects go out empty, other text is
    // reformatted through the two-decimal pattern.
    const QString v = a.precios[size_t(t.columna)].trimmed();
    double p = 0;
    o["v"] = v != "0" && compulsa::LeerPrecio(v, &p) ? basic::Format(p, "########0.00") : QString();
    // A referencia of 0 or below (unknown) goes out as null.
    o["r"] = a.referencia > 0 ? a.referencia : QJsonValue();
    arts.append(o);
  }
  const QStringList titulos = hoja_.titulos();
  // pregunta carries kDesvioPregunta so the page can ask for confirmation at the same threshold
  // Recibir uses.
  QHttpServerResponse resp(QJsonObject{{"numero", basic::Format(double(hoja_.numero()), "00000000")},
                                       {"columna", t.columna},
                                       {"titulo", titulos.value(t.columna)},
                                       {"telefono", t.nombre},
                                       {"pregunta", kDesvioPregunta},
                                       {"articulos", arts}});
  cabeceras(resp);
  return resp;
}

QHttpServerResponse Servidor::precios(const QHttpServerRequest& r) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(r.body(), &e);
  const QString tel = d.object().value("tel").toString();
  const QJsonArray lista = d.object().value("precios").toArray();
  // A failed parse yields an empty document whose lookups above just return empty values, so the
  // checks can come after them.
  if (e.error != QJsonParseError::NoError || !d.isObject() || !idValido(tel)) {
    QHttpServerResponse no = texto("Pedido mal formado.", Status::BadRequest);
    cabeceras(no);
    return no;
  }
  // More than kMaximoPrecios (200) prices refuses the whole request: none of them lands.
  if (lista.size() > kMaximoPrecios) {
    QHttpServerResponse no = texto("Demasiados precios en un pedido.", Status::PayloadTooLarge);
    cabeceras(no);
    return no;
  }
  Telefono& t = telefono(tel, r);
  const QString telId = t.id;
  // Recibir looks codes up only through vista_ and indice_, so both are filled from one snapshot
  // before the loop and emptied after it. Recibir writes accepted prices back into vista_, so
  // later prices in the same batch see them.
  vista_ = hoja_.articulos();
  indice_.clear();
  for (int i = 0; i < int(vista_.size()); ++i) indice_.insert(vista_[size_t(i)].codigo.trimmed().toUpper(), i);
  QJsonArray resultados;
  for (const QJsonValue& v : lista) {
    const QJsonObject o = v.toObject();
    // Missing fields become empty strings or false, and Recibir refuses them with a reason, so
    // each entry gets a result.
    const Llegada l = Recibir(telId, o.value("id").toString(), o.value("codigo").toString(), o.value("precio").toString(),
                              o.value("confirmado").toBool());
    resultados.append(QJsonObject{{"id", l.id}, {"estado", nombreEstado(l.estado)}, {"motivo", l.motivo}});
  }
  vista_.clear();
  indice_.clear();
  emit cambio();
  QHttpServerResponse resp(QJsonObject{{"resultados", resultados}});
  cabeceras(resp);
  return resp;
}

// Texts are trimmed and cut to 40 characters; the column is the sending phone's, or columnaNueva
// for an unknown phone.
Llegada Servidor::Recibir(const QString& tel, const QString& id, const QString& codigo, const QString& texto, bool confirmado) {
  Llegada l;
  l.telefono = tel;
  l.id = id;
  l.codigo = codigo.trimmed().left(40);
  l.texto = texto.trimmed().left(40);
  l.hora = QDateTime::currentDateTime();
  Telefono* t = nullptr;
  for (Telefono& x : telefonos_)
    if (x.id == tel) t = &x;
  l.columna = t ? t->columna : columnaNueva;
  // Every outcome but Repetido is appended to llegadas_ and counted on the phone.
  auto registrar = [&](Estado e, const QString& motivo) {
    l.estado = e;
    l.motivo = motivo;
    llegadas_.push_back(l);
    if (t) ++t->recibidos;
    return l;
  };
  if (!idValido(id)) {
    l.id.clear();
    return registrar(Estado::Rechazado, "Falta el identificador del precio.");
  }
  // A price already taken (its answer lost on the way) changes nothing the second time.
  if (auto it = hechos_.constFind(id); it != hechos_.constEnd()) {
    // It comes back with the stored arrival's fields and is not logged a second time.
    Llegada r = *it;
    r.estado = Estado::Repetido;
    return r;
  }
  // Codes match ignoring case and outer spaces, as indice_ was keyed.
  const int i = indice_.value(l.codigo.toUpper(), -1);
  if (i < 0) return registrar(Estado::Rechazado, "El artículo " + l.codigo + " no está en la compulsa.");
  Articulo& a = vista_[size_t(i)];
  if (l.texto.isEmpty()) return registrar(Estado::Rechazado, "Precio vacío.");
  const compulsa::Precio leido(l.texto);
  if (!leido.valido()) return registrar(Estado::Rechazado, leido.error());
  const double p = leido.valor();
  // Asked only when the sale price is known and the phone has not confirmed. With referencia 100,
  // a price of 5000 is 4900 % off and passes; 5001 is 4901 % off and is refused until confirmed.
  if (a.referencia > 0 && p > 0 && !confirmado) {
    const double dif = (p - a.referencia) / a.referencia * 100.0;
    if (dif > kDesvioPregunta)
      return registrar(Estado::Rechazado, "El precio " + l.texto + " de " + a.codigo + " está a " + basic::Format(dif, "########0") +
                                              " % del precio actual: confírmelo en el teléfono.");
  }
  const QString actual = a.precios[size_t(l.columna)].trimmed();
  const QString k = clave(a.codigo, l.columna);
  double q = 0;
  // igual: the cell already holds the same value (not "0"), so nothing is written but the price
  // still counts as applied.
  const bool igual = compulsa::LeerPrecio(actual, &q) && q == p && actual != "0";
  // libre: the cell is empty or "0", or it still holds exactly what a phone wrote there, so a
  // phone may overwrite it.
  const bool libre = actual.isEmpty() || actual == "0" || escritoPorTelefono_.value(k) == actual;
  // A different price over the operator's own text, or on a cell he is typing in, waits for
  // Decidir instead.
  if (!igual && (!libre || hoja_.editando(a.codigo, l.columna))) {
    // A newer price for the same cell replaces the one still waiting.
    std::erase_if(pendientes_, [&](const Llegada& x) {
      if (clave(x.codigo, x.columna) != k) return false;
      // The replaced price's id leaves hechos_, so a resend of it is treated as new.
      hechos_.remove(x.id);
      return true;
    });
    // motivo holds the sheet's current text for the operator to compare.
    registrar(Estado::Decidir, actual.isEmpty() || actual == "0" ? QString("(el operador la está escribiendo)") : actual);
    pendientes_.push_back(l);
    hechos_.insert(id, l);
    return l;
  }
  if (!igual) {
    // fijar can still fail when the sheet dropped the code after the snapshot was taken.
    if (!hoja_.fijar(a.codigo, l.columna, l.texto)) return registrar(Estado::Rechazado, "El artículo " + l.codigo + " no está en la compulsa.");
    a.precios[size_t(l.columna)] = l.texto;
    escritoPorTelefono_.insert(k, l.texto);
  }
  registrar(Estado::Aplicado, QString());
  // Stored after registrar, so hechos_ keeps the Aplicado outcome that a resend will report.
  hechos_.insert(id, l);
  emit aplicado(l);
  return l;
}

void Servidor::Decidir(const QString& id, bool tomar) {
  auto it = std::find_if(pendientes_.begin(), pendientes_.end(), [&](const Llegada& x) { return x.id == id; });
  // Unknown or already decided ids are ignored.
  if (it == pendientes_.end()) return;
  Llegada l = *it;
  pendientes_.erase(it);
  QString motivo = "Dejado el precio de la compulsa.";
  if (tomar) {
    // Taking writes through fijar and marks the cell as a phone's, so a phone can later correct
    // it.
    if (hoja_.fijar(l.codigo, l.columna, l.texto)) {
      escritoPorTelefono_.insert(clave(l.codigo, l.columna), l.texto);
      motivo = "Tomado por el operador.";
      l.estado = Estado::Aplicado;
      emit aplicado(l);
    } else {
      motivo = "El artículo " + l.codigo + " ya no está en la compulsa.";
    }
  }
  // The logged arrival still in Decidir takes the final outcome; leaving the price and a failed
  // write both end as Rechazado.
  for (Llegada& x : llegadas_)
    if (x.id == id && x.estado == Estado::Decidir) {
      x.estado = tomar && l.estado == Estado::Aplicado ? Estado::Aplicado : Estado::Rechazado;
      x.motivo = motivo;
    }
  emit cambio();
}

std::vector<Interfaz> Interfaces() {
  std::vector<Interfaz> red, locales;
  for (const QNetworkInterface& i : QNetworkInterface::allInterfaces()) {
    // Only interfaces both up and running, and only their IPv4 addresses; loopback ones go after
    // the rest so a network address comes first.
    if (!(i.flags() & QNetworkInterface::IsUp) || !(i.flags() & QNetworkInterface::IsRunning)) continue;
    for (const QNetworkAddressEntry& e : i.addressEntries()) {
      const QHostAddress a = e.ip();
      if (a.protocol() != QAbstractSocket::IPv4Protocol) continue;
      (a.isLoopback() ? locales : red).push_back({a, a.toString() + " (" + i.humanReadableName() + ")"});
    }
  }
  red.insert(red.end(), locales.begin(), locales.end());
  return red;
}

std::vector<std::vector<bool>> CodigoQr(const QString& texto) {
  const QByteArray t = texto.toUtf8();
  // Version 0 lets libqrencode pick the smallest fitting size; medium error correction, 8-bit
  // mode, case-sensitive.
  QRcode* q = QRcode_encodeString(t.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!q) return {};
  std::vector<std::vector<bool>> m(size_t(q->width), std::vector<bool>(size_t(q->width)));
  for (int y = 0; y < q->width; ++y)
    for (int x = 0; x < q->width; ++x) m[size_t(y)][size_t(x)] = q->data[y * q->width + x] & 1;
  QRcode_free(q);
  return m;
}

}  // namespace telefono
