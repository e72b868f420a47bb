/*
 * Starts a session and holds its state. ConectarSesion reads the "@Key=value;" parameter string,
 * opens the connection, brings an embedded database up to date, checks that the suite's objects
 * exist and loads the configuration into the process-wide Sesion. Sesion and AjustesConsultas are
 * singletons reached through sesion() and ajustesConsultas(), so each start-up step fills fields
 * that later steps and other windows read. LeerConfiguracion serves configuration values; on a
 * connection that is not Oracle it reads the whole table once and answers from
 * Sesion::Configuracion. The remaining functions record errors and the exit time in the database
 * and write the default lookup file.
 */
#include "Sesion.h"
#include "DB_Dll.h"
#include "Format.h"
#include "MascaraConsulta.h"
#include "MessageService.h"
#include "Registry.h"
#include "Steps.h"
#include "Text.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <span>
#include "Singleton.h"

using basic::Variant;

namespace {
// Decides where a key ends. A match followed by a letter, a digit or "_" is only the start of a
// longer key.
bool keyChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }
}  // namespace

Sesion& sesion() { return basic::Singleton<Sesion>::Get(); }
AjustesConsultas& ajustesConsultas() { return basic::Singleton<AjustesConsultas>::Get(); }
// Releasing both singletons makes the next sesion() or ajustesConsultas() call build a fresh,
// default-valued object.
void ResetSesion() {
  basic::Singleton<Sesion>::Release();
  basic::Singleton<AjustesConsultas>::Release();
}

// Cuts at most one prefix up to the first "/" and one suffix from the first ":". For example
// "tcp/host:1433" gives "host", and a plain "host" is returned unchanged.
QString ServidorDeParametro(const QString& valor) {
  QString v = valor;
  if (int p = int(v.indexOf('/')); p >= 0) v = v.mid(p + 1);
  if (int p = int(v.indexOf(':')); p >= 0) v = v.left(p);
  return v;
}

// Example: in "@UsuarioLogeado=ana;@Usuario=pepe;" with key "@Usuario", the match at 0 is followed
// by "L" and is skipped. The second match is followed by "=", so the value is "pepe".
QString ValorDeParametro(const QString& s, const QString& clave) {
  // The first occurrence of the whole key: "@Usuario" is not the start of "@UsuarioLogeado".
  int pos = -1;
  for (int from = 0;;) {
    int p = int(s.indexOf(clave, from, Qt::CaseInsensitive));
    if (p < 0) break;
    const int after = p + int(clave.size());
    // A key at the very end of the string counts as a whole match, but the ";" check below then
    // gives it no value.
    if (after >= s.size() || !keyChar(s[after])) { pos = p; break; }
    from = p + 1;
  }
  if (pos < 0) return {};
  const int semi = int(s.indexOf(';', pos));
  if (semi < 0) return {};  // a key without a following ";" has no value
  // The value runs only to the first ";" after the key, so a value cannot contain ";". The letter
  // case of the value is kept.
  QString v = s.mid(pos + clave.size(), semi - pos - int(clave.size())).trimmed();
  // Only the "=" that separates key and value goes: a password may hold "=".
  if (v.startsWith('=')) v = v.mid(1);
  return v.trimmed();
}

// Which price rule wrote each list's drafts when a sheet was finished, and when (as db/schema.sql
// has it).
const char* const kTablaReglas =
    "CREATE TABLE V_MV_COMPULSA_REGLA (IDCOMPULSA INT NOT NULL, IDLISTA NVARCHAR(4) COLLATE NOCASE NOT NULL, "
    "CLAVE NVARCHAR(50), REGLA NVARCHAR(255), FECHA DATETIME, PRIMARY KEY (IDCOMPULSA, IDLISTA))";
// Used only when the rules table already exists without FECHA; a table made from kTablaReglas
// already has that column.
const char* const kColumnaFechaRegla = "ALTER TABLE V_MV_COMPULSA_REGLA ADD FECHA DATETIME NULL";
// Each finish numbered with who ran it, and the draft values it replaced: what an undo restores
// (as db/schema.sql has them).
const char* const kTablaFinalizaciones =
    "CREATE TABLE V_MV_COMPULSA_FINALIZACION (IDCOMPULSA INT NOT NULL, VEZ INT NOT NULL, USUARIO NVARCHAR(20) COLLATE NOCASE, "
    "FECHA DATETIME, DESHECHA_POR NVARCHAR(20) COLLATE NOCASE, DESHECHA DATETIME, PRIMARY KEY (IDCOMPULSA, VEZ))";
