#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Statement building of the lookups, without widgets.
namespace consulta {

struct Armado {
  QString sentencia;      // the statement to show, or the bare table name
  QString campoBusqueda;  // the search column chosen (or the caller's)
  QString mensaje;        // non-empty: show it and show no form
};

// Completes a lookup request into a statement. `columnas` gives a table's column names (the
// default rule); `mascaras` the records of the masks file as (Tabla, ListaCampos, Condicion),
// or nullopt-like empty when the file does not exist (`hayArchivo` false).
struct Mascara {
  QString tabla, listaCampos, condicion;
};
Armado ArmarSentencia(const QString& sql, bool usarMascaras, bool hayArchivo, const std::vector<Mascara>& mascaras,
                      const QString& campoBusqueda, const QString& where, const QString& sentenciaOpcional, int top,
                      const std::function<QStringList(const QString&)>& columnas);

// F5: narrows a statement with a LIKE condition on a column, in front of its order clause.
// `base` is the base statement kept by the form; returns the new statement.
QString Narrow(const QString& sql, const QString& base, const QString& columna, const QString& texto);

// The tree nesting: for each row's code, the index of its parent row (-1 for the root).
std::vector<int> Anidar(const QStringList& codigos);

}  // namespace consulta
