/*
 * DB_Dll holds the one shared database connection, its settings and the helpers that build and run
 * SQL against it; every caller reaches it through db(). OpenServerADODB fills the connection
 * string from the settings, or from the access dialog when asked, opens the connection, rejects
 * servers that are too old and, on failure, lets the operator retry with new settings. Read
 * helpers build SQL text, rewrite synonyms with SS_TSinonimos, translate for Oracle with
 * ORACLE_Dicc where asked, and run their steps under an error rule that lecturaRule turns into
 * plain propagation while estricto_ is positive. Schema helpers test for tables and columns and
 * can add a missing column.
 */
#include "DB_Dll.h"
#include "AccessDialog.h"
#include "MessageService.h"
#include "OracleDialect.h"
#include "Registry.h"
#include "Steps.h"
#include "Text.h"
#include "Transport.h"
#include "Singleton.h"

using basic::InStr;
using basic::RunSteps;
using basic::Variant;

// Every caller of db() gets the same instance; ResetDb hands it back to the Singleton so that it
// is released.
DB_Dll& db() { return basic::Singleton<DB_Dll>::Get(); }
void ResetDb() { basic::Singleton<DB_Dll>::Release(); }

// The connection is created on first use, so callers never get a null pointer; a reference is
// returned so the pointer itself can be replaced.
ado::ConnectionPtr& DB_Dll::gCnn() {
  if (!cnn_) cnn_ = std::make_shared<ado::Connection>();
  return cnn_;
}

// ---- Connection --------------------------------------------------------------------------

void DB_Dll::buildConnString() {
  // The Oracle form uses gDbName as the Data Source and leaves out gServidor and gExtended; the
  // other form appends gExtended as it stands after the password.
  if (ado::IsOracleProvider(gProveedor)) {
    gConnString = "Provider=OraOLEDB.Oracle.1;Data Source=" + gDbName + ";User Id=" + gUsuario + ";Password=" +
                  gUserPassWord + ";";
  } else {
    gConnString = "PROVIDER=" + gProveedor + ";" + "Server=" + gServidor + ";" + "Database =" + gDbName + ";" +
                  "UId=" + gUsuario + ";" + "Pwd=" + gUserPassWord + ";" + gExtended;
  }
}

// Throws error 429 when no dialog factory was set. The dialog opens with the current settings, and
// Plataforma is 1 when the provider is Oracle. Accepting copies the values back and sets
// gOpenFlag; cancelling leaves every setting as it was and clears gOpenFlag. The result is
// gOpenFlag.
bool DB_Dll::accessExchange() {
  std::unique_ptr<AccessDialog> dlg = CreateAccessDialog();
  if (!dlg) throw basic::BasicError(429, "No se puede mostrar el diálogo de acceso.");
  AccessValues v{gDbName, gServidor, gUsuario, gUserPassWord, ado::IsOracleProvider(gProveedor) ? 1 : 0};
  if (dlg->Show(v)) {
    gOpenFlag = true;
    gDbName = v.DbName;
    gServidor = v.Servidor;
    gUsuario = v.UserId;
    gUserPassWord = v.UserPassword;
    // The platform shown is the platform used, also when the person goes back to SQL Server.
    gProveedor = v.Plataforma > 0 ? "OraOLEDB.Oracle.1" : "SQLOLEDB";
  } else {
    gOpenFlag = false;
  }
  return gOpenFlag;
}

