#include "EnvioLote.h"
#include "DB_Dll.h"

namespace compulsa {

ArmadoLote::ListasGrupo LeerListasGrupo(const QString& grupo) {
  ArmadoLote::ListasGrupo listas;
  ado::Recordset rs;
  QString q = "Select idarticulo,idlista,nombre from v_ma_precios where grupo=" + db().SQLValue(basic::Variant(grupo), "'") +
              " order by idarticulo,idlista";
  db().AbrirRecordset(q, rs);
  if (rs.State() != ado::adStateOpen) return listas;
  for (; !rs.EOF_(); rs.MoveNext())
    listas[rs.Fields(0).Value().toString().trimmed().toUpper()].append({rs.Fields(1).Value().toString(), rs.Fields(2).Value().toString()});
  db().CierraRecordset(rs);
  return listas;
}

std::optional<ado::Error> EnviarLote(const QStringList& envio, bool oracle) {
  ado::ConnectionPtr cn = db().gCnn();
  try {
    if (oracle) {
      // The blocks share one transaction: only the COMMIT after the last one keeps anything.
      cn->BeginTrans();
      for (const QString& b : envio) cn->Execute(b, nullptr, -1);
      cn->CommitTrans();
    } else {
      for (const QString& b : envio) cn->Execute(b, nullptr, -1);
    }
  } catch (const basic::BasicError&) {
    // The server's answer is in the connection's error list.
  }
  if (cn->errors().Count() == 0) return std::nullopt;
  // The batch commits at its end. Any failure ends the transaction (the server has rolled it back
  // already; the ROLLBACK is for a server that has not).
  const ado::Error err = cn->errors().Item(0);
  cn->errors().Clear();
  try {
    if (oracle) cn->RollbackTrans();
    else cn->Execute("ROLLBACK TRANSACTION", nullptr, -1);
  } catch (const basic::BasicError&) {
  }
  cn->errors().Clear();
  return err;
}

}  // namespace compulsa
