#pragma once
#include "Lector.h"

// The views' reader over the session connection, through DB_Dll (its dialect, synonyms and error
// conventions).
class LectorSesion : public ado::Lector {
public:
  void Abrir(QString& sql, ado::Recordset& rs, bool estricta = false) override;
  void Cerrar(ado::Recordset& rs) override;
  ado::Errors& Errores() override;
  QString CadenaConexion() const override;
  void Conectar(const QString& cadena) override;
};