// gOpenFlag becomes true at the start and is cleared only by a cancelled dialog, a server that is
// too old or a refused retry. When PideParametrosSQL is set, the string is rebuilt from the
// dialog's values, so a ConnString that was passed in is discarded.
void DB_Dll::OpenServerADODB(bool PideParametrosSQL, long lCursor, const QString& ConnString) {
  try {
    gOpenFlag = true;
    if (gProveedor.isEmpty()) gProveedor = "SQLOLEDB";
    if (ConnString.trimmed().isEmpty()) buildConnString();
    else gConnString = ConnString;
    if (PideParametrosSQL) {
      if (!accessExchange()) return;
      buildConnString();
    }
    // The cursor location must be set before Open for it to apply to this connection.
    gCnn()->CursorLocation = int(lCursor);
  } catch (const basic::BasicError& e) {
    ui::MsgBox(e.Description, ui::vbOKOnly, {});
    return;
  }
  // A server that does not answer keeps the driver waiting up to the timeout: say so meanwhile.
  ado::SetEsperaConexion([](int ms, const QString& servidor, long timeout) {
    if (ms < 0) ui::Espera({});
    else if (ms >= 1000)
      ui::Espera("Conectando con el servidor " + servidor + "…\nEsperando su respuesta: " + QString::number(ms / 1000) +
                 " s de " + QString::number(timeout) + " s como máximo.");
  });
  // The destructor removes the callback on every way out of the method, exceptions included, so no
  // later open shows this message.
  struct SinEspera {
    ~SinEspera() { ado::SetEsperaConexion({}); }
  } sinEspera;
  // The loop goes round again only when the operator answers Yes and then accepts the dialog;
  // every other path returns.
  for (;;) {
    try {
      gCnn()->Open(gConnString, {}, {}, -1);
      // Only SQL Server and Oracle connections get a version check; any other kind of server opens
      // without one.
      const bool oracle = gCnn()->Kind() == ado::ServerKind::Oracle;
      if (gCnn()->Kind() == ado::ServerKind::SqlServer || oracle) {
        QString aviso;
        if (!oracle) {
          ado::RecordsetPtr v = gCnn()->Execute("SELECT CAST(SERVERPROPERTY('ProductVersion') AS NVARCHAR(128)) AS V");
          aviso = v && !v->EOF_() ? AvisoVersionServidor(v->Fields(0).Value().toString()) : QString();
        } else {
          // Every login may read this view; a server that refuses it is taken as recent enough.
          try {
            ado::RecordsetPtr v = gCnn()->Execute("SELECT VERSION FROM PRODUCT_COMPONENT_VERSION WHERE PRODUCT LIKE 'Oracle%'");
            aviso = v && !v->EOF_() ? AvisoVersionOracle(v->Fields(0).Value().toString()) : QString();
          } catch (const basic::BasicError&) {
            // The refused query's diagnostics are dropped so they do not show up in a later error
            // list.
            gCnn()->errors().Clear();
          }
        }
        // A server that is too old is closed and reported, and the method returns without offering
        // a retry.
        if (!aviso.isEmpty()) {
          gCnn()->Close();
          gOpenFlag = false;
          ui::MsgBox(aviso, ui::vbOKOnly | ui::vbCritical, " Error de Conexion a Base de Datos");
        }
      }
      return;
    } catch (const basic::BasicError& e) {
      ado::Errors& errs = gCnn()->errors();
      // An error that the driver did not report is shown once and ends the attempt without a
      // retry; gOpenFlag keeps its value.
      if (errs.Count() == 0) {
        ui::MsgBox(e.Description, ui::vbOKOnly, {});
        return;
      }
      // The first diagnostic supplies the state, number and native code shown in the message.
      const ado::Error& x = errs.Item(0);
      // Every diagnostic: the reason often comes second, after a generic "unable to connect".
      // The driver's generic "unable to connect" goes after the reasons that say why.
      QStringList precisos, generales;
      // Each group keeps the driver's order; the generic lines go after the specific ones when
      // they are joined below.
      for (const ado::Error& e : errs.all()) {
        const QString linea = "\r  - " + ado::MotivoEnEspanol(e) + " (" + (e.SQLState.isEmpty() ? QString() : "[" + e.SQLState + "] ") + e.Description + ")";
        (ado::MotivoGeneral(e) ? generales : precisos) << linea;
      }
      const QString descripcion = (precisos + generales).join(QString());
      const QString text = "No se pudo conectar con la base de datos " + gDbName + ".\r" + " Estado de Sql: " + x.SQLState + "\r" + "Numero de Error: " + QString::number(x.Number) +
                           "\r" + "Descripcion:" + descripcion + "\r" + "Codigo Nativo: " +
                           QString::number(x.NativeError) + "\r" + " - Desea Intentarlo Nuevamente??? ";
      if (ui::MsgBox(text, ui::vbYesNo | ui::vbCritical, " Error de Conexion a Base de Datos") != ui::vbYes) {
        gOpenFlag = false;
        return;
      }
      // Clearing the errors makes the next failure's list hold only that attempt's diagnostics.
      errs.Clear();
      try {
        // A cancelled dialog has already cleared gOpenFlag; an error from the dialog is shown and
        // ends the attempt.
        if (!accessExchange()) return;
      } catch (const basic::BasicError& d) {
        ui::MsgBox(d.Description, ui::vbOKOnly, {});
        return;
      }
      buildConnString();
    }
  }
}

