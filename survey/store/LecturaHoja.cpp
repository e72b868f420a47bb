/*
 * Reads a sheet's stored data through the shared db() connection: the next free number, the
 * selector entries, a stored header, whether a sheet exists, who created it, its current state
 * with lines, the articles held by other open sheets and today's prices, ending in the finish
 * preview that combines prices and rules. Most readers open a recordset, walk it and close it.
 * ProximoNumeroLibre and UsuarioDeHoja swallow errors and fall back to defaults, while the readers
 * that hold a DB_Dll::LecturaEstricta are the ones the header says throw. The header's summary
 * from LeerCabecera is read before the lines, and HuellaDeLineasVistas compares it with
 * LeerEstado's summary to decide whether the lines must be read again.
 */
#include "LecturaHoja.h"
#include "DB_Dll.h"
#include "LectorSesion.h"
#include "MessageService.h"
#include "Sesion.h"
#include "Registry.h"
#include "Reglas.h"
#include "Steps.h"
#include "Text.h"

namespace compulsa {

namespace {
// Null and empty both read as 0, so a blank count or flag behaves like none.
double numero(const basic::Variant& v) { return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble(); }
// Null gives an empty QString rather than whatever toString makes of a null.
QString texto(const basic::Variant& v) { return v.isNull() ? QString() : v.toString(); }
}  // namespace

// False when no connection is open, so the SQL Server form of each statement is chosen.
bool EsOracle() { return db().gCnn() && db().gCnn()->isOracle(); }

qint64 ProximoNumeroLibre() {
  qint64 n = 0;
  ado::Recordset rs;
  basic::SkipErrors([&] {
    // MAX, not TOP 1 ... ORDER BY DESC: Oracle's translation numbers the rows before sorting them.
    QString s = "SELECT MAX(CONVERT(INT,IDCOMPULSA)) AS IDCOMPULSA FROM V_MV_COMPULSA";
    db().AbrirRecordset(s, rs);
    // No row, or a NULL maximum on an empty table, gives 0, so the first number is 1. The value
    // passes through double because the field comes as a Variant. Example: a maximum of 41 returns
    // 42.
    n = rs.EOF_() || rs.Fields("IDCOMPULSA").Value().isNull() ? 0 : qint64(rs.Fields("IDCOMPULSA").Value().toDouble());
  });
  // Closing runs in its own SkipErrors so it is attempted even when the read failed, in which case
  // n is still 0 and 1 is returned.
  basic::SkipErrors([&] { db().CierraRecordset(rs); });
  return n + 1;
}

QStringList LeerEntradasSelector() {
  QStringList entradas;
  // Sale lists and groups in one round trip: lists first, by code, then groups by name.
  ado::Recordset rs;
  QString s =
      "SELECT 0 AS TIPO, IdLista AS CLAVE, nombre FROM v_ma_preciosCab WHERE TIPOLISTA= 'V' GROUP BY IdLista,nombre "
      "UNION ALL SELECT 1 AS TIPO, GRUPO AS CLAVE, NULL AS nombre FROM V_MA_PRECIOSCab WHERE NOT GRUPO IS NULL AND GRUPO <>'' GROUP BY GRUPO "
      "ORDER BY TIPO, CLAVE";
  db().AbrirRecordset(s, rs);
  // A recordset that did not open yields an empty list instead of an error.
  if (rs.State() != ado::adStateOpen) return entradas;
  bool grupos = false;
  for (; !rs.EOF_(); rs.MoveNext()) {
    const QString clave = rs.Fields("CLAVE").Value().toString();
    // TIPO 0 rows are lists, and the ORDER BY puts all of them before any group.
    if (rs.Fields("TIPO").Value().toDouble() == 0) {
      entradas << EntradaLista(rs.Fields("nombre").Value().toString(), clave);
      continue;
    }
    // The separator is added once, before the first group; with no groups there is none.
    if (!grupos) entradas << EntradaSeparador();
    grupos = true;
    entradas << EntradaGrupo(clave);
  }
  db().CierraRecordset(rs);
  return entradas;
}

CabeceraGuardada LeerCabecera(qint64 n) {
  CabeceraGuardada c;
  ado::Recordset rs;
  // The summary of the stored lines comes with the header: read before the lines.
  QString s = "SELECT fechacarga,finalizado,COALESCE(idlista,'')as idlista,COALESCE(grupo,'')as grupo,idcompulsa,usuario, " +
              ColumnasHuella(n, EsOracle()) + " FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + QString::number(n);
  db().AbrirRecordset(s, rs);
  // leida stays false both when the read did not open and when no row matches.
  if (rs.State() != ado::adStateOpen) return c;
  if (!rs.EOF_()) {
    c.leida = true;
    // The summary is the pair (LINEAS, SUMA) from the columns ColumnasHuella added; nulls read as
    // 0.
    c.huella = {qint64(numero(rs.Fields("LINEAS").Value())), qint64(numero(rs.Fields("SUMA").Value()))};
    c.idlista = texto(rs.Fields("idlista").Value());
    c.grupo = texto(rs.Fields("grupo").Value());
    c.fecha = texto(rs.Fields("fechacarga").Value());
    c.finalizada = numero(rs.Fields("finalizado").Value()) != 0;
  }
  db().CierraRecordset(rs);
  return c;
}

std::optional<bool> ExisteHoja(qint64 n, const QString& hoja) {
  // The read repeats until it succeeds or the operator answers anything but Retry, which returns
  // nullopt.
  for (;;) {
    try {
      const DB_Dll::LecturaEstricta estricta(db());
      return db().ExisteEnTabla("v_MV_COMPULSA", QString::number(n), "IDcompulsa", nullptr, basic::Variant(qint64(3)), "");
    } catch (const basic::BasicError& e) {
      // A timeout is shown as the database being busy; any other error shows the server's
      // description.
      const bool ocupada = e.Number == ado::kErrTimeout;
      if (ui::MsgBox("No se pudo leer la compulsa " + hoja + ": " +
                         (ocupada ? QString("la base de datos está ocupada por otro usuario.") : e.Description) +
                         "\r\n¿Desea intentarlo nuevamente?",
                     ui::vbRetryCancel | ui::vbExclamation, "Aviso al operador") != ui::vbRetry)
        return std::nullopt;
    }
  }
}

QString UsuarioDeHoja(qint64 n, const QString& siNo) {
  QString usuario = siNo;
  basic::SkipErrors([&] {
    const QString u = db().DatosTabla("V_MV_COMPULSA", QString::number(n), "USUARIO", "IDCOMPULSA", basic::Variant(qint64(3)), "").toString();
    // A blank or whitespace-only user keeps siNo; otherwise the trimmed name replaces it.
    if (!u.trimmed().isEmpty()) usuario = u.trimmed();
  });
  return usuario;
}

// A summary read before the lines is never newer than them: held to it, a save at worst asks once
// more than needed, never replaces unseen work.
LineasVistas HuellaDeLineasVistas(qint64 n, Huella antes, const std::function<void()>& releer) {
  // Starts from the header's summary with no lines: if the first LeerEstado throws or the sheet is
  // gone, that summary returns with lines nullopt.
  LineasVistas v{antes, std::nullopt};
  for (int vez = 0; vez < 3; ++vez) {
    EstadoGuardado e;
    try {
      e = LeerEstado(n, true);
    } catch (const basic::BasicError&) {
      break;
    }
    if (!e.existe) break;
    // Each pass adopts the newest summary and lines. A match with the previous summary means the
    // lines shown are current and stops the loop; otherwise releer rereads them and the next pass
    // checks again. Example: header (10,500), state (11,520), so releer runs; the next state is
    // (11,520), equal, so it stops. After three unequal passes the last read is returned.
    const bool iguales = e.huella == v.huella;
    v.huella = e.huella;
    v.lineas = std::move(e.lineas);
    if (iguales) break;
    releer();
  }
  return v;
}

QString CadenaConexion() { return db().gCnn()->ConnectionString(); }

std::shared_ptr<ado::Lector> LectorDeLaSesion() { return std::make_shared<LectorSesion>(); }

// The text goes through CDblText and then CInt.
int ClasePrecioConfigurada() { return basic::CInt(basic::CDblText(LeerConfiguracion("CLASEPRECIOCOMPULSA"))); }

QString NombreEmpresa() { return LeerConfiguracion("NOMBRE").trimmed(); }

EstadoGuardado LeerEstado(qint64 n, bool conLineas) {
  EstadoGuardado e;
  const QString id = QString::number(n);
  // One statement: the summary describes exactly the lines read with it.
  QString q = "SELECT c.FINALIZADO, " + ColumnasHuella(n, EsOracle());
  if (conLineas)
    q += ", d.IDARTICULO, " + ListaPrecios("d.", ", ") + " FROM V_MV_COMPULSA c LEFT JOIN V_MV_Compulsa_Detalle d ON "
         "d.IDCOMPULSA = c.IDCOMPULSA WHERE c.IDCOMPULSA = " + id + " ORDER BY d.IDARTICULO";
  else
    q += " FROM V_MV_COMPULSA c WHERE c.IDCOMPULSA = " + id;
  ado::Recordset rs;
  const DB_Dll::LecturaEstricta estricta(db());
  db().AbrirRecordset(q, rs);
  // The header values repeat on every joined row, so they are taken from the first row only.
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    if (!e.existe) {
      e.existe = true;
      e.finalizada = numero(rs.Fields(0).Value()) != 0;
      e.huella = {qint64(numero(rs.Fields(1).Value())), qint64(numero(rs.Fields(2).Value()))};
    }
    if (!conLineas) break;
    const basic::Variant art = rs.Fields(3).Value();
    // The LEFT JOIN gives one row with a null article when the sheet has no lines: that row sets
    // existe but adds no line.
    if (art.isNull()) continue;
    LineaGuardada l;
    // guardado keeps the code exactly as stored, and codigo keeps its trimmed form.
    l.guardado = art.toString();
    l.codigo = l.guardado.trimmed();
    for (int i = 0; i < kNumPrecios; ++i) {
      const basic::Variant p = rs.Fields(4 + i).Value();
      // nulo records a missing price separately, because numero turns it into 0.
      l.nulo[i] = p.isNull();
      l.precio[i] = numero(p);
    }
    e.lineas.push_back(l);
  }
  db().CierraRecordset(rs);
  return e;
}

