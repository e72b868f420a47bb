#pragma once
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

// What a save of a stored sheet sends instead of all its lines again: the lines erased, those
// whose prices changed, and the new ones, against the stored lines the save's guard holds the
// sheet to. Rewriting every line would take a lock on each (escalated to the whole table by the
// server past a few thousand) and send every line over the network for a few changed prices.
namespace compulsa {

// Codes compared as the server's key compares them: without the padding, in any case.
QString ClaveArticulo(const QString& codigo);

struct CambiosLineas {
  std::vector<QString> borradas;   // stored codes that are no line any more, in key order
  std::vector<size_t> cambiadas;   // indices of the lines whose stored prices differ from what the save writes
  std::vector<size_t> nuevas;      // indices of the lines not stored
};

// `lineas`: the lines the save stores (each has a price), in key order. Null when a code is there
// twice: the save then sends every line, and the server refuses the duplicate as it always did.
// A price is unchanged when the stored value is the one the save would write (a stored NULL is not).
// `consideradas` (codes as ClaveArticulo gives them): the rows the lines came from, when they are
// only those typed on; a stored line outside them stays as it is.
std::optional<CambiosLineas> Cambios(const std::vector<LineaGuardada>& guardadas, const std::vector<Linea>& lineas,
                                     const QSet<QString>* consideradas = nullptr);

// The rows a save of a sheet opened as stored needs when only `editadas` (the rows typed on and
// appended, row 0 the headers) changed since: those, and the stored lines a save would write
// otherwise than they are (a NULL price, a code padded otherwise, no price, a value a save does not
// write), in the same layout. Every other stored line stays as it is.
std::vector<QStringList> FilasParciales(const std::vector<LineaGuardada>& guardadas, std::vector<QStringList> editadas);

// The statements that write `cambios` to sheet n (SQL Server): the erased lines deleted, the
// changed prices updated (one statement a line, up to kCambiosPorLinea), the kept lines checked
// against the other open sheets, then the new lines inserted, up to kFilasPorInsert a statement,
// each group after its own check.
inline constexpr int kFilasPorInsert = 1000;
// Past this many changed lines, they are deleted and inserted again with the new ones.
inline constexpr int kCambiosPorLinea = 100;
QStringList SentenciasCambios(qint64 n, const CambiosLineas& cambios, const std::vector<Linea>& lineas, bool hayGuardadas);
// Every line inserted, as a new sheet or a sheet rewritten whole.
QStringList SentenciasInsercion(qint64 n, const std::vector<Linea>& lineas);

}  // namespace compulsa