// Two statements, the table and an index by article, sent together through one Execute.
const char* const kTablaEscritos =
    "CREATE TABLE V_MV_COMPULSA_BORRADOR (IDCOMPULSA INT NOT NULL, VEZ INT NOT NULL, IDLISTA NVARCHAR(4) COLLATE NOCASE NOT NULL, "
    "IDARTICULO NVARCHAR(25) COLLATE NOCASE NOT NULL, CLASE INT NOT NULL, FILA INT NOT NULL, ANTERIOR MONEY, PRECIO MONEY, "
    "REGLA NVARCHAR(255), USUARIO NVARCHAR(20) COLLATE NOCASE, FECHA DATETIME, RESTAURADO INT, ACTUAL MONEY, "
    "PRIMARY KEY (IDCOMPULSA, VEZ, IDLISTA, IDARTICULO));\n"
    "CREATE INDEX IX_COMPULSA_BORRADOR_ARTICULO ON V_MV_COMPULSA_BORRADOR (IDARTICULO)";

namespace {
// True when the statement fails (an object or column the database lacks); the errors are cleared.
bool falla(const ado::ConnectionPtr& cn, const QString& sql) {
  // The outcome is judged by the connection's error collection rather than by the exception, so a
  // failure that is only recorded there also counts.
  try {
    cn->Execute(sql, nullptr, -1);
  } catch (const basic::BasicError&) {
  }
  const bool f = cn->errors().Count() > 0;
  // The errors are cleared so that the next probe, and any later caller that reads cn->errors(),
  // starts with an empty list.
  cn->errors().Clear();
  return f;
}
}  // namespace

// The drafts are written through their synonym; an embedded database made before that gets the
// triggers that let its synonym's view be written (as db/schema.sql has them).
const char* const kSinonimoBorradores = R"(
CREATE TRIGGER IF NOT EXISTS SS_V_MA_PRECIOS_BORRADOR_INS INSTEAD OF INSERT ON SS_V_MA_PRECIOS_BORRADOR BEGIN
  INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, GRUPO, IDARTICULO, DESCRIPCIONARTICULO, Precio1, Precio2, Precio3, Precio4,
    Precio5, Precio6, Precio7, Precio8)
  VALUES (NEW.IDLISTA, NEW.NOMBRE, NEW.GRUPO, NEW.IDARTICULO, NEW.DESCRIPCIONARTICULO, NEW.Precio1, NEW.Precio2, NEW.Precio3,
    NEW.Precio4, NEW.Precio5, NEW.Precio6, NEW.Precio7, NEW.Precio8);
END;
CREATE TRIGGER IF NOT EXISTS SS_V_MA_PRECIOS_BORRADOR_UPD INSTEAD OF UPDATE ON SS_V_MA_PRECIOS_BORRADOR BEGIN
  UPDATE V_MA_PRECIOS_BORRADOR SET NOMBRE = NEW.NOMBRE, GRUPO = NEW.GRUPO, DESCRIPCIONARTICULO = NEW.DESCRIPCIONARTICULO,
    Precio1 = NEW.Precio1, Precio2 = NEW.Precio2, Precio3 = NEW.Precio3, Precio4 = NEW.Precio4, Precio5 = NEW.Precio5,
    Precio6 = NEW.Precio6, Precio7 = NEW.Precio7, Precio8 = NEW.Precio8
  WHERE IDLISTA = OLD.IDLISTA AND IDARTICULO = OLD.IDARTICULO;
END;
CREATE TRIGGER IF NOT EXISTS SS_V_MA_PRECIOS_BORRADOR_DEL INSTEAD OF DELETE ON SS_V_MA_PRECIOS_BORRADOR BEGIN
  DELETE FROM V_MA_PRECIOS_BORRADOR WHERE IDLISTA = OLD.IDLISTA AND IDARTICULO = OLD.IDARTICULO;
END;
)";