std::vector<std::pair<QString, qint64>> ArticulosEnOtrasAbiertas(qint64 n) {
  std::vector<std::pair<QString, qint64>> out;
  // Sorted by article and then sheet, so every sheet holding one article comes consecutively.
  QString q = "SELECT IDARTICULO, IDCOMPULSA FROM VT_MV_COMPULSA_ABIERTO WHERE IDCOMPULSA<>" + QString::number(n) +
              " ORDER BY IDARTICULO, IDCOMPULSA";
  ado::Recordset rs;
  const DB_Dll::LecturaEstricta estricta(db());
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext())
    out.emplace_back(texto(rs.Fields(0).Value()).trimmed(), qint64(numero(rs.Fields(1).Value())));
  db().CierraRecordset(rs);
  return out;
}

PreciosVigentes LeerPreciosVigentes(const Objetivo& o, int clase, const QSet<QString>* articulos) {
  PreciosVigentes vigentes;
  const DB_Dll::LecturaEstricta estricta(db());
  ado::Recordset rs;
  QString q = SentenciaPreciosVigentes(o, clase);
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    auto num = [&](int i) {
      const basic::Variant x = rs.Fields(i).Value();
      // Here a missing price is -1 rather than 0, so a real zero price stays distinguishable.
      return x.isNull() || x.isEmpty() ? -1.0 : x.toDouble();
    };
    // Codes are trimmed and upper-cased to match the set's form. The filter applies after the
    // read, so every row of the statement is still fetched.
    QString articulo = rs.Fields(0).Value().toString().trimmed().toUpper();
    if (articulos && !articulos->contains(articulo)) continue;
    // Each article collects one entry per row: the list, then the prices from columns 2 and 3.
    vigentes[std::move(articulo)].append({rs.Fields(1).Value().toString().trimmed(), num(2), num(3)});
  }
  db().CierraRecordset(rs);
  return vigentes;
}

