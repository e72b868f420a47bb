/*
 * Forwards each reader call to the process's DB_Dll instance, so reads go through its dialect,
 * synonyms and error conventions.
 */
#include "LectorSesion.h"
#include "DB_Dll.h"

void LectorSesion::Abrir(QString& sql, ado::Recordset& rs, bool estricta) {
  if (!estricta) return db().AbrirRecordset(sql, rs);
  // The guard lives until the read returns, so a failing read reaches the caller.
  const DB_Dll::LecturaEstricta e(db());
  db().AbrirRecordset(sql, rs);
}

void LectorSesion::Cerrar(ado::Recordset& rs) { db().CierraRecordset(rs); }

ado::Errors& LectorSesion::Errores() { return db().gCnn()->errors(); }

QString LectorSesion::CadenaConexion() const { return db().gConnString; }

void LectorSesion::Conectar(const QString& cadena) {
  if (!db().gOpenFlag) db().OpenServerADODB(false, 3, cadena);
}