// Each lambda is one step, run in order under the rule below; later steps read what earlier ones
// stored in locals, in db() and in Sesion. The function returns false only when a step clears
// proceed; that happens when the connection did not open or the database lacks suite objects.
bool ConectarSesion(const QString& lineaComandos) {
  auto& u = kordo2::utilities();
  Sesion& s = sesion();
  QString parametros, server, dbName, usuario, password, connString;
  bool proceed = true;
  // A bad position or length in a text step is skipped; any other failure ends the start-up silently.
  auto rule = basic::ErrorRule::Handle("", [](const basic::BasicError& e, const QString&) {
    return e.Number == basic::ErrInvalidCall ? basic::kSeguir : basic::kAbortar;
  });
  basic::RunSteps(rule, {
      [&] { s.RutaPrograma = u.FolderPath(QCoreApplication::applicationDirPath()); },
      [&] { parametros = lineaComandos; },
      [&] {
        // The section name in CN000pr.INI is COMPUTER|USER, both in upper case, so each
        // workstation and user keeps its own settings.
        s.SeccionEstacion = kordo2::workstation().ComputerName().toUpper() + "|" + kordo2::workstation().UserName().toUpper();
        s.FlatToolbars = basic::Val(kordo2::iniFile().ReadValue("CN000pr.INI", s.SeccionEstacion, "FlatToolbars", "1"));
      },
      [&] { server = ValorDeParametro(parametros, "@Server"); },
      [&] { dbName = ValorDeParametro(parametros, "@DbName"); },
      [&] { usuario = ValorDeParametro(parametros, "@Usuario"); },
      [&] { password = ValorDeParametro(parametros, "@Password"); },
      [&] { s.UsuarioLogeado = ValorDeParametro(parametros, "@UsuarioLogeado"); },
      [&] {
        // A server written as "#name" selects Oracle: the "#" is dropped and a full provider
        // string is built. Any other server leaves connString empty.
        if (!server.trimmed().isEmpty() && server.trimmed().startsWith('#')) {
          server = server.trimmed().mid(1);
          connString = "Provider=OraOLEDB.Oracle.1;Data Source=" + server + ";User Id=" + usuario + ";Password=" + password + ";";
        }
      },
      [&] {
        // These must be set before OpenServerADODB, which runs two steps later.
        db().gUsuario = usuario;
        db().gDbName = dbName;
        db().gUserPassWord = password;
        // For an Oracle server this receives the name without its "#", because the previous step
        // already removed it.
        db().gServidor = ServidorDeParametro(server);
      },
      [&] { ado::SetSettings(AjustesDeConexion()); },
      [&] { db().OpenServerADODB(server.trimmed().isEmpty(), 3, connString); },
      [&] {
        // proceed is cleared before leaving, so the caller gets false and the tool ends.
        if (!db().gOpenFlag) {
          proceed = false;
          throw basic::LeaveProcedure{};
        }
      },
      [&] {
        // The timeout and the default database apply to the shared connection that every later
        // statement uses.
        db().gCnn()->CommandTimeout = 360;
        db().gCnn()->setDefaultDatabase(db().gDbName);
      },
      [&] {
        // An embedded database made by an earlier version gets the table and column this one added;
        // a server's is upgraded by its administrator (db/upgrade_reglas.mssql.sql).
        if (db().gCnn()->Kind() == ado::ServerKind::Embedded && !db().gCnn()->ReadOnly())
          basic::SkipErrors([] {
            ado::ConnectionPtr cn = db().gCnn();
            // If the rules table is missing it is created whole, with FECHA. Only a table that
            // already exists is probed for the FECHA column. Example: an old file with the table
            // but no FECHA fails the second probe and gets the ALTER.
            if (falla(cn, "SELECT 1 AS X FROM V_MV_COMPULSA_REGLA WHERE 1 = 0")) falla(cn, kTablaReglas);
            else if (falla(cn, "SELECT FECHA FROM V_MV_COMPULSA_REGLA WHERE 1 = 0")) falla(cn, kColumnaFechaRegla);
            if (falla(cn, "SELECT 1 AS X FROM V_MV_COMPULSA_FINALIZACION WHERE 1 = 0")) falla(cn, kTablaFinalizaciones);
            if (falla(cn, "SELECT 1 AS X FROM V_MV_COMPULSA_BORRADOR WHERE 1 = 0")) falla(cn, kTablaEscritos);
            // The triggers use IF NOT EXISTS, so running this on every start-up of an embedded
            // database changes nothing once they exist.
            falla(cn, kSinonimoBorradores);
          });
        // One clear word for a database that is not the suite's, before anything reads it.
        const QStringList faltan = ObjetosFaltantes();
        if (!faltan.isEmpty()) {
          ui::MsgBox("La base de datos " + db().gDbName + " no es una base de la suite: le faltan " + faltan.join(", ") +
                         ".\r\nLa herramienta se cerrará.",
                     ui::vbCritical, "Aviso al operador");
          proceed = false;
          throw basic::LeaveProcedure{};
        }
        // Read only after the check passed; a read-only database is warned about but still opens.
        s.SoloLectura = db().gCnn()->ReadOnly();
        if (s.SoloLectura)
          ui::MsgBox("La base de datos " + db().gDbName + " es de solo lectura: las compulsas pueden consultarse e imprimirse, "
                     "pero no grabarse ni eliminarse.",
                     ui::vbExclamation, "Aviso al operador");
      },
      [&] { s.CadenaDSN = "DSN=" + db().gDbName + "; UID=" + db().gUsuario + "; PWD=" + db().gUserPassWord; },
      [&] { kordo2::reportPrinter().SetReportFolder(s.RutaPrograma); },
      [&] {
        // Copied after the connection is open, so that gConnString holds the connection actually
        // used.
        ajustesConsultas().gConnString = db().gConnString;
        ajustesConsultas().gUsarMascarasConsultas = true;
        ajustesConsultas().gRutaMascaraConsultas = s.RutaPrograma + "consultas.vdx";
      },
      [&] {
        // The lookup file is written only when it is absent; an existing consultas.vdx is never
        // rebuilt here.
        if (!QFile::exists(ajustesConsultas().gRutaMascaraConsultas)) CrearMascarasConsultas();
      },
      [&] {
        // Without a database name the configuration is not loaded, and the Sesion fields keep
        // their defaults.
        if (!db().gDbName.isEmpty()) CargarConfiguracion(s.RutaPrograma);
      },
  });
  return proceed;
}

