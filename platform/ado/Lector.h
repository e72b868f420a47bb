#pragma once
#include "Ado.h"
#include <QString>

namespace ado {

// Where a view reads its rows: statements opened into recordsets on a connection the view does not
// hold. Its owner gives it one over the session's connection; a view without one reads nothing.
class Lector {
public:
  virtual ~Lector() = default;
  // Opens `sql` (the text may be rewritten for the server) into rs. A failure leaves rs closed
  // with its error in Errores(); with `estricta` it throws instead.
  virtual void Abrir(QString& sql, Recordset& rs, bool estricta = false) = 0;
  virtual void Cerrar(Recordset& rs) = 0;
  // The errors of the reads so far, which the caller clears.
  virtual Errors& Errores() = 0;
  // The connection's string; Conectar opens one on it when none is open.
  virtual QString CadenaConexion() const = 0;
  virtual void Conectar(const QString& cadena) = 0;
};

}  // namespace ado
