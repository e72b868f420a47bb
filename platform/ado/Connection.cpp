/*
 * Implements the ADO Connection over a Transport. ParseConnectionString decides the server kind,
 * and Open builds the matching transport: the embedded one directly, and ODBC servers on a worker
 * thread while a registered wait callback is told the elapsed time. Open then wraps the transport
 * in the latency layer. Every statement passes through run, which notifies the observer and the
 * process-wide tap, makes text literals national for T-SQL servers, appends to the trace file when
 * one is set, and turns TransportError into this connection's Errors plus a raised BasicError.
 * Execute and OpenSchema build recordsets from those results, so the connection must be owned by a
 * shared_ptr.
 */
#include "Ado.h"
#include "Registry.h"
#include "Text.h"
#include "Transport.h"
#include "Latencia.h"
#include "SqlTokens.h"
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <chrono>
#include <future>

namespace ado {

Connection::Connection() = default;
Connection::~Connection() = default;

// A case-insensitive substring test, so a provider such as "OraOLEDB.Oracle" matches.
bool IsOracleProvider(const QString& provider) { return provider.contains("ORACLE", Qt::CaseInsensitive); }

// Splits on ';' and matches keys without regard to case; a later duplicate key overwrites an
// earlier one, and a pair without '=' is dropped. Example: "Provider=SQLOLEDB; Server = sqlite
// ;Database=Ventas" gives provider SQLOLEDB, server "sqlite", database Ventas and kind Embedded.
ConnectionInfo ParseConnectionString(const QString& cs) {
  ConnectionInfo info;
  info.raw = cs;
  QStringList odbcPairs;
  bool odbcDirect = false;
  for (const QString& pair : cs.split(';')) {
    const int eq = int(pair.indexOf('='));
    if (eq < 0) continue;
    // Only the first '=' separates key and value: a password may hold '='.
    const QString key = pair.left(eq).trimmed();
    const QString value = pair.mid(eq + 1).trimmed();
    auto is = [&](const char* k) { return key.compare(QLatin1String(k), Qt::CaseInsensitive) == 0; };
    if (is("Provider")) info.provider = value;
    else if (is("Server") || is("Data Source")) info.server = value;
    else if (is("Database") || is("Initial Catalog")) info.database = value;
    else if (is("UId") || is("User Id") || is("User")) info.user = value;
    else if (is("Pwd") || is("Password")) info.password = value;
    else if (is("Driver")) { info.driver = value; odbcDirect = true; }
    else if (is("DSN")) odbcDirect = true;
    // Every pair except Provider is kept, trimmed, for the ODBC pass-through string, including
    // keys not recognized above.
    if (!is("Provider")) odbcPairs << key + "=" + value;
  }
  // The one place that decides what the connection speaks to.
  if (IsOracleProvider(info.provider)) {
    info.kind = ServerKind::Oracle;
    // Oracle's Data Source is the service, not a server.
    info.database = info.server;
    info.server.clear();
  } else if (odbcDirect) {
    info.kind = ServerKind::OdbcPassThrough;
    // The pass-through string is rebuilt from the trimmed pairs with a trailing ';', so
    // "DSN=ventas; UID=u" becomes "DSN=ventas;UID=u;".
    info.raw = odbcPairs.join(';') + ';';
  } else if (info.server.compare("sqlite", Qt::CaseInsensitive) == 0) {
    info.kind = ServerKind::Embedded;
  }
  return info;
}

namespace {
// A function-local static, so the settings exist on first use whatever the static initialization
// order; SetSettings replaces the whole copy.
Settings& settingsStore() {
  static Settings s;
  return s;
}
}  // namespace
void SetSettings(const Settings& s) { settingsStore() = s; }
const Settings& CurrentSettings() { return settingsStore(); }

namespace {
// A function-local static for the same reason; SetEsperaConexion replaces it.
EsperaConexion& espera() {
  static EsperaConexion e;
  return e;
}

// A server that never answers holds the driver for the whole timeout: the attempt runs aside so
// that whoever waits can say so.
std::unique_ptr<Transport> conectarServidor(const ConnectionInfo& info) {
  // With no callback registered, the connect runs on the calling thread.
  if (!espera()) return OpenOdbc(info);
  // The lambda captures info by copy, so the worker does not depend on the caller's object.
  auto intento = std::async(std::launch::async, [info] { return OpenOdbc(info); });
  QElapsedTimer t;
  t.start();
  // The name given to the callback is the server, or for Oracle (whose Data Source was moved into
  // database) the service.
  const QString servidor = info.server.isEmpty() ? info.database : info.server;
  // Fin's destructor sends the final -1 call however this function exits, including when get()
  // rethrows the worker's TransportError. It holds servidor by reference; servidor is declared
  // first and so outlives it.
  struct Fin {
    const QString& s; long to;
    ~Fin() { if (espera()) espera()(-1, s, to); }
  } fin{servidor, info.timeout};
  // Polls every 100 ms, passing the elapsed milliseconds, the server name and the timeout; after
  // about 300 ms the callback has been called three times with growing values.
  while (intento.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
    espera()(int(t.elapsed()), servidor, info.timeout);
  // get() returns the transport or rethrows what OpenOdbc threw.
  return intento.get();
}
}  // namespace

void SetEsperaConexion(EsperaConexion e) { espera() = std::move(e); }

// The options argument is ignored. An empty connection string reuses the stored one, and userId
// and password override the parsed values only when given.
void Connection::Open(const QString& cs, const QString& userId, const QString& password, long) {
  if (!cs.isEmpty()) connectionString_ = cs;
  errors_.Clear();
  ConnectionInfo info = ParseConnectionString(connectionString_);
  if (!userId.isEmpty()) info.user = userId;
  if (!password.isEmpty()) info.password = password;
  // A ConnectionTimeout of 0 or less falls back to CommandTimeout; with the defaults the value is
  // 15.
  info.timeout = ConnectionTimeout > 0 ? ConnectionTimeout : CommandTimeout;
  // Cleared before connecting, so a failed Open leaves the kind None and State closed.
  kind_ = ServerKind::None;
  try {
    // Only the Embedded kind goes to SQLite; every other kind, whether Oracle, pass-through or the
    // default, goes through ODBC.
    transport_ = info.kind == ServerKind::Embedded ? OpenSqlite(info) : conectarServidor(info);
  } catch (const TransportError& e) {
    transport_.reset();
    // fail throws, so nothing below runs after a connect error.
    fail(e.errors);
  }
  if (transport_) kind_ = info.kind;
  // ConLatencia returns the transport unchanged when the configured latency is negative; otherwise
  // it wraps it so every round trip is counted and delayed.
  transport_ = ConLatencia(std::move(transport_), CurrentSettings().latenciaMs, CurrentSettings().kbps);
  // The embedded transport is told to read plain literals as national itself, so run leaves the
  // text unchanged for it.
  if (transport_ && kind_ == ServerKind::Embedded) transport_->setNationalLiterals(true);
  // A connection string without a database keeps the previously set default.
  if (!info.database.isEmpty()) defaultDatabase_ = info.database;
  // Support staff may switch on a statement trace; the session says where.
  traceFile_ = CurrentSettings().traceFile;
}

// Skips parsing, latency and trace setup: the kind comes from the supplied transport, and the
// trace file stays as it was.
void Connection::OpenWith(std::unique_ptr<Transport> transport, const QString& cs) {
  transport_ = std::move(transport);
  connectionString_ = cs;
  kind_ = transport_ ? transport_->kind() : ServerKind::None;
  errors_.Clear();
}

bool Connection::ReadOnly() const { return transport_ && transport_->readOnly(); }

void Connection::Close() {
  transport_.reset();
  kind_ = ServerKind::None;
}
// Open means a transport is held; Close and a failed Open both leave it closed.
int Connection::State() const { return transport_ ? adStateOpen : adStateClosed; }

template <class Work>
void Connection::onTransport(Work work) {
  try {
    work();
  } catch (const TransportError& e) {
    fail(e.errors);
  }
}

Transport& Connection::requireOpen() {
  // Throws ADO error 3704 and records it in Errors.
  if (!transport_) fail({{kErrClosed, "No se permite la operación si el objeto está cerrado.", "", 0, "ADODB.Connection"}});
  return *transport_;
}

void Connection::setDefaultDatabase(const QString& db) {
  // Throws on a closed connection before storing anything; once open, the name is stored even if
  // the transport then rejects it.
  Transport& t = requireOpen();
  defaultDatabase_ = db;
  onTransport([&] { t.setDefaultDatabase(db); });
}

// Errors is replaced by the full list, and the first entry decides the raised number, description
// and source; an empty list raises the generic 0x80004005 error.
void Connection::fail(const std::vector<Error>& errs) {
  errors_.Clear();
  for (const Error& e : errs) errors_.Add(e);
  const Error first = errs.empty() ? Error{kErrGeneric, "Error no especificado", {}, 0, {}} : errs.front();
  throw basic::BasicError(first.Number, first.Description, first.Source);
}

// Appends one entry per statement and does nothing when no trace file is set or it cannot be
// opened. An entry is a millisecond timestamp, then "[12 ms] [filas 3]", an optional "[ERROR ...]"
// with the first description, then the statement and a blank line.
void Connection::trace(const QString& sql, qint64 ms, long affected, const QString& error) {
  if (traceFile_.isEmpty()) return;
  QFile f(traceFile_);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  QString line = QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss.zzz") +
                 QString(" [%1 ms] [filas %2]").arg(ms).arg(affected);
  if (!error.isEmpty()) line += " [ERROR " + error + "]";
  line += "\n" + sql + "\n\n";
  f.write(line.toUtf8());
}

namespace {
// One tap for the whole process, shared by every connection and replaced by setTap.
std::function<void(const QString&, ServerKind)>& tap() {
  static std::function<void(const QString&, ServerKind)> t;
  return t;
}
}  // namespace
void Connection::setTap(std::function<void(const QString&, ServerKind)> t) { tap() = std::move(t); }

// The observer runs before requireOpen, so it sees the caller's text even when the connection
// turns out to be closed.
ExecResult Connection::run(const QString& written, const QList<basic::Variant>& params) {
  if (observer_) observer_(written);
  requireOpen();
  // Text literals go national to the servers that speak T-SQL: their text columns are NVARCHAR.
  // The embedded transport reads them so itself: the trace and the tap still see the national text.
  const bool national = kind_ == ServerKind::SqlServer || kind_ == ServerKind::Embedded;
  // For SQL Server the transport gets sql::National(written). For an embedded transport that reads
  // literals as national itself, it gets written unchanged, while sent holds the national form so
  // the trace and tap match the SQL Server text. Other kinds send written as is.
  const bool itself = national && transport_->nationalLiterals();
  const QString sql = national && !itself ? sql::National(written) : written;
  // The extra rewrite is done only when a tap or trace will see it.
  const bool seen = tap() || !traceFile_.isEmpty();
  const QString shown = itself && seen ? sql::National(written) : QString();
  const QString& sent = itself && seen ? shown : sql;
  // The tap gets the statement before it runs, so it also sees statements that then fail.
  if (tap()) tap()(sent, kind_);
  // Each statement's diagnostics replace the previous ones, so callers that look at Errors after
  // a statement see that statement's errors only.
  errors_.Clear();
  QElapsedTimer t;
  t.start();
  try {
    // The current CommandTimeout is pushed to the transport on every statement, so a change
    // between statements takes effect on the next one.
    transport_->commandTimeout = CommandTimeout;
    ExecResult r = transport_->execute(sql, params);
    trace(sent, t.elapsed(), r.affected, {});
    return r;
  } catch (const TransportError& e) {
    // A failed statement is traced with -1 rows and the first error's description before fail
    // raises it.
    trace(sent, t.elapsed(), -1, e.errors.empty() ? QString() : e.errors.front().Description);
    fail(e.errors);
  }
}

RecordsetPtr Connection::Execute(const QString& commandText, long* recordsAffected, long) {
  ExecResult r = run(commandText);
  // A count that was not reported (-1) reaches the caller as 0.
  if (recordsAffected) *recordsAffected = r.affected < 0 ? 0 : r.affected;
  if (!r.hasRows) return std::make_shared<Recordset>();  // closed, as ADO returns for action statements
  // shared_from_this requires this connection to be owned by a shared_ptr; otherwise it throws
  // std::bad_weak_ptr.
  return Recordset::FromResult(commandText, shared_from_this(), std::move(r.rows));
}

void Connection::BeginTrans() {
  Transport& t = requireOpen();
  onTransport([&] { t.begin(); });
}
void Connection::CommitTrans() {
  Transport& t = requireOpen();
  onTransport([&] { t.commit(); });
}
void Connection::RollbackTrans() {
  Transport& t = requireOpen();
  onTransport([&] { t.rollback(); });
}

// Restrictions follow ADO order. Index 2 is the table name; index 3 is the table type for tables
// and the column name for columns; indexes 0 and 1 are ignored. An empty or null restriction means
// no filter.
RecordsetPtr Connection::OpenSchema(int schema, const QList<basic::Variant>& r) {
  requireOpen();
  auto restriction = [&](int i) { return i < r.size() && !r[i].isEmpty() && !r[i].isNull() ? r[i].toString() : QString(); };
  ResultSet out;
  try {
    if (schema == adSchemaTables) {
      ResultSet t = transport_->tables();  // TABLE_NAME, TABLE_TYPE
      out.columns = {{"TABLE_CATALOG", adVarWChar, 128, {}}, {"TABLE_SCHEMA", adVarWChar, 128, {}},
                     {"TABLE_NAME", adVarWChar, 128, {}}, {"TABLE_TYPE", adVarWChar, 32, {}}};
      for (auto& row : t.rows) {
        // Names and types are compared with basic::TextEq. TABLE_CATALOG is the default database,
        // and TABLE_SCHEMA is always "dbo".
        if (!restriction(2).isEmpty() && !basic::TextEq(row[0].toString(), restriction(2))) continue;
        if (!restriction(3).isEmpty() && !basic::TextEq(row[1].toString(), restriction(3))) continue;
        out.rows.push_back({basic::Variant(defaultDatabase_), basic::Variant("dbo"), row[0], row[1]});
      }
    } else if (schema == adSchemaColumns) {
      out.columns = {{"TABLE_CATALOG", adVarWChar, 128, {}}, {"TABLE_SCHEMA", adVarWChar, 128, {}},
                     {"TABLE_NAME", adVarWChar, 128, {}}, {"COLUMN_NAME", adVarWChar, 128, {}},
                     {"ORDINAL_POSITION", adInteger, 4, {}}, {"DATA_TYPE", adInteger, 4, {}}};
      QStringList tables;
      // With a table restriction, only that table is asked for, without checking that it is
      // listed; otherwise every table the transport lists is queried, one columns call each.
      if (!restriction(2).isEmpty()) tables << restriction(2);
      else for (auto& row : transport_->tables().rows) tables << row[0].toString();
      for (const QString& tbl : tables) {
        ResultSet c = transport_->columns(tbl);  // COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE
        for (auto& row : c.rows) {
          if (!restriction(3).isEmpty() && !basic::TextEq(row[0].toString(), restriction(3))) continue;
          out.rows.push_back({basic::Variant(defaultDatabase_), basic::Variant("dbo"), basic::Variant(tbl), row[0], row[1], row[2]});
        }
      }
    } else {
      // Any other schema number raises a generic error with state HYC00; BasicError is not a
      // TransportError, so the catch below lets it through.
      fail({{kErrGeneric, QString("Esquema %1 no admitido.").arg(schema), "HYC00", 0, {}}});
    }
  } catch (const TransportError& e) {
    fail(e.errors);
  }
  // The source text reads "schema 20" or "schema 4".
  return Recordset::FromResult(QString("schema %1").arg(schema), shared_from_this(), std::move(out));
}

}  // namespace ado
