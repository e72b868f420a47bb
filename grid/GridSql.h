#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Statement building and paging arithmetic of the paged grid, without widgets.
namespace gridsql {

struct Alias {
  QString Expresion;
  QString Alias;
};
// The alias table of a statement; always ends with one entry whose texts are empty.
QList<Alias> CargarAlias(const QString& sql);
QString EquiCampo(const QList<Alias>& tabla, const QString& campo, int equivalencia);
QString ExpandirAlias(const QList<Alias>& tabla, const QString& lista);

// Refusals: the message text for a statement the grid cannot page, empty when it can.
QString Rechazo(const QString& sql);

// Discovery of the columns: the statement with a condition no row meets (no row is read).
QString Descubrimiento(const QString& sql);
// The count statement: Sql itself without a filter; with one, the column list and the filter.
QString Conteo(const QString& sql, const QString& filtro, const QString& listaExpandida);
// The count as the server gives it (COUNT(*) as Total), not by reading the rows: Sql's rows, or
// with a search those that meet it. `sumas`: conditions over Sql's own columns, each counted in
// the same pass (Suma1, Suma2, ...; the statement is then read as a derived table).
QString ConteoServidor(const QString& sql, const QString& filtro, const QStringList& sumas = {});
QString ArmarWhere(const QString& sql, const QString& filtro);
struct Paginacion {
  QString from;        // the FROM part of the page statement
  QString primaryKey;  // "ID" when the key was empty
};
Paginacion ArmarPaginacion(const QString& sql, const QString& primaryKey, const QString& paginaTexto, qint32 pageSize,
                           int find, const QString& filtro, const QString& clausulaWhere, const QString& orderBy);
QString SentenciaPagina(const QString& lista, const QString& from, const QString& clausulaWhere, const QString& orderBy);
// Statement for every row of Sql in its own order, with the grid's columns (no paging, no search filter).
QString SentenciaCompleta(const QString& sql, const QString& lista, const QString& clave);

// Page list for a row count and page size: "1", "2", ...
QStringList ListaPaginas(qint32 total, qint32 pageSize);

// Number of "X" characters whose width the ordinal column gets.
int AnchoOrdinalX(int paginaActual, qint32 pageSize, int rows);
// Width in twips of a fitted column, from the width of f "X" characters.
int AnchoAjustado(int f, double anchoXs);

// Sort requests (the grid's OrdenSent): the statement's own order, ascending, descending, and the
// state after Inicializa, which keeps the order as it is.
inline constexpr int kOrdenNatural = 0, kOrdenAsc = 1, kOrdenDesc = 2, kOrdenSinCambio = 3;
// Sort modes (the grid's order): one column at a time, or columns added to the order.
inline constexpr int kOrdenIndividual = 1, kOrdenMultiple = 2;
// The order clause after a sort request (ArmarOrden without the widget).
QString ArmarOrden(const QString& orderBy, int ordenSent, int order, const QString& sql, const QString& expresion);

// Search conditions for all pages. A text is searched in the whole value (a conversion without
// its length would cut it at 30 characters); an amount (`importe`) as the grid shows it, with two
// decimals and a decimal comma, whichever of comma or point is typed.
QString CondicionColumna(const QString& expresion, const QString& texto, bool fecha, bool importe = false);
QString CondicionTodos(const QStringList& expresiones, const QString& texto, const QList<bool>& importes = {});
// An amount's text as the grid shows it ("12,5", "12.5" -> "12,50"; "1.500" -> "1500,00"); the
// text itself when it is no amount.
QString TextoImporte(const QString& texto);
// What is typed to find an amount, as the grid shows amounts: a point is the decimal comma.
QString BuscadoImporte(const QString& texto);

// Menu texts with the "» " marker.
QString ConMarca(const QString& texto);
QString SinMarca(const QString& texto);

// The order clause as the operator reads it: "DESCRIPCION ascendente, MARCA descendente".
QString OrdenLegible(const QString& orderBy);

// The order ended by the unique key (added when it is not already a term): a total order.
QString OrdenEstable(const QString& orderBy, const QString& clave);

// The statement with its order ended by the key (an ORDER BY added when it has none).
QString ConOrdenEstable(const QString& sql, const QString& clave);

}  // namespace gridsql
