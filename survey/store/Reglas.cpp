#include "Reglas.h"
#include "DB_Dll.h"
#include "EnvioLote.h"
#include "LimitesRegla.h"
#include "LecturaHoja.h"
#include "Sesion.h"

namespace compulsa {

namespace {
QString tabla() {
  return sesion().TablaConfiguracion.trimmed().isEmpty() ? QString("TA_CONFIGURACION") : sesion().TablaConfiguracion.trimmed();
}
// The rules' keys, as they are matched: blanks around them and letter case do not count (a key
// typed by hand in SQL with a leading blank is still its list's).
QString claveNormal(const QString& columna) { return "UPPER(LTRIM(RTRIM(" + columna + ")))"; }
QString sonClavesDeRegla() { return claveNormal("CLAVE") + " LIKE " + Literal(kClaveRegla + "%"); }
// Every rule kept: key (upper case) -> the rule's text.
QHash<QString, QString> leerValores() {
  QHash<QString, QString> valores;
  QString c = "SELECT CLAVE, VALOR FROM " + tabla() + " WHERE " + sonClavesDeRegla();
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

QString TablaReglas() { return tabla(); }

const ReglasObjetivo::DeLista& ReglasObjetivo::De(const QString& idLista) const {
  static const DeLista porDefecto;
  const auto it = porLista.constFind(idLista.trimmed());
  return it == porLista.constEnd() ? porDefecto : *it;
}

ReglasObjetivo LeerReglas(const Objetivo& o) {
  ReglasObjetivo r;
  if (o.tipo == Entrada::Separador) return r;
  const DB_Dll::LecturaEstricta estricta(db());
  // The target's lists with their groups, and every rule, in one round trip.
  QList<std::pair<QString, QString>> listas;
  QHash<QString, QString> valores;  // key (upper case) -> the rule's text
  ado::Recordset rs;
  QString q = "SELECT 'L' AS TIPO, IDLISTA AS A, COALESCE(GRUPO,'') AS B FROM V_MA_PRECIOSCAB WHERE " +
              (o.tipo == Entrada::Lista ? "IDLISTA=" + Literal(o.codigoLista) : "GRUPO=" + Literal(o.grupo)) +
              " GROUP BY IDLISTA, GRUPO UNION ALL SELECT 'R' AS TIPO, CLAVE AS A, VALOR AS B FROM " + tabla() + " WHERE " +
              sonClavesDeRegla() + " ORDER BY TIPO, A";
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    const basic::Variant b = rs.Fields(2).Value();
    const QString a = rs.Fields(1).Value().toString().trimmed(), texto = b.isNull() ? QString() : b.toString().trimmed();
    if (rs.Fields(0).Value().toString() == "L") listas.append({a, texto});
    else valores.insert(a.toUpper(), texto);
  }
  db().CierraRecordset(rs);
  if (o.tipo == Entrada::Lista && listas.isEmpty()) listas.append({o.codigoLista.trimmed(), QString()});
  for (const auto& [lista, grupo] : listas) {
    ReglasObjetivo::DeLista d;
    d.claves = ClavesRegla(lista, grupo);
    for (const QString& k : d.claves)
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

QString ReglasCambiadas(const Objetivo& o, const ReglasObjetivo& antes) {
  const ReglasObjetivo ahora = LeerReglas(o);
  if (!ahora.error.isEmpty()) return ahora.error;
  auto texto = [](const ReglasObjetivo::DeLista& d) {
    return d.clave.isEmpty() ? QString("ninguna (el menor precio)") : "«" + d.regla.texto + "» (" + d.clave + ")";
  };
  QStringList listas = antes.porLista.keys();
  for (const QString& l : ahora.porLista.keys())
    if (!listas.contains(l)) listas << l;
  listas.sort();
  QStringList cambios;
  for (const QString& l : listas) {
    const ReglasObjetivo::DeLista &a = antes.De(l), &b = ahora.De(l);
    if (a.regla.texto != b.regla.texto || a.clave != b.clave)
      cambios << "La regla de precios de la lista " + l + " cambió: era " + texto(a) + ", ahora es " + texto(b) + ".";
  }
  return cambios.join("\r\n");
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
  QSet<QString> usadas{kClaveRegla};
  for (const QString& grupo : g.grupos) usadas.insert(kClaveRegla + "_" + grupo.toUpper());
  for (const auto& l : g.listas) usadas.insert(kClaveRegla + "_" + l.first.toUpper());
  for (auto it = g.porClave.constBegin(); it != g.porClave.constEnd(); ++it)
    if (!usadas.contains(it.key()) && !it.value().isEmpty()) g.sinUso << it.key();
  g.sinUso.sort();
  return g;
}

std::optional<QString> GuardarRegla(const QString& clave, const QString& texto) {
  if (const QString e = ErrorLargoRegla(texto); !e.isEmpty()) return e;
  const bool oracle = EsOracle();
  const QString fin = oracle ? ";" : "", k = Literal(clave.trimmed().toUpper());
  const QString v = Literal(texto.trimmed());
  // The key however it was typed (blanks, letter case) is one key: other spellings of it go.
  QString s = " DELETE FROM " + tabla() + " WHERE " + claveNormal("CLAVE") + "=" + k + (texto.trimmed().isEmpty() ? QString() : " AND CLAVE<>" + k) + fin;
  // An upsert that holds the key (present or not) to the commit: two saves of one key update in
  // turn instead of both inserting.
  if (texto.trimmed().isEmpty()) {
    // Removed: the default applies.
  } else if (oracle) {
    s += "\r\n MERGE INTO " + tabla() + " t USING (SELECT " + k + " AS CLAVE FROM DUAL) s ON (t.CLAVE = s.CLAVE)\r\n WHEN MATCHED THEN UPDATE SET t.VALOR=" +
         v + "\r\n WHEN NOT MATCHED THEN INSERT (CLAVE, VALOR) VALUES(" + k + "," + v + ");";
  } else {
    s += "\r\n IF EXISTS(SELECT * FROM " + tabla() + " WITH (UPDLOCK, HOLDLOCK) WHERE CLAVE=" + k + ")\r\n UPDATE " + tabla() + " SET CLAVE=" + k +
         ", VALOR=" + v + " WHERE CLAVE=" + k + "\r\n ELSE\r\n INSERT INTO " + tabla() + " (CLAVE, VALOR) VALUES(" + k + "," + v + ")";
  }
  // The save's own transaction wrapper; on Oracle one block.
  if (const std::optional<ado::Error> e = EnviarLote({oracle ? "BEGIN\r\n" + s + "\r\nEND;" : Lote(s, {})}, oracle)) return e->Description;
  return std::nullopt;
}

std::vector<LineaPasada> LeerPasado(const Objetivo& o, const QDate& desde, const QDate& hasta, int clase) {
  std::vector<LineaPasada> out;
  if (o.tipo == Entrada::Separador) return out;
  // A sheet counts by when it was finished (recorded with its rules), else by its load date: it is
  // often finished days after it was loaded, and finishes recorded before the date was kept have
  // only that.
  const QString finalizada = "COALESCE(r.FECHA, c.FECHACARGA)";
  auto entre = [&](const QString& columna) {
    return columna + " >= '" + desde.toString("yyyyMMdd") + "' AND " + columna + " < '" + hasta.addDays(1).toString("yyyyMMdd") + "'";
  };
  // Each date compared as a column (not through COALESCE), as every engine reads a date literal.
  const QString periodo = "c.FINALIZADO = 1 AND ((" + entre("r.FECHA") + ") OR (r.FECHA IS NULL AND " + entre("c.FECHACARGA") + "))";
  // A line with no price (older data kept such lines) wrote no draft: an older priced line did.
  auto conPrecio = [](const QString& t) {
    QStringList c;
    for (const QString& k : kColumnasPrecio) c << t + k + " > 0";
    return "(" + c.join(" OR ") + ")";
  };
  const QString venta = "p.Precio" + QString::number(clase) + " AS VENTA";
  QString q;
  const DB_Dll::LecturaEstricta estricta(db());
  QHash<qint64, QDate> fechaDe;  // the sheets of the period, for a list
  if (o.tipo == Entrada::Lista) {
    // Only the newest finish of each article and list leaves the server: a year of sheets of a
    // large list is millions of lines, of which one per article matters. A list's drafts come from
    // its own sheets and its group's. The period's sheets are few: read first, newest finish
    // first, their rank picks each article's newest priced line with a plain GROUP BY (no sort of
    // every line of the year), and only that line is priced and sent.
    const QString l = Literal(o.codigoLista);
    ado::Recordset hs;
    QString h = "SELECT c.IDCOMPULSA, r.FECHA, c.FECHACARGA FROM V_MV_COMPULSA c LEFT JOIN V_MV_COMPULSA_REGLA r ON r.IDCOMPULSA = "
                "c.IDCOMPULSA AND r.IDLISTA = " + l + " WHERE " + periodo + " AND (c.IDLISTA = " + l +
                " OR c.GRUPO IN (SELECT GRUPO FROM V_MA_PRECIOSCAB WHERE IDLISTA = " + l + ")) ORDER BY " + finalizada +
                " DESC, c.IDCOMPULSA DESC";
    db().AbrirRecordset(h, hs);
    QStringList hojas, rango, deRango;
    for (; hs.State() == ado::adStateOpen && !hs.EOF_(); hs.MoveNext()) {
      const qint64 n = qint64(hs.Fields(0).Value().toDouble());
      const basic::Variant f = hs.Fields(1).Value().isNull() ? hs.Fields(2).Value() : hs.Fields(1).Value();
      fechaDe.insert(n, f.isNull() ? QDate() : f.toDate().date());
      rango << "WHEN " + QString::number(n) + " THEN " + QString::number(hojas.size());
      deRango << "WHEN " + QString::number(hojas.size()) + " THEN " + QString::number(n);
      hojas << QString::number(n);
    }
    db().CierraRecordset(hs);
    if (hojas.isEmpty()) return out;
    q = "SELECT d.IDARTICULO, p.IDLISTA, d.IDCOMPULSA, NULL AS FECHA, " + ListaPrecios("d.") + ", " + venta +
        ", r.REGLA FROM (SELECT e.IDARTICULO, MIN(CASE e.IDCOMPULSA " + rango.join(' ') + " END) AS R FROM V_MV_COMPULSA_DETALLE e WHERE "
        "e.IDCOMPULSA IN (" + hojas.join(',') + ") AND " + conPrecio("e.") + " GROUP BY e.IDARTICULO) m JOIN V_MV_COMPULSA_DETALLE d ON "
        "d.IDARTICULO = m.IDARTICULO AND d.IDCOMPULSA = CASE m.R " + deRango.join(' ') + " END JOIN v_ma_precios p ON p.IDARTICULO = "
        "d.IDARTICULO AND p.IDLISTA = " + l + " LEFT JOIN V_MV_COMPULSA_REGLA r ON r.IDCOMPULSA = d.IDCOMPULSA AND r.IDLISTA = p.IDLISTA "
        "ORDER BY d.IDARTICULO";
  } else {
    q = "SELECT x.IDARTICULO, x.IDLISTA, x.IDCOMPULSA, x.FECHACARGA, " + ListaPrecios("x.") +
        ", x.VENTA, x.REGLA, x.FINALIZADA FROM (SELECT d.IDARTICULO, p.IDLISTA, c.IDCOMPULSA, c.FECHACARGA, " + ListaPrecios("d.") + ", " +
        venta + ", r.REGLA, r.FECHA AS FINALIZADA, ROW_NUMBER() OVER (PARTITION BY d.IDARTICULO, p.IDLISTA ORDER BY " + finalizada +
        " DESC, c.IDCOMPULSA DESC) AS N "
        "FROM V_MV_COMPULSA c JOIN V_MV_COMPULSA_DETALLE d ON d.IDCOMPULSA = c.IDCOMPULSA "
        "JOIN v_ma_precios p ON p.IDARTICULO = d.IDARTICULO AND (p.IDLISTA = c.IDLISTA OR p.GRUPO = c.GRUPO) "
        "LEFT JOIN V_MV_COMPULSA_REGLA r ON r.IDCOMPULSA = c.IDCOMPULSA AND r.IDLISTA = p.IDLISTA WHERE " + periodo + " AND " +
        conPrecio("d.") + " AND p.GRUPO = " + Literal(o.grupo) + ") x WHERE x.N = 1 ORDER BY x.IDARTICULO, x.IDLISTA";
  }
  ado::Recordset rs;
  db().AbrirRecordset(q, rs);
  auto texto = [&](int i) {
    const basic::Variant v = rs.Fields(i).Value();
    return v.isNull() ? QString() : v.toString().trimmed();
  };
  QString ultima;
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    const QString codigo = texto(0), lista = texto(1);
    const QString clave = codigo.toUpper() + "|" + lista;
    if (clave == ultima) continue;
    ultima = clave;
    LineaPasada l;
    l.codigo = codigo;
    l.lista = lista;
    l.hoja = qint64(rs.Fields(2).Value().toDouble());
    // A group's line: when it was finished, else (recorded before that was kept) its load date.
    basic::Variant f = rs.Fields(3).Value();
    if (o.tipo == Entrada::Grupo && !rs.Fields(6 + kNumPrecios).Value().isNull()) f = rs.Fields(6 + kNumPrecios).Value();
    l.fecha = fechaDe.contains(l.hoja) ? fechaDe.value(l.hoja) : f.isNull() ? QDate() : f.toDate().date();
    for (int k = 0; k < kNumPrecios; ++k) {
      const basic::Variant v = rs.Fields(4 + k).Value();
      if (v.isNull() || v.isEmpty()) continue;
      // As typed: a decimal comma, two decimals at least, four at most.
      QString t = QString::number(v.toDouble(), 'f', 4);
      while (t.endsWith('0') && t.indexOf('.') < t.size() - 3) t.chop(1);
      l.precios[size_t(k)] = t.replace('.', ',');
    }
    const basic::Variant v = rs.Fields(4 + kNumPrecios).Value();
    l.venta = v.isNull() || v.isEmpty() ? -1 : v.toDouble();
    l.reglaGuardada = texto(5 + kNumPrecios);
    out.push_back(std::move(l));
  }
  db().CierraRecordset(rs);
  return out;
}

}  // namespace compulsa
