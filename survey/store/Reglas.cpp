#include "Reglas.h"
#include "DB_Dll.h"
#include "EnvioLote.h"
#include "Sesion.h"

namespace compulsa {

namespace {
QString tabla() {
  return sesion().TablaConfiguracion.trimmed().isEmpty() ? QString("TA_CONFIGURACION") : sesion().TablaConfiguracion.trimmed();
}
// Every rule kept: key (upper case) -> the rule's text.
QHash<QString, QString> leerValores() {
  QHash<QString, QString> valores;
  QString c = "SELECT CLAVE, VALOR FROM " + tabla() + " WHERE CLAVE LIKE " + Literal(kClaveRegla + "%");
  ado::Recordset rc;
  db().AbrirRecordset(c, rc);
  for (; rc.State() == ado::adStateOpen && !rc.EOF_(); rc.MoveNext()) {
    const basic::Variant v = rc.Fields(1).Value();
    valores.insert(rc.Fields(0).Value().toString().trimmed().toUpper(), v.isNull() ? QString() : v.toString().trimmed());
  }
  db().CierraRecordset(rc);
  return valores;
}
}  // namespace

const ReglasObjetivo::DeLista& ReglasObjetivo::De(const QString& idLista) const {
  static const DeLista porDefecto;
  const auto it = porLista.constFind(idLista.trimmed());
  return it == porLista.constEnd() ? porDefecto : *it;
}

ReglasObjetivo LeerReglas(const Objetivo& o) {
  ReglasObjetivo r;
  if (o.tipo == Entrada::Separador) return r;
  const DB_Dll::LecturaEstricta estricta(db());
  // The target's lists with their groups, and every rule, in one round trip each.
  QList<std::pair<QString, QString>> listas;
  ado::Recordset rs;
  QString q = "SELECT IDLISTA, COALESCE(GRUPO,'') AS GRUPO FROM V_MA_PRECIOSCAB WHERE " +
              (o.tipo == Entrada::Lista ? "IDLISTA=" + Literal(o.codigoLista) : "GRUPO=" + Literal(o.grupo)) +
              " GROUP BY IDLISTA, GRUPO ORDER BY IDLISTA";
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
    listas.append({rs.Fields(0).Value().toString().trimmed(), rs.Fields(1).Value().toString().trimmed()});
  db().CierraRecordset(rs);
  if (o.tipo == Entrada::Lista && listas.isEmpty()) listas.append({o.codigoLista.trimmed(), QString()});
  const QHash<QString, QString> valores = leerValores();
  for (const auto& [lista, grupo] : listas) {
    ReglasObjetivo::DeLista d;
    for (const QString& k : ClavesRegla(lista, grupo))
      if (valores.contains(k) && !valores.value(k).isEmpty()) {
        d.clave = k;
        break;
      }
    if (!d.clave.isEmpty()) {
      const LecturaRegla l = LeerRegla(valores.value(d.clave));
      if (!l.error.isEmpty()) {
        r.error = "La regla de precios " + d.clave + " (\"" + valores.value(d.clave) + "\") no se puede leer: " + l.error;
        return r;
      }
      d.regla = l.regla;
    }
    r.conTope = r.conTope || d.regla.tope.has_value();
    r.porLista.insert(lista, d);
  }
  return r;
}

PrecioLinea PrecioDeReglas(const ReglasObjetivo& r, const PreciosVigentes& vigentes) {
  return [r, vigentes](const Linea& l, const QString& idLista) {
    double venta = -1;
    for (const Precios& p : vigentes.value(l.codigo.trimmed().toUpper()))
      if (p.lista == idLista.trimmed()) venta = p.venta;
    return Aplicar(r.De(idLista).regla, l.precios, venta);
  };
}

ReglasGuardadas LeerReglasGuardadas() {
  ReglasGuardadas g;
  const DB_Dll::LecturaEstricta estricta(db());
  g.porClave = leerValores();
  ado::Recordset rs;
  QString q = "SELECT IdLista, nombre, COALESCE(GRUPO,'') AS GRUPO FROM v_ma_preciosCab WHERE TIPOLISTA='V' GROUP BY IdLista, nombre, GRUPO "
              "ORDER BY IdLista";
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    const QString lista = rs.Fields(0).Value().toString().trimmed(), grupo = rs.Fields(2).Value().toString().trimmed();
    g.listas.append({lista, rs.Fields(1).Value().toString().trimmed()});
    g.grupoDe.insert(lista, grupo);
    if (!grupo.isEmpty() && !g.grupos.contains(grupo)) g.grupos << grupo;
  }
  db().CierraRecordset(rs);
  g.grupos.sort();
  return g;
}

std::optional<QString> GuardarRegla(const QString& clave, const QString& texto) {
  const QString k = Literal(clave.trimmed().toUpper());
  QString lote = "SET XACT_ABORT ON\r\nBEGIN TRANSACTION\r\n DELETE FROM " + tabla() + " WHERE CLAVE=" + k + "\r\n";
  if (!texto.trimmed().isEmpty()) lote += " INSERT INTO " + tabla() + " (CLAVE, VALOR) VALUES(" + k + "," + Literal(texto.trimmed()) + ")\r\n";
  lote += "COMMIT TRANSACTION\r\n";
  const bool oracle = db().gCnn()->isOracle();
  if (oracle) {
    lote = "BEGIN DELETE FROM " + tabla() + " WHERE CLAVE=" + k + ";";
    if (!texto.trimmed().isEmpty()) lote += " INSERT INTO " + tabla() + " (CLAVE, VALOR) VALUES(" + k + "," + Literal(texto.trimmed()) + ");";
    lote += " END;";
  }
  if (const std::optional<ado::Error> e = EnviarLote({lote}, oracle)) return e->Description;
  return std::nullopt;
}

}  // namespace compulsa