// The steps run in order under lecturaRule. SentenciaSQL is rewritten in place with synonyms, so
// the caller sees that rewrite, but the Oracle translation goes only into the local text. The
// shared connection is used unless ConexionActiva is given: its connection when it has one,
// otherwise a new connection opened from its connectionString.
void DB_Dll::AbrirRecordset(QString& SentenciaSQL, ado::Recordset& Lrcs, const std::optional<Conexion>& ConexionActiva,
                            int CursorType, int LockType, long Options, bool ConvOracle) {
  QString text;
  RunSteps(lecturaRule(kordo2::utilities().HandleErrorRule("AbrirRecordset")),
           {[&] { CierraRecordset(Lrcs); },
            [&] { SentenciaSQL = SS_TSinonimos(SentenciaSQL); },
            [&] {
              text = gCnn()->isOracle() && ConvOracle ? ORACLE_Dicc(SentenciaSQL) : SentenciaSQL;
            },
            [&] {
              ado::ConnectionPtr cn = gCnn();
              if (ConexionActiva) {
                if (ConexionActiva->connection) {
                  cn = ConexionActiva->connection;
                } else {
                  cn = std::make_shared<ado::Connection>();
                  cn->Open(ConexionActiva->connectionString);
                }
              }
              Lrcs.Open(text, cn, CursorType, LockType, Options);
            }});
}

// Closing only a recordset that is open makes a second call harmless.
void DB_Dll::CierraRecordset(ado::Recordset& LrcsTemp) {
  RunSteps(kordo2::utilities().HandleErrorRule("CierraRecordset"), {[&] {
             if (LrcsTemp.State() != ado::adStateClosed) LrcsTemp.Close();
           }});
}

// Synonyms are rewritten in every statement except a DELETE that lacks "@ADMIN_": "DELETE FROM T"
// runs as written, "DELETE @ADMIN_X" is rewritten. On Oracle the count is added to what
// RecordsAffected already held, while on other servers it replaces it. Errors numbered kErrGeneric
// are dropped silently; others are shown to the operator.
void DB_Dll::EjecutaConsultaSQL(QString& SentenciaSQL, long& RecordsAffected) {
  try {
    if (!(InStr(SentenciaSQL, "DELETE") > 0 && InStr(SentenciaSQL, "@ADMIN_") == 0))
      SentenciaSQL = SS_TSinonimos(SentenciaSQL);
    if (gCnn()->isOracle()) {
      EjecutarGuionOracle(SentenciaSQL, RecordsAffected);
    } else {
      long n = 0;
      gCnn()->Execute(SentenciaSQL, &n, -1);
      RecordsAffected = n;
    }
  } catch (const basic::BasicError& e) {
    if (e.Number != ado::kErrGeneric) ui::MsgBox(e.Description, ui::vbCritical, "Aviso al operador!!!");
  }
}

// The normalised script is split into statements. SET TRANSACTION, COMMIT and ROLLBACK map to the
// connection's transaction calls, and every other statement is translated and executed, with its
// row count added up. Valor is emptied and an empty string is returned.
QString DB_Dll::EjecutarGuionOracle(QString& Valor, long& RecordsAffected) {
  const QStringList statements = oracle::ScriptStatements(oracle::NormaliseScript(Valor));
  Valor.clear();
  for (const QString& st : statements) {
    if (basic::TextEq(st, "SET TRANSACTION")) gCnn()->BeginTrans();
    else if (basic::TextEq(st, "COMMIT")) gCnn()->CommitTrans();
    else if (basic::TextEq(st, "ROLLBACK")) gCnn()->RollbackTrans();
    else {
      long n = 0;
      gCnn()->Execute(ORACLE_Dicc(st), &n, -1);
      RecordsAffected += n;
    }
  }
  ado::Errors& errs = gCnn()->errors();
  // Only a single error numbered 265929 is discarded; any other set of errors stays in the
  // collection.
  if (errs.Count() == 1 && errs.Item(0).Number == 265929) errs.Clear();
  return {};
}

