#pragma once
#include "CompulsaLogic.h"
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponse;
class QTcpServer;

// The sheet served to the surveyors' phones on the shop's network: the page, the sheet's articles
// and the prices typed on the phones, each price checked as a typed one and written on the sheet
// in the column of the phone that sent it. No widgets: the window shows what it reports.
namespace telefono {

// An article of the sheet as the phone sees it.
struct Articulo {
  QString codigo, descripcion, presentacion, marca;
  std::array<QString, compulsa::kNumPrecios> precios;  // the cells' texts now ("" empty)
  double referencia = -1;                              // the current sale price (-1 unknown)
};

// What the server asks of the sheet it serves, given by its owner.
struct HojaServida {
  std::function<qint64()> numero;
  std::function<QStringList()> titulos;  // the price columns' names, as the grid shows them
  std::function<std::vector<Articulo>()> articulos;
  // The operator is typing on that cell right now.
  std::function<bool(const QString& codigo, int columna)> editando;
  // Writes the price on the sheet as a typed one; false when the sheet no longer holds the code.
  std::function<bool(const QString& codigo, int columna, const QString& texto)> fijar;
};

// What became of a price that arrived.
enum class Estado { Aplicado, Repetido, Rechazado, Decidir };
struct Llegada {
  QString telefono, id, codigo, texto;
  int columna = 0;  // 0-based price column
  Estado estado = Estado::Rechazado;
  QString motivo;   // why it was refused, or the price the sheet holds (Decidir)
  QDateTime hora;
};
// A phone that asked for the sheet.
struct Telefono {
  QString id, nombre, direccion;
  int columna = 0;
  int recibidos = 0;
  QDateTime ultimo;
};

class Servidor : public QObject {
  Q_OBJECT
public:
  static constexpr qint64 kMaximoCuerpo = 64 * 1024;  // a request's body
  static constexpr int kMaximoPrecios = 200;          // prices in one request
  static constexpr int kVentanaRitmo = 10000;         // ms: requests counted per address over it
  static constexpr int kMaximoRitmo = 120;            // ... and how many it takes
  // Fifty times the current price is asked before it stays, on the grid and on the phone.
  static constexpr double kDesvioPregunta = 4900;

  explicit Servidor(HojaServida hoja, QObject* parent = nullptr);
  ~Servidor() override;

  // Serves on `direccion` (never every interface): the port taken, 0 when it could not listen.
  // A new token each time; the previous serving, if any, ends first.
  quint16 Servir(const QHostAddress& direccion, quint16 puerto = 0);
  void Detener();
  bool Sirviendo() const;
  QString Token() const { return token_; }
  // The address a phone opens: http://host:port/?t=token&c=column (column 1-based).
  QString Direccion(int columna) const;
  // The column new phones fill (0-based), unless their address names another.
  int columnaNueva = 0;

  const std::vector<Telefono>& Telefonos() const { return telefonos_; }
  void FijarColumna(const QString& telefono, int columna);
  const std::vector<Llegada>& Llegadas() const { return llegadas_; }
  // Prices waiting for the operator: a cell he typed differently.
  const std::vector<Llegada>& Pendientes() const { return pendientes_; }
  // The operator's word on a pending price: taken (written on the sheet) or left.
  void Decidir(const QString& id, bool tomar);

  // The clock the rate limit reads (ms); the tests move it by hand.
  std::function<qint64()> reloj;

  // The checks and the landing of one price, as a request's body gives it. Public for the tests.
  Llegada Recibir(const QString& telefono, const QString& id, const QString& codigo, const QString& texto, bool confirmado);

  // The page, as served.
  static QByteArray Pagina();

signals:
  void cambio();                        // phones, arrivals or pending prices changed
  void aplicado(const Llegada& l);      // a price was written on the sheet

private:
  bool conToken(const QHttpServerRequest& r) const;
  bool dentroDeRitmo(const QHostAddress& a);
  QHttpServerResponse rechazo(const QHttpServerRequest& r, bool* paso);
  QHttpServerResponse hoja(const QHttpServerRequest& r);
  QHttpServerResponse precios(const QHttpServerRequest& r);
  Telefono& telefono(const QString& id, const QHttpServerRequest& r);

  HojaServida hoja_;
  std::unique_ptr<QHttpServer> http_;
  QTcpServer* tcp_ = nullptr;  // owned by http_
  QHostAddress direccion_;
  quint16 puerto_ = 0;
  QString token_;
  std::vector<Telefono> telefonos_;
  std::vector<Llegada> llegadas_, pendientes_;
  QHash<QString, Llegada> hechos_;  // ids applied or pending: a resend changes nothing
  // What a phone last wrote on a cell (code|column): a phone may correct its own price.
  QHash<QString, QString> escritoPorTelefono_;
  QHash<QString, std::vector<qint64>> pedidos_;  // request times per address
  std::vector<Articulo> vista_;                 // the sheet as the current request sees it
  QHash<QString, int> indice_;                  // code (upper case) -> index in vista_
};

// The addresses an operator can serve on: every IPv4 address of an interface that is up, the
// local network's first and the loopback last. Each as "address (interface)".
struct Interfaz {
  QHostAddress direccion;
  QString nombre;
};
std::vector<Interfaz> Interfaces();

// The QR code of a text (libqrencode): the modules row by row, true dark; empty when it fails.
std::vector<std::vector<bool>> CodigoQr(const QString& texto);

}  // namespace telefono