ado::Settings AjustesDeConexion() {
  auto& ini = kordo2::iniFile();
  ado::Settings a;
  a.driverSqlServer = ini.ReadValue("CN000pr.INI", "ODBC", "DriverSQLServer", "FreeTDS").trimmed();
  a.driverOracle = ini.ReadValue("CN000pr.INI", "ODBC", "DriverOracle", "Oracle").trimmed();
  // The trace is on for "1" or "SI"; any other value, including the default "0", leaves traceFile
  // unset.
  const QString traza = ini.ReadValue("CN000pr.INI", "Diagnostico", "TrazaSQL", "0").trimmed();
  if (traza == "1" || basic::TextEq(traza, "SI"))
    a.traceFile = kordo2::utilities().FolderPath(QCoreApplication::applicationDirPath()) + "TrazaSQL.log";
  // For measuring only: every statement waits as a round trip to a remote server would.
  bool hay = false;
  const int rtt = qEnvironmentVariableIntValue("COMPULSA_RTT_MS", &hay);
  // -1 means no added wait. An explicit COMPULSA_RTT_MS=0 gives 0, so "set to zero" and "not set"
  // stay distinct.
  a.latenciaMs = hay ? rtt : -1;
  // qEnvironmentVariableIntValue gives 0 when the variable is missing or is not a number.
  a.kbps = qEnvironmentVariableIntValue("COMPULSA_KBPS");
  return a;
}