// ---- Values and names --------------------------------------------------------------------

QString DB_Dll::quoted(const QString& value) {
  // Embedded quotes are doubled: the standard safe form of a SQL text literal.
  return QString(value).replace('\'', "''");
}

// Tipo "@" turns the text into a currency value with a dot as the decimal mark, and null becomes
// "0". Tipo "'" quotes and doubles inner quotes, so O'Hara becomes 'O''Hara', and null becomes
// NULL without quotes. Any other Tipo gives the bare text, or NULL.
QString DB_Dll::SQLValue(const Variant& Valor, const QString& Tipo) const {
  Variant v = Valor;
  QString prefix, suffix;
  if (Tipo == "@" && !v.isNull()) {
    const QString text = v.toString();
    v = Variant(kordo2::utilities().ReplaceText(kordo2::utilities().TextToCurrency(text).toString(), ",", "."));
  }
  if (Tipo == "'") prefix = suffix = "'";
  QString body;
  if (!v.isNull()) {
    body = v.toString();
    if (Tipo == "'") body = quoted(body);
  } else if (Tipo != "@") {
    body = "NULL";
    prefix = suffix = QString();
  } else {
    body = "0";
  }
  return prefix + body + suffix;
}

// ADO's type codes: adDate, adDBDate, 137 (adDBFileTime), adDBTime (134), adDBTimeStamp, 64 (adFileTime).
bool DB_Dll::adodate(int t) {
  return t == ado::adDate || t == ado::adDBDate || t == 137 || t == 134 || t == ado::adDBTimeStamp || t == 64;
}
bool DB_Dll::ADOText(int t) {
  return t == ado::adBSTR || t == ado::adLongVarChar || t == ado::adLongVarWChar || t == ado::adVarChar || t == ado::adVarWChar ||
         t == ado::adWChar;
}
bool DB_Dll::ADONumeric(int t) {
  // 21, 19 and 18: adUnsignedBigInt, adUnsignedInt, adUnsignedSmallInt.
  for (int c : std::initializer_list<int>{ado::adBigInt, ado::adDecimal, ado::adDouble, ado::adInteger, ado::adNumeric, ado::adSingle, ado::adSmallInt,
                                          ado::adTinyInt, 21, 19, 18, ado::adUnsignedTinyInt})
    if (t == c) return true;
  return false;
}
bool DB_Dll::ADOCurrency(int t) { return t == 6; }
bool DB_Dll::ADOBoolean(int t) { return t == 11; }

// Only a name that contains a space and does not already start with '[' is wrapped: "Mi Tabla"
// becomes "[Mi Tabla]".
QString DB_Dll::AddBrackets(const QString& n) {
  return !n.startsWith('[') && n.contains(' ') ? "[" + n + "]" : n;
}
// When the name starts with '[', its first and last characters are dropped without checking that
// the last is ']'; a lone "[" gives an empty string.
QString DB_Dll::StripBrackets(const QString& n) {
  if (!n.startsWith('[')) return n;
  return n.size() < 2 ? QString() : n.mid(1, n.size() - 2);
}
// The argument is changed in place and also returned; everything up to the first dot goes: "dbo.T"
// becomes "T" and "a.b.c" becomes "b.c".
QString DB_Dll::StripOwner(QString& n) {
  const int p = int(n.indexOf('.'));
  if (p >= 0) n = n.mid(p + 1);
  return n;
}
// A name without "->" comes back unchanged; one that starts with "->" gives an empty string.
QString DB_Dll::StripConnect(const QString& n) {
  const int p = InStr(n, "->");
  if (p == 0) return n;
  return p - 2 <= 0 ? QString() : n.left(p - 2);
}
// The folder part goes up to the last slash or backslash, without the separator: "C:\a\b.db" gives
// "C:\a". A bare file name gives an empty string.
QString DB_Dll::StripFileName(const QString& n) {
  const int p = int(std::max(n.lastIndexOf('\\'), n.lastIndexOf('/')));
  return p < 0 ? QString() : n.left(p);
}
// With two or more dots, n loses its first part in place: "srv.dbo.T" becomes "dbo.T". With one
// dot, rnPart picks the right part or the left one: "dbo.T" gives "T" or "dbo", and n is not
// changed. A name with no dot comes back as it is.
QString DB_Dll::stSTF(QString& n, bool rnPart) {
  const int first = int(n.indexOf('.'));
  if (first >= 0 && n.indexOf('.', first + 1) >= 0) return StripOwner(n);
  if (rnPart) return first < 0 ? n : n.mid(first + 1);
  return first < 0 ? n : n.left(first);
}