VistaPrevia CalcularVistaPrevia(const std::vector<Linea>& lineas, const Objetivo& o, int clase, double desvioMaximo,
                                Finalizacion* usada) {
  PreciosVigentes vigentes;
  ReglasObjetivo reglas;
  // Only the prices of the lines written are looked up: the others of the list are not kept.
  QSet<QString> articulos;
  for (const Linea& l : lineas)
    if (EsLinea(l)) articulos.insert(l.codigo.trimmed().toUpper());
  // For the separator, or when no line is written, vigentes and reglas stay empty and the preview
  // is built with default rules.
  if (o.tipo != Entrada::Separador && !articulos.isEmpty()) {
    try {
      vigentes = LeerPreciosVigentes(o, clase, &articulos);
      reglas = LeerReglas(o);
    } catch (const basic::BasicError& e) {
      VistaPrevia v;
      v.error = e.Description;
      return v;
    }
    // An unreadable rule stops the preview with its message, so nothing is computed from a partial
    // set of rules.
    if (!reglas.error.isEmpty()) {
      VistaPrevia v;
      v.error = reglas.error;
      return v;
    }
  }
  VistaPrevia v = ArmarVistaPrevia(lineas, o, vigentes, PrecioDeReglas(reglas, vigentes), desvioMaximo);
  const QStringList titulos = TitulosPrecio();
  // Each row gets its list's rule described with the price titles; a list with no entry gets De's
  // default.
  for (FilaVistaPrevia& f : v.filas) f.regla = reglas.De(f.lista).regla.Describir(titulos);
  // usada receives exactly the rules and prices this preview used.
  if (usada) *usada = {reglas, vigentes};
  return v;
}

}  // namespace compulsa