QStringList ObjetosFaltantes() {
  // The tables and views the tool reads and writes, asked for as its statements ask for them.
  static const char* kObjetos[] = {"TA_CONFIGURACION", "TA_USUARIOS", "AUX_ERR", "CONTROL_ACCESO", "V_TA_RUBROS",
                                   "V_TA_TIPOARTICULO", "V_TA_FAMILIAS", "VT_PROVEEDORES", "V_MA_ARTICULOS",
                                   "V_MA_PRECIOSCAB", "V_MA_PRECIOS", "V_MA_PRECIOS_BORRADOR", "V_MV_COMPULSA", "V_MV_COMPULSA_REGLA",
                                   "V_MV_COMPULSA_FINALIZACION", "V_MV_COMPULSA_BORRADOR",
                                   "V_MV_COMPULSA_DETALLE", "VT_MV_COMPULSA", "VT_MV_COMPULSA_ABIERTO",
                                   "VT_MV_COMPULSA_DISPONIBLES", "VT_MV_COMPULSA_DISPONIBLE_GRUPOS"};
  // Columns added since the suite's tables were first made: a server not yet upgraded lacks them
  // (its finishes could not be recorded). A read-only database is only consulted: it opens.
  static const std::pair<const char*, const char*> kColumnasNuevas[] = {{"V_MV_COMPULSA_REGLA", "FECHA"}};
  QStringList faltan;
  ado::ConnectionPtr cn = db().gCnn();
  // An empty span skips the column checks for a read-only database: its missing columns do not
  // stop it from opening.
  const auto kColumnas = cn->ReadOnly() ? std::span<const std::pair<const char*, const char*>>() : std::span(kColumnasNuevas);
  auto texto = [&](const QString& sql) {
    const QString t = db().SS_TSinonimos(sql);
    // Each statement goes through the synonym rewrite and, on Oracle, also through the dictionary
    // translation, the same path the tool's own queries take.
    return cn->isOracle() ? db().ORACLE_Dicc(t) : t;
  };
  // All of them in one statement; only when one is missing is each asked for, to name it.
  QStringList todos;
  for (const char* o : kObjetos) todos << "SELECT 1 AS X FROM " + QString(o) + " WHERE 1 = 0";
  // The column is named in the WHERE clause so that a missing column makes the statement fail,
  // while the row shape stays the single column X that UNION ALL needs.
  for (const auto& [o, c] : kColumnas) todos << "SELECT 1 AS X FROM " + QString(o) + " WHERE " + c + " IS NULL AND 1 = 0";
  // The usual case costs one round trip: if the combined probe succeeds, nothing is missing and
  // the list is empty.
  if (!falla(cn, texto(todos.join(" UNION ALL ")))) return faltan;
  for (const char* o : kObjetos)
    if (falla(cn, texto("SELECT * FROM " + QString(o) + " WHERE 1 = 0"))) faltan << o;
  for (const auto& [o, c] : kColumnas)
    if (!faltan.contains(o) && falla(cn, texto("SELECT " + QString(c) + " FROM " + o + " WHERE 1 = 0"))) faltan << QString(o) + "." + c;
  return faltan;
}

namespace {
// The whole table in one statement: over a slow network each key would be a round trip. False
// when it cannot be read so; each key is then read on its own.
bool cargarTablaConfiguracion(Sesion& s) {
  // The cache is reused only when it was filled from the table now configured; the names are
  // compared with basic::TextEq. An empty ConfiguracionLeida means nothing has been read yet.
  if (!s.ConfiguracionLeida.isEmpty() && basic::TextEq(s.ConfiguracionLeida, s.TablaConfiguracion)) return true;
  ado::Recordset rs;
  try {
    rs.Open(db().SS_TSinonimos("SELECT CLAVE, VALOR FROM " + s.TablaConfiguracion), db().gCnn());
  } catch (const basic::BasicError&) {
    db().gCnn()->errors().Clear();
    return false;
  }
  // The cache is cleared only after the open has succeeded, so a failed read leaves the previous
  // cache in place.
  s.Configuracion.clear();
  for (; !rs.EOF_(); rs.MoveNext()) {
    const QString k = rs.Fields(0).Value().toString().trimmed().toUpper();
    // Keys are trimmed and put in upper case. When two rows give the same key, the first one read
    // is kept.
    if (!s.Configuracion.contains(k)) s.Configuracion.insert(k, kordo2::utilities().NullToEmpty(rs.Fields(1).Value()).toString());
  }
  rs.Close();
  s.ConfiguracionLeida = s.TablaConfiguracion;
  return true;
}
}  // namespace

