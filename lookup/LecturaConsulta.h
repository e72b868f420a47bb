#pragma once
#include "Variant.h"
#include <QString>
#include <QStringList>
#include <vector>

// The lookups' reads: every statement the lookup request and its forms send goes through here,
// over the session connection; the forms get the rows, never a recordset.
namespace consulta {

struct Columna {
  QString nombre;
  long ancho = 0;  // the defined size
};

// The rows a statement gave, held apart from the connection.
struct Tabla {
  bool leida = false;  // the statement opened
  std::vector<Columna> columnas;
  std::vector<std::vector<basic::Variant>> filas;
  // Letter case ignored; -1 when there is none.
  int Indice(const QString& nombre) const;
  // Row f's value of column `nombre`; like a recordset's field, error 3265 when it is not there.
  basic::Variant Valor(size_t f, const QString& nombre) const;
};

// The column names of `tabla` (its first row is read).
QStringList ColumnasDeTabla(const QString& tabla);
// The list lookup's rows.
Tabla LeerLista(const QString& sql);
// The tree lookup's rows (code, description, ...), from the first.
Tabla LeerArbol(const QString& sql);
// The family of code `codigo` (V_TA_FAMILIAS), no row when there is none.
Tabla LeerFamilia(const QString& codigo);

}  // namespace consulta
