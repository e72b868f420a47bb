/*
 * Runs the lookup statements over the session connection and copies their results into Tabla
 * values, so no recordset is kept once a read ends. The helpers columnas and fila copy the field
 * names, sizes and current-row values. leer opens, walks and closes a recordset for the list and
 * tree reads, while ColumnasDeTabla and LeerFamilia make their own single reads. A Tabla then
 * answers column and cell lookups by name without the connection.
 */
#include "LecturaConsulta.h"
#include "DB_Dll.h"
#include "BasicError.h"
#include "Text.h"

namespace consulta {

namespace {
// Marks the table read even when the statement has no fields; leer calls it only after the
// recordset opened, so leida tells an opened empty result from a failed open.
void columnas(ado::Recordset& rs, Tabla& t) {
  t.leida = true;
  for (int i = 0; i < rs.FieldCount(); ++i) t.columnas.push_back({rs.Fields(i).Name(), rs.Fields(i).DefinedSize()});
}
std::vector<basic::Variant> fila(ado::Recordset& rs) {
  std::vector<basic::Variant> f;
  for (int i = 0; i < rs.FieldCount(); ++i) f.push_back(rs.Fields(i).Value());
  return f;
}
}  // namespace

int Tabla::Indice(const QString& nombre) const {
  for (size_t i = 0; i < columnas.size(); ++i)
    if (basic::TextEq(columnas[i].nombre, nombre)) return int(i);
  return -1;
}

basic::Variant Tabla::Valor(size_t f, const QString& nombre) const {
  const int i = Indice(nombre);
  // An unknown column (-1) and a row past the end raise the same error.
  if (i < 0 || f >= filas.size())
    throw basic::BasicError(basic::ErrItemNotFound,
                            "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado.");
  return filas[f][size_t(i)];
}

QStringList ColumnasDeTabla(const QString& tabla) {
  QStringList out;
  ado::Recordset rs;
  // Only the names are kept, so one row is enough; a statement that does not open yields an empty
  // list.
  QString s = "select top 1 * from " + tabla;
  db().AbrirRecordset(s, rs);
  if (rs.State() == ado::adStateOpen) {
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.Fields(i).Name();
    db().CierraRecordset(rs);
  }
  return out;
}

namespace {
// A lookup's rows: the list reads forward, the tree through a client cursor it walks from the top.
Tabla leer(const QString& sql, bool arbol) {
  Tabla t;
  ado::Recordset rs;
  QString s = sql;
  if (arbol) db().AbrirRecordset(s, rs, 2, 1, -1, true);
  else db().AbrirRecordset(s, rs);
  // Not opened: no columns, no rows and leida stays false.
  if (rs.State() != ado::adStateOpen) return t;
  columnas(rs, t);
  if (arbol && !(rs.BOF() && rs.EOF_())) rs.MoveFirst();
  for (; !rs.BOF() && !rs.EOF_(); rs.MoveNext()) t.filas.push_back(fila(rs));
  if (arbol) rs.Close();
  else db().CierraRecordset(rs);
  return t;
}
}  // namespace

Tabla LeerLista(const QString& sql) { return leer(sql, false); }

Tabla LeerArbol(const QString& sql) { return leer(sql, true); }

Tabla LeerFamilia(const QString& codigo) {
  Tabla t;
  ado::Recordset rs;
  if (db().ExisteEnTabla("V_TA_FAMILIAS", codigo, "IDFAMILIA", &rs, basic::Variant(qint64(8)), "")) {
    columnas(rs, t);
    t.filas.push_back(fila(rs));
  }
  if (rs.State() == ado::adStateOpen) rs.Close();
  return t;
}

}  // namespace consulta