QString LeerConfiguracion(const QString& Clave) {
  Sesion& s = sesion();
  if (s.TablaConfiguracion.trimmed().isEmpty()) s.TablaConfiguracion = "TA_CONFIGURACION";
  // Oracle, or a failed whole-table read, falls through to one query per key. On the cached path a
  // missing key answers " ", the same single blank as the query path's empty result.
  if (!db().gCnn()->isOracle() && cargarTablaConfiguracion(s)) return s.Configuracion.value(Clave.trimmed().toUpper(), " ");
  QString result;
  QString sql;
  ado::Recordset rs;
  const bool done = basic::RunSteps(kordo2::utilities().HandleErrorRule("Cfg"), {
      [&] {
        if (s.TablaConfiguracion.trimmed().isEmpty()) s.TablaConfiguracion = "TA_CONFIGURACION";
      },
      // The key goes in as a safe literal.
      [&] { sql = "SELECT VALOR FROM " + s.TablaConfiguracion + " WHERE CLAVE = " + db().SQLValue(Variant(Clave.trimmed()), "'"); },
      [&] { db().AbrirRecordset(sql, rs); },
      [&] {
        // A single blank, not an empty string, marks a missing key; callers that need plain text
        // trim it.
        if (rs.EOF_()) result = " ";
        else result = kordo2::utilities().NullToEmpty(rs.Fields("VALOR").Value()).toString();
      },
      [&] { db().CierraRecordset(rs); },
  });
  // An error in any step returns an empty string, which differs from the " " returned for a
  // missing key.
  return done ? result : QString();
}

namespace {
bool flag(const QString& v) { return basic::TextEq(v, "SI"); }
qint32 colour(const QString& v) {
  // The text is read as a currency amount and converted to a long integer, so a colour stored as a
  // number with separators still reads.
  return basic::CLng(kordo2::utilities().TextToCurrency(v).toDouble());
}
}  // namespace

void CargarConfiguracion(const QString& Ruta) {
  Sesion& s = sesion();
  auto& u = kordo2::utilities();
  // Setting the name here makes cargarTablaConfiguracion compare it with the table it read before,
  // so the first LeerConfiguracion below can reuse the cache or reload it.
  s.TablaConfiguracion = "ta_configuracion";
  s.MostrarStockenConsultas = flag(LeerConfiguracion("MostrarStockenConsultas"));
  s.TituloClientes = LeerConfiguracion("TituloClientes").trimmed();
  s.TituloProveedores = LeerConfiguracion("TituloProveedores").trimmed();
  s.RutaTareas = Ruta + "VXDOCTareas.vdx";
  s.ExigeClaveConsultaLikeArticulos = flag(LeerConfiguracion("EXIGECLAVECONSULTALIKEARTICULOS"));
  s.UsaConsultaLike = flag(LeerConfiguracion("UsaConsultaLike"));
  s.CantidadDecimales = LeerConfiguracion("CantidadDecimales");
  s.UsaMultiplesMonedas = flag(LeerConfiguracion("UsaMultilesMonedas"));
  s.UsaFacturaProforma = flag(LeerConfiguracion("UsaFacturaProforma"));
  s.UsaCCosto = flag(LeerConfiguracion("USACCOSTO"));
  const QString unidad = u.NullToEmpty(db().DatosTabla("ta_usuarios", s.UsuarioLogeado, "UNegocio", "nombre", Variant(qint64(8)), "")).toString();
  // A user with no business unit gets "   1". Otherwise the code is padded to four characters by
  // PadCode.
  s.UnidadNegocio = unidad.trimmed().isEmpty() ? QString("   1") : u.PadCode(unidad, 4);
  s.UnidadM3 = LeerConfiguracion("UNIDADDEMEDIDA_M3").trimmed();
  s.UnidadBL = LeerConfiguracion("UNIDADDEMEDIDA_BL").trimmed();
  s.UnidadKG = LeerConfiguracion("UNIDADDEMEDIDA_KG").trimmed();
  s.Periodo = basic::CInt(basic::CDblText(LeerConfiguracion("PERIODO").trimmed()));
  s.CFondo = colour(LeerConfiguracion("CFondo"));
  // A zero result, which includes a missing key read as " ", is replaced by the fixed default
  // background.
  if (s.CFondo == 0) s.CFondo = 16776960;
  s.CLetra = colour(LeerConfiguracion("CLetra"));
  // Any value other than "NO" turns the module on, including a missing key.
  s.ModuloOrdenDeTrabajo = !basic::TextEq(LeerConfiguracion("ModuloOrdenDeTrabajo").trimmed(), "NO");
}