// ---- Single values -----------------------------------------------------------------------

Variant DB_Dll::maxMin(const QString& sql, const QString& column) {
  // With no row, the result is an empty Variant; otherwise the column's text, with null turned to
  // empty, goes through Val.
  ado::Recordset rs;
  rs.Open(sql, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  Variant result;
  if (!rs.EOF_()) result = Variant(basic::Val(kordo2::utilities().NullToEmpty(rs.Fields(column).Value()).toString()));
  rs.Close();
  return result;
}

// The third argument is ignored; a condition is trimmed and added after WHERE.
Variant DB_Dll::BuscaMaximo(const QString& t, const QString& c, const std::optional<Variant>&, const std::optional<QString>& cond) {
  QString s = "SELECT MAX(" + c + ") AS MAYOR FROM " + t;
  if (cond) s += " WHERE " + cond->trimmed();
  return maxMin(s, "MAYOR");
}

Variant DB_Dll::BuscaMinimo(const QString& t, const QString& c, const std::optional<Variant>&, const std::optional<QString>& cond) {
  QString s = "SELECT MIN(" + c + ") AS MENOR FROM " + t;
  if (cond) s += " WHERE " + cond->trimmed();
  return maxMin(s, "MENOR");
}

// The numeric argument is ignored; a blank condition adds no WHERE, and any other condition is
// added untrimmed.
Variant DB_Dll::BuscaUltimoCodigo(const QString& t, const QString& c, long, const QString& cond) {
  QString s = "SELECT MAX(" + c + ") AS MAYOR FROM " + t;
  if (!cond.trimmed().isEmpty()) s += " WHERE " + cond;
  return maxMin(s, "MAYOR");
}

// While estricto_ is positive, read errors go straight to the caller instead of through the normal
// rule.
basic::ErrorRule DB_Dll::lecturaRule(basic::ErrorRule normal) const {
  return estricto_ > 0 ? basic::ErrorRule::Propagate() : normal;
}

// Retry maps to kReintentar and Ignore to kSeguir; any other answer, Abort included, maps to
// kAbortar.
int DB_Dll::operatorAnswer(const basic::BasicError& e) const {
  const int a = ui::MsgBox(e.Description, ui::vbAbortRetryIgnore | ui::vbCritical, "Aviso al Operador");
  return a == ui::vbRetry ? basic::kReintentar : a == ui::vbIgnore ? basic::kSeguir : basic::kAbortar;
}

namespace {
// An empty, null or non-numeric type gives -1, which falls to the default case; a numeric type is
// truncated to int.
int tipoOf(const Variant& t) {
  if (t.isEmpty() || t.isNull() || !t.isNumber()) return -1;
  return int(t.toDouble());
}
}  // namespace

// A Condicion replaces the type-based filter, and WHERE is added only when the text does not
// already hold " WHERE ". Type 8 compares trimmed, quoted text, type 7 inserts the value as it is,
// and types 3 to 5 normalise the number. A given Lrcs is reopened with its own cursor and lock and
// left open for the caller; otherwise a temporary recordset is closed. The result is true when at
// least one row came back.
bool DB_Dll::ExisteEnTabla(const QString& Tabla, const QString& ValorBuscado, const QString& Campo, ado::Recordset* Lrcs,
                           const Variant& TipoDato, const QString& Condicion) {
  QString s;
  if (!Condicion.isEmpty()) {
    s = "SELECT * FROM " + Tabla + (InStr(Condicion, " WHERE ") > 0 ? " " : " WHERE ") + Condicion;
  } else {
    switch (tipoOf(TipoDato)) {
      case 8: s = "SELECT * FROM " + Tabla + " WHERE LTRIM(RTRIM(" + Campo + ")) ='" + quoted(ValorBuscado.trimmed()) + "'"; break;
      case 7: s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = " + ValorBuscado.trimmed() + " "; break;
      case 3: case 4: case 5:
        s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = " + basic::NumberText(basic::Val(ValorBuscado)).trimmed();
        break;
      default: s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = " + ValorBuscado;
    }
  }
  s = SS_TSinonimos(s);
  bool result = false;
  // Each failing step asks the operator to retry, ignore or abort, unless strict mode lets the
  // error pass to the caller.
  const auto rule = lecturaRule(basic::ErrorRule::Handle("", [this](const basic::BasicError& e, const QString&) { return operatorAnswer(e); }));
  if (!Lrcs) {
    ado::Recordset rs;
    RunSteps(rule, {[&] { rs.Open(s, gCnn(), ado::adOpenForwardOnly, ado::adLockReadOnly, -1); },
                    [&] { result = !rs.BOF(); },
                    [&] { rs.Close(); }});
  } else {
    RunSteps(rule, {[&] { if (Lrcs->State() != ado::adStateClosed) Lrcs->Close(); },
                    [&] { Lrcs->Open(s, gCnn(), Lrcs->CursorType, Lrcs->LockType, -1); },
                    [&] { result = !Lrcs->BOF(); }});
  }
  return result;
}

Variant DB_Dll::DatosTabla(const QString& Tabla, const QString& ValorBuscado, const QString& CampoDevuelto,
                           const QString& Campo, const Variant& TipoDato, const QString& Condicion) {
  // The extra condition is joined with AND. Unlike ExisteEnTabla, type 7 is wrapped in '#'
  // delimiters. The query goes through AbrirRecordset, which rewrites synonyms and translates for
  // Oracle.
  const QString c = Condicion.trimmed().isEmpty() ? QString() : " AND " + Condicion;
  QString s;
  switch (tipoOf(TipoDato)) {
    case 8: s = "SELECT * FROM " + Tabla + " WHERE LTRIM(RTRIM(" + Campo + ")) ='" + quoted(ValorBuscado.trimmed()) + "' " + c; break;
    case 7: s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = #" + ValorBuscado.trimmed() + "# " + c; break;
    case 3: case 4: case 5:
      s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = " + basic::NumberText(basic::Val(ValorBuscado)).trimmed() + c;
      break;
    default: s = "SELECT * FROM " + Tabla + " WHERE " + Campo + " = " + ValorBuscado + c;
  }
  Variant result;
  ado::Recordset rs;
  const auto rule =
      lecturaRule(basic::ErrorRule::Handle("", [this](const basic::BasicError& e, const QString&) { return operatorAnswer(e); }));
  RunSteps(rule, {[&] { AbrirRecordset(s, rs, std::nullopt, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true); },
                  [&] {
                    // A recordset that stayed closed, for example after the operator chose to go
                    // on past an open error, gives empty text, and so does a query with no rows.
                    if (rs.State() == ado::adStateClosed || rs.EOF_()) result = Variant(QString());
                    else result = Variant(kordo2::utilities().NullToEmpty(rs.Fields(CampoDevuelto).Value()).toString());
                  },
                  [&] { CierraRecordset(rs); }});
  return result;
}

void DB_Dll::AddField(const QString& Tabla, const QString& Campo, const QString& Tipo, bool PermiteNulos,
                      const std::optional<Variant>& ValorDefault) {
  // The table is always qualified with dbo. A default adds a named constraint: table ART, column
  // PRECIO and default 0 give "CONSTRAINT DF_ART_PRECIO DEFAULT (0)".
  QString s = "ALTER TABLE dbo." + Tabla + " ADD " + Campo + " " + Tipo + (PermiteNulos ? " Null " : " Not Null ");
  if (ValorDefault)
    s += " CONSTRAINT DF_" + Tabla.trimmed() + "_" + Campo.trimmed() + " DEFAULT (" + ValorDefault->toString() + ")";
  RunSteps(kordo2::utilities().HandleErrorRule("errAddField"), {[&] { gCnn()->Execute(s, nullptr, -1); }});
}

bool DB_Dll::ExisteTablaDB(const QString& Tabla) {
  bool found = false;
  RunSteps(kordo2::utilities().HandleErrorRule("VerificaCampos"), {[&] {
             // The whole table list is scanned, comparing trimmed names with TextEq, and the scan
             // stops at the first match.
             auto rs = gCnn()->OpenSchema(ado::adSchemaTables);
             for (; !rs->EOF_(); rs->MoveNext())
               if (basic::TextEq(rs->Fields("TABLE_NAME").Value().toString().trimmed(), Tabla.trimmed())) { found = true; break; }
           }});
  return found;
}

bool DB_Dll::ExisteCampoDB(const QString& Tabla, const QString& Campo) {
  bool found = false;
  RunSteps(kordo2::utilities().HandleErrorRule("VerificaCampos"), {[&] {
             // The schema query is limited to the catalog gDbName and to the table Tabla.
             auto rs = gCnn()->OpenSchema(ado::adSchemaColumns, {Variant(gDbName), Variant(), Variant(Tabla), Variant()});
             for (; !rs->EOF_(); rs->MoveNext())
               if (basic::TextEq(rs->Fields("COLUMN_NAME").Value().toString().trimmed(), Campo.trimmed())) { found = true; break; }
           }});
  return found;
}

bool DB_Dll::VerCampoDB(const QString& Tabla, const QString& Campo, bool Agregar, const QString& Tipo, bool PermiteNulos,
                        const std::optional<Variant>& ValorDefault) {
  // The result is true in every case. The column is added only when the table exists, the column
  // is missing and Agregar is set; a missing table skips the column query.
  if (ExisteTablaDB(Tabla) && !ExisteCampoDB(Tabla, Campo) && Agregar) AddField(Tabla, Campo, Tipo, PermiteNulos, ValorDefault);
  return true;
}

// The connection says whether it speaks to Oracle; the connection string is not searched again.
QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
  // cnn_ is read directly so that no connection is created; with no connection the text is
  // translated as for a server that is not Oracle.
  return oracle::Translate(Valor, cnn_ && cnn_->isOracle());
}
QString DB_Dll::SS_TSinonimos(const QString& Valor) const { return oracle::Synonyms(Valor); }

