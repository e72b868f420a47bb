#pragma once
#include "CompulsaLogic.h"
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Several workstations may hold one sheet. The stored lines are summed up by the server (a count
// and a sum of row checksums, the same aggregate here and in the save's batch). The value read
// when a sheet is opened travels in the save's batch, which locks the header and stops itself
// when the sheet is gone, finished or its lines differ: the decision is taken inside the
// transaction that writes, never against an earlier read.
namespace compulsa {

// The server's summary of a sheet's stored lines: their count and the sum of a hash of each row.
struct Huella {
  qint64 lineas = 0;
  qint64 suma = 0;
  bool operator==(const Huella& o) const { return lineas == o.lineas && suma == o.suma; }
  bool operator!=(const Huella& o) const { return !(*this == o); }
};

// Two select-list columns, LINEAS and SUMA, giving the summary of sheet n (Oracle hashes its own way).
QString ColumnasHuella(qint64 n, bool oracle);

struct LineaGuardada {
  QString codigo;    // trimmed
  QString guardado;  // as stored (padded)
  double precio[kNumPrecios] = {};
  bool nulo[kNumPrecios] = {};  // stored NULL (a save writes 0 there)
};

struct EstadoGuardado {
  bool existe = false;
  bool finalizada = false;
  Huella huella;
  std::vector<LineaGuardada> lineas;  // only when asked for, in code order
};

// The summary of the sheet as this workstation opened it.
class ControlConcurrencia {
public:
  // `lineas`: the stored lines the summary describes, when they were read with it: a save then
  // sends only what differs from them.
  // `deLaCarga`: they are also what the grid loaded (the sheet as opened), so a row not typed on
  // is as stored.
  void Tomar(qint64 n, const Huella& h, std::optional<std::vector<LineaGuardada>> lineas = std::nullopt, bool deLaCarga = false) {
    numero_ = n;
    huella_ = h;
    lineas_ = std::move(lineas);
    deLaCarga_ = deLaCarga && lineas_;
    tomada_ = true;
  }
  void Olvidar() {
    tomada_ = false;
    lineas_.reset();
  }
  // The summary to hold the stored sheet n to, or null when none was taken for it.
  const Huella* Para(qint64 n) const { return tomada_ && numero_ == n ? &huella_ : nullptr; }
  const std::vector<LineaGuardada>* Lineas(qint64 n) const { return Para(n) && lineas_ ? &*lineas_ : nullptr; }
  bool LineasDeLaCarga(qint64 n) const { return Lineas(n) && deLaCarga_; }

private:
  bool tomada_ = false;
  qint64 numero_ = 0;
  Huella huella_;
  std::optional<std::vector<LineaGuardada>> lineas_;
  bool deLaCarga_ = false;
};

// The errors the batch raises when it stops itself (the server's user error numbers).
inline constexpr long kErrorEliminada = 50001;
inline constexpr long kErrorFinalizada = 50002;
inline constexpr long kErrorModificada = 50003;
inline constexpr long kErrorEnOtraAbierta = 50004;
// EnOtraAbierta: a line's article is in another open sheet (the batch wrote nothing).
// Whether a duplicate key error of a new sheet's batch is the header's (its number taken), not a
// line's or a rule record's: the server's text names the table or constraint that collided.
bool ClaveDeCabecera(const QString& mensaje, bool oracle);
enum class Cambio { Ninguno, Eliminada, Finalizada, Modificada, EnOtraAbierta };
Cambio CambioDeError(long nativo);

// The statements that open a save's or a delete's batch of a stored sheet: the header row is
// locked first, so that no other save or delete slips in until this one commits; then the batch
// stops when the sheet no longer exists, is finished, or (when `huella` is given) its lines
// differ from those this workstation opened.
QString Guardas(qint64 n, const Huella* huella);
// Before a line is written: the batch stops when its article is in another sheet not finished.
// The article's lines are locked by key range to the commit, and the lines go in code order, so
// two saves that share articles wait for each other in one order instead of both storing them.
QString GuardaArticulo(qint64 n, const QString& codigo);
// The same check for the articles `condicion` selects ("=<code>", " IN (...)"), stopping with `mensaje`.
QString GuardaOtrasAbiertas(qint64 n, const QString& condicion, const QString& mensaje);
QString MensajeArticuloEnOtraAbierta(const QString& codigo);
QString MensajeFinalizadaEnOtroPuesto(qint64 n);
QString MensajeEliminadaEnOtroPuesto(qint64 n);
QString MensajeModificadaEnOtroPuesto(qint64 n);

// What differs between the stored lines and those on screen, a line an article (at most
// `maximo`, then how many more): the operator answers the replace question knowing it.
QString Diferencias(const std::vector<LineaGuardada>& guardadas, const std::vector<Linea>& pantalla, const QStringList& columnas,
                    int maximo = 12);

}  // namespace compulsa