void RegistrarError(const QString& Sql, qint32 Numero, const QString& Descripcion) {
  auto& u = kordo2::utilities();
  QString s = "select  top 1 * from AUX_ERR";
  ado::Recordset rs;
  // A one-row recordset is opened only to get the table's columns for AddNew; the row is written
  // by Update.
  db().AbrirRecordset(s, rs, 2, 3, -1, true);
  rs.AddNew();
  rs.Fields("Proceso").setValue(Variant(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()));
  rs.Fields("Fecha").setValue(Variant(basic::Format(QDateTime::currentDateTime(), "dd/mm/yy hh:mm")));
  rs.Fields("error").setValue(Variant(qint64(Numero)));
  // The description is clipped to 250 characters before it is stored.
  rs.Fields("Descripcion").setValue(Variant(u.ClipText(Descripcion, 250)));
  rs.Fields("Sql").setValue(Variant(Sql));
  rs.Fields("PC").setValue(Variant(kordo2::workstation().ComputerName()));
  rs.Fields("Usuario").setValue(Variant(db().gUsuario));
  rs.Update();
  db().CierraRecordset(rs);
}

// Closes only this session's open access record, matched by IdAcceso with EGRESO still empty. Any
// error is shown to the operator and not passed on.
void RegistrarEgreso() {
  try {
    const QDateTime now = QDateTime::currentDateTime();
    // ISO 8601: read alike whatever the login's date format.
    QString s = "UPDATE CONTROL_ACCESO " + QString(" SET EGRESO = '") + now.toString("yyyy-MM-ddTHH:mm:00") + "'" +
                " WHERE EGRESO IS NULL AND " + " ID = " +
                QString::number(sesion().IdAcceso);
    // The number of affected rows is received but not used.
    long n = 0;
    db().EjecutaConsultaSQL(s, n);
  } catch (const basic::BasicError& e) {
    ui::MsgBox(e.Description, ui::vbOKOnly, {});
  }
}

void CrearMascarasConsultas() {
  struct Def { const char* titulo; const char* tabla; const char* campos; };
  // Each entry becomes one fixed-length record of MascaraConsulta::Largo bytes, written in this
  // order with an empty condition.
  static const Def defs[] = {
      {"ARTICULOS", "V_MA_ARTICULOS", "|DESCRIPCION|IDARTICULO|"},
      {"CLIENTES", "VT_CLIENTES", "|RAZON_SOCIAL|CODIGO|CONTACTO|"},
      {"PROVEEDORES", "VT_PROVEEDORES", "|RAZON_SOCIAL|CODIGO|"},
      {"CONTACTOS", "MA_CONTACTOS", "|Nombre_y_Apellido|Domicilio|Localidad|Telefono|"},
      {"VENDEDORES", "V_TA_VENDEDORES", "|NOMBRE|IDVENDEDOR|"},
      {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
      {"TECNICOS", "V_TA_TECNICOS", "|NOMBRE|IDTECNICO|"},
      {"MANTENIMIENTOS", "V_MA_MANTENIMIENTOS", "|DESCRIPCION|CODIGO|"},
  };
  QFile f(ajustesConsultas().gRutaMascaraConsultas);
  // ReadWrite creates the file when it is absent. An open failure is raised as error 75 with the
  // system's reason.
  if (!f.open(QIODevice::ReadWrite))
    throw basic::BasicError(75, "No se puede escribir " + f.fileName() + ": " + f.errorString());
  for (const Def& d : defs) {
    MascaraConsulta m;
    m.Titulo = QString(d.titulo).trimmed();
    m.Tabla = d.tabla;
    m.ListaCampos = QString(d.campos).trimmed();
    m.Condicion = QString();
    // Integer division puts the record after the last whole one. Example: a 2404-byte file gives
    // recno 3 and seek 2404; a 1300-byte file gives recno 2, so the write starts at 1202.
    const qint64 recno = f.size() / MascaraConsulta::Largo + 1;  // after the last record
    f.seek((recno - 1) * MascaraConsulta::Largo);
    f.write(m.Codificar());
  }
  f.close();
}

int PosicionEnLista(const QStringList& Lista, const QString& Valor, int Desde) {
  // A negative Desde starts at 0. The result is the first index from there whose text
  // basic::TextEq finds equal, or -1.
  for (int i = std::max(0, Desde); i < Lista.size(); ++i)
    if (basic::TextEq(Lista[i], Valor)) return i;
  return -1;
}

// The same pattern RegistrarError uses for the Fecha it stores.
QString FormatoFechaHora() { return "dd/mm/yy hh:mm"; }