// The major version is the part before the first dot: "10.50.1600.1" gives a warning, while
// "15.0.2000.5" or text that cannot be read gives an empty string.
QString AvisoVersionServidor(const QString& productVersion) {
  bool ok = false;
  const int mayor = productVersion.section('.', 0, 0).trimmed().toInt(&ok);
  if (!ok || mayor >= 11) return {};
  return "El servidor SQL Server es de la versión " + productVersion.trimmed() +
         ", anterior a SQL Server 2012 (versión 11), la mínima con la que esta herramienta puede grabar las compulsas." +
         "\rPida que la base se lleve a un servidor SQL Server 2012 o posterior.";
}

// "11.2.0.4.0" and "12.0" give a warning; "12.1.0.2.0", a bare "12" and text that cannot be read
// give an empty string.
QString AvisoVersionOracle(const QString& version) {
  bool ok = false, okMenor = false;
  const int mayor = version.section('.', 0, 0).trimmed().toInt(&ok);
  const int menor = version.section('.', 1, 1).trimmed().toInt(&okMenor);
  if (!ok || mayor > 12 || (mayor == 12 && (!okMenor || menor >= 1))) return {};
  return "El servidor Oracle es de la versión " + version.trimmed() +
         ", anterior a Oracle 12c (versión 12.1), la mínima con la que esta herramienta puede leer las compulsas." +
         "\rPida que la base se lleve a un servidor Oracle 12c o posterior.";
}
