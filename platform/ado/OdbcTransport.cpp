// Real servers through unixODBC: SQL Server (FreeTDS or a vendor driver), Oracle, and the SQLite
// ODBC driver for our own tests.
#include "Registry.h"
#include "Text.h"
#include "Transport.h"
#include <QDateTime>
#include <sql.h>
#include <sqlext.h>

namespace ado {

namespace {

// Owns one ODBC handle.
class Handle {
public:
  // A failed allocation leaves the handle null instead of throwing.
  Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &h_))) h_ = SQL_NULL_HANDLE;
  }
  ~Handle() {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, h_);
  }
  // Not copyable: a copy would free the same ODBC handle twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SQLHANDLE get() const { return h_; }
  SQLSMALLINT type() const { return type_; }

private:
  SQLSMALLINT type_;
  SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// The length is in UTF-16 units; the cast reads SQLWCHAR as 16-bit characters, as toW also writes
// them.
QString fromW(const SQLWCHAR* w, SQLLEN chars) {
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(w), chars);
}
// The terminator is not counted in the size; c_str() of the result still supplies one.
std::u16string toW(const QString& s) { return std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size())); }

// Every diagnostic record of the handle, each as one ADO error.
std::vector<Error> diagnostics(SQLSMALLINT type, SQLHANDLE h, const QString& source) {
  std::vector<Error> out;
  // Records are numbered from 1; the loop stops at the first one that is missing or cannot be
  // read.
  for (SQLSMALLINT i = 1;; ++i) {
    SQLWCHAR state[6] = {0};
    SQLWCHAR msg[2048] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, h, i, state, &native, msg, SQLSMALLINT(sizeof msg / sizeof msg[0]), &len);
    if (rc == SQL_NO_DATA || !SQL_SUCCEEDED(rc)) break;
    // SQLSTATE is five characters, so exactly five are taken from the zero-filled buffer.
    QString st = fromW(state, 5);
    // The ADO number comes from the state through ErrorNumberForState; a message longer than the
    // buffer is cut to 2047 characters.
    out.push_back({ErrorNumberForState(st), fromW(msg, std::min<SQLSMALLINT>(len, 2047)), st, long(native), source});
  }
  return out;
}

// Maps ODBC SQL types to the ADO types that later choose how readValue reads each column. Any type
// not listed is reported as adVarWChar and read as text, and dates and time stamps all become
// adDBTimeStamp.
int adoType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_INTEGER: return adInteger;
    case SQL_SMALLINT: return adSmallInt;
    case SQL_TINYINT: return adUnsignedTinyInt;
    case SQL_BIGINT: return adBigInt;
    case SQL_BIT: return adBoolean;
    case SQL_REAL: return adSingle;
    case SQL_FLOAT: case SQL_DOUBLE: return adDouble;
    case SQL_DECIMAL: case SQL_NUMERIC: return adNumeric;
    case SQL_TYPE_DATE: case SQL_TYPE_TIMESTAMP: case SQL_DATETIME: case SQL_TIMESTAMP: return adDBTimeStamp;
    case SQL_CHAR: return adChar;
    case SQL_VARCHAR: return adVarChar;
    case SQL_LONGVARCHAR: return adLongVarChar;
    case SQL_WCHAR: return adWChar;
    case SQL_WVARCHAR: return adVarWChar;
    case SQL_WLONGVARCHAR: return adLongVarWChar;
    case SQL_BINARY: case SQL_VARBINARY: return adVarBinary;
    case SQL_LONGVARBINARY: return adLongVarBinary;
    default: return adVarWChar;
  }
}

// One ODBC connection per instance: the constructor connects or throws TransportError, each
// execute uses its own statement handle, and begin, commit and rollback switch autocommit.
class OdbcTransport : public Transport {
public:
  explicit OdbcTransport(const ConnectionInfo& info)
      : env_(SQL_HANDLE_ENV, SQL_NULL_HANDLE), kind_(info.kind), source_("Microsoft OLE DB Provider for ODBC Drivers") {
    // ODBC 3 behaviour is set on the environment before a connection handle is allocated from it.
    SQLSetEnvAttr(env_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    dbc_ = std::make_unique<Handle>(SQL_HANDLE_DBC, env_.get());
    // The same value, at least 1, serves as both login and connection timeout, so a timeout of 0
    // becomes 1 instead of meaning no limit.
    const SQLULEN timeout = SQLULEN(std::max(1L, info.timeout));
    SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(timeout), 0);
    const std::u16string cs = toW(odbcString(info));
    SQLWCHAR out[1024];
    SQLSMALLINT outLen = 0;
    // With SQL_DRIVER_NOPROMPT the driver never shows a dialog and fails instead when the string
    // is incomplete; the completed string it writes to out is not used.
    SQLRETURN rc = SQLDriverConnectW(dbc_->get(), nullptr, (SQLWCHAR*)cs.c_str(), SQLSMALLINT(cs.size()), out,
                                     SQLSMALLINT(sizeof out / sizeof out[0]), &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
      auto errs = diagnostics(SQL_HANDLE_DBC, dbc_->get(), source_);
      // When the driver fails without diagnostics, a generic 08001 error is supplied so the caller
      // still gets an error to show.
      if (errs.empty()) errs.push_back({kErrGeneric, "No se pudo conectar con el origen de datos.", "08001", 0, source_});
      throw TransportError{errs};
    }
    // The destructor disconnects only when this point was reached.
    connected_ = true;
  }
  ~OdbcTransport() override {
    if (connected_) {
      // An open transaction is rolled back before disconnecting.
      if (inTran_) SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), SQL_ROLLBACK);
      SQLDisconnect(dbc_->get());
    }
  }

  ServerKind kind() const override { return kind_; }

  // Builds the driver string: pass-through uses the user's pairs as they came, Oracle names its
  // service in DBQ, and SQL Server splits host and port and uses the configured driver.
  static QString odbcString(const ConnectionInfo& info) {
    if (info.kind == ServerKind::OdbcPassThrough) return info.raw;
    // The password goes to the driver only, never to a log or message.
    if (info.kind == ServerKind::Oracle) {
      const QString drv = CurrentSettings().driverOracle;
      return "DRIVER={" + drv + "};DBQ=" + info.database + ";UID=" + info.user + ";PWD=" + info.password + ";";
    }
    const QString drv = CurrentSettings().driverSqlServer;
    QString host = info.server, port;
    // "tcp/SRV01:1433", "SRV01,1433", "SRV01:1433"
    if (host.contains('/')) host = host.section('/', 1);
    if (host.contains(',')) { port = host.section(',', 1); host = host.section(',', 0, 0); }
    else if (host.contains(':')) { port = host.section(':', 1); host = host.section(':', 0, 0); }
    QString s = "DRIVER={" + drv + "};SERVER=" + host + ";";
    if (!port.isEmpty()) s += "PORT=" + port + ";";
    // FreeTDS receives a protocol version and the UTF-8 client character set; other drivers get
    // neither.
    if (drv.contains("FreeTDS", Qt::CaseInsensitive)) s += "TDS_Version=7.4;ClientCharset=UTF-8;";
    s += "DATABASE=" + info.database + ";UID=" + info.user + ";PWD=" + info.password + ";";
    return s;
  }

  ExecResult execute(const QString& sql, const QList<basic::Variant>& params) override {
    // A fresh statement handle per call, freed on return, so no cursor state carries over between
    // statements.
    Handle st(SQL_HANDLE_STMT, dbc_->get());
    // A statement gets the command timeout; the connection timeout is for connecting only.
    const SQLULEN espera = SQLULEN(std::max(0L, commandTimeout));
    // What the driver accepted (some drivers take it and report 0 when asked back).
    lastQueryTimeout = SQL_SUCCEEDED(SQLSetStmtAttrW(st.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(espera), 0))
                           ? long(espera)
                           : -1;
    // These buffers are bound by address and must stay alive and in place until SQLExecDirectW
    // runs. inds and nums are sized up front, and texts is reserved so push_back never reallocates
    // and moves the strings whose c_str() pointers were already bound.
    std::vector<std::u16string> texts;
    std::vector<SQLLEN> inds(size_t(params.size()));
    std::vector<double> nums(size_t(params.size()));
    texts.reserve(size_t(params.size()));
    for (int i = 0; i < params.size(); ++i) {
      const auto& v = params[i];
      SQLLEN& ind = inds[size_t(i)];
      if (v.isNull() || v.isEmpty()) {
        // Null and Empty go as a NULL wide-text parameter of size 1.
        ind = SQL_NULL_DATA;
        SQLBindParameter(st.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0, nullptr, 0, &ind);
      } else if (v.isNumber()) {
        // Every number goes as a double with 15 digits of precision.
        nums[size_t(i)] = v.toDouble();
        ind = 0;
        SQLBindParameter(st.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0, &nums[size_t(i)], 0, &ind);
      } else {
        // Dates are sent as "yyyy-MM-dd hh:mm:ss" text, without milliseconds; any other value is
        // sent as its text.
        QString s = v.type() == basic::Variant::Type::Date ? v.toDate().toString("yyyy-MM-dd hh:mm:ss") : v.toString();
        texts.push_back(toW(s));
        // The indicator is the length in bytes, two per UTF-16 unit. The column size is the count
        // of units, at least 1, so an empty string still has a nonzero size.
        ind = SQLLEN(texts.back().size() * 2);
        SQLBindParameter(st.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                         SQLULEN(std::max<size_t>(1, texts.back().size())), 0, (SQLPOINTER)texts.back().c_str(), ind, &ind);
      }
    }
    const std::u16string w = toW(sql);
    ExecResult r;
    std::vector<Error> errs;
    SQLRETURN rc = SQLExecDirectW(st.get(), (SQLWCHAR*)w.c_str(), SQLINTEGER(w.size()));
    // Drain every result of the batch so that its errors and counts are all seen.
    for (;;) {
      // An error in one result is collected, but the loop goes on, so later results of the batch
      // still run and report.
      if (rc == SQL_ERROR) {
        auto d = diagnostics(SQL_HANDLE_STMT, st.get(), source_);
        errs.insert(errs.end(), d.begin(), d.end());
      } else if (rc != SQL_NO_DATA && SQL_SUCCEEDED(rc)) {
        SQLSMALLINT ncol = 0;
        SQLNumResultCols(st.get(), &ncol);
        if (ncol > 0) {
          // Only the first result with columns is read; the rows of any later ones are dropped by
          // SQLMoreResults.
          if (!r.hasRows) { r.hasRows = true; readRows(st.get(), ncol, r.rows); }
        } else {
          SQLLEN n = -1;
          SQLRowCount(st.get(), &n);
          // Counts from action results add up, so counts of 2 and 3 give 5; when no count is
          // reported, affected stays -1.
          if (n >= 0) r.affected = (r.affected < 0 ? 0 : r.affected) + long(n);
        }
      }
      rc = SQLMoreResults(st.get());
      if (rc == SQL_NO_DATA) break;
      // An error without diagnostics ends the loop, since there is nothing to collect from it;
      // with diagnostics the loop goes round and records them at the top.
      if (rc == SQL_ERROR && diagnostics(SQL_HANDLE_STMT, st.get(), source_).empty()) break;
    }
    // Any error fails the whole batch, and the rows and counts gathered are discarded.
    if (!errs.empty()) throw TransportError{errs};
    return r;
  }

  void readRows(SQLHSTMT st, SQLSMALLINT ncol, ResultSet& rs) {
    for (SQLSMALLINT i = 1; i <= ncol; ++i) {
      SQLWCHAR name[256];
      SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      // Names are read into 256 wide characters; the defined size is the column size the driver
      // reports.
      SQLDescribeColW(st, i, name, 256, &nameLen, &type, &size, &digits, &nullable);
      rs.columns.push_back({fromW(name, nameLen), adoType(type), long(size), {}});
    }
    for (;;) {
      const SQLRETURN rc = SQLFetch(st);
      if (rc == SQL_NO_DATA) break;
      // A driver that streams rows may fail at any of them: a short result is never taken as whole.
      if (!SQL_SUCCEEDED(rc)) failRead(st, "Error al leer las filas del resultado.");
      std::vector<basic::Variant> row;
      // Each value is read by its column's ADO type, so adoType's mapping decides its Variant
      // type.
      for (SQLSMALLINT i = 1; i <= ncol; ++i) row.push_back(readValue(st, i, rs.columns[size_t(i - 1)].Type));
      rs.rows.push_back(std::move(row));
    }
  }

  [[noreturn]] void failRead(SQLHSTMT st, const QString& sinDiagnostico) {
    auto errs = diagnostics(SQL_HANDLE_STMT, st, source_);
    if (errs.empty()) errs.push_back({kErrCommand, sinDiagnostico, "HY000", 0, source_});
    throw TransportError{errs};
  }

  basic::Variant readValue(SQLHSTMT st, SQLUSMALLINT i, int type) {
    SQLLEN ind = 0;
    auto got = [&](SQLRETURN rc) {
      if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) failRead(st, "Error al leer un valor del resultado.");
    };
    switch (type) {
      // All integer kinds and bit are read as 64-bit integers; bit becomes true for any nonzero
      // value.
      case adInteger: case adSmallInt: case adUnsignedTinyInt: case adBigInt: case adBoolean: {
        SQLBIGINT v = 0;
        got(SQLGetData(st, i, SQL_C_SBIGINT, &v, 0, &ind));
        if (ind == SQL_NULL_DATA) return basic::Variant::Null();
        return type == adBoolean ? basic::Variant(v != 0) : basic::Variant(qint64(v));
      }
      // Decimal and numeric also come back as double, so they keep only double precision.
      case adSingle: case adDouble: case adNumeric: {
        double v = 0;
        got(SQLGetData(st, i, SQL_C_DOUBLE, &v, 0, &ind));
        if (ind == SQL_NULL_DATA) return basic::Variant::Null();
        return basic::Variant(v);
      }
      case adDBTimeStamp: {
        SQL_TIMESTAMP_STRUCT ts{};
        got(SQLGetData(st, i, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind));
        if (ind == SQL_NULL_DATA) return basic::Variant::Null();
        // Built from the year to second fields, to whole seconds; the fraction field is not read.
        return basic::Variant(QDateTime(QDate(ts.year, ts.month, ts.day), QTime(ts.hour, ts.minute, ts.second)));
      }
      default: break;
    }
    // Text, read in pieces so that long values come whole.
    QString out;
    SQLWCHAR buf[2048];
    for (;;) {
      // The buffer is 4096 bytes, and a value that does not fit fills it less a two-byte
      // terminator. A 3000-character text first reads 4094 bytes (2047 characters) with
      // SQL_SUCCESS_WITH_INFO, then the remaining 1906 bytes (953 characters) with SQL_SUCCESS,
      // which ends the loop.
      SQLRETURN rc = SQLGetData(st, i, SQL_C_WCHAR, buf, sizeof buf, &ind);
      // SQL_NO_DATA means the whole value has already been read.
      if (rc == SQL_NO_DATA) break;
      got(rc);
      if (ind == SQL_NULL_DATA) return basic::Variant::Null();
      // An unknown total (SQL_NO_TOTAL) is treated as a full buffer.
      SQLLEN got = (ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf)) ? SQLLEN(sizeof buf) - 2 : ind;
      out += fromW(buf, got / 2);
      if (rc == SQL_SUCCESS) break;
    }
    return basic::Variant(out);
  }

  void begin() override {
    // Switching autocommit off starts the transaction; inTran_ is set only if the driver accepted
    // the switch.
    check(SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0));
    inTran_ = true;
  }
  void commit() override { endTran(SQL_COMMIT); }
  void rollback() override { endTran(SQL_ROLLBACK); }

  // With every argument null, SQLTables lists all objects. The five standard result columns are
  // read, and only rows whose type contains TABLE or VIEW are kept, so "SYSTEM TABLE" becomes
  // TABLE. Each output row holds the name and the type, and the result's column list stays empty.
  ResultSet tables() override {
    Handle st(SQL_HANDLE_STMT, dbc_->get());
    check(SQLTablesW(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0), &st);
    ResultSet raw;
    readRows(st.get(), 5, raw);
    ResultSet out;
    for (auto& row : raw.rows) {
      const QString type = row[3].isNull() ? QString() : row[3].toString();
      if (!type.contains("TABLE", Qt::CaseInsensitive) && !type.contains("VIEW", Qt::CaseInsensitive)) continue;
      out.rows.push_back({row[2], basic::Variant(type.contains("VIEW", Qt::CaseInsensitive) ? QString("VIEW") : QString("TABLE"))});
    }
    return out;
  }

  // Column 3 of the SQLColumns result is the column name and column 4 its SQL type. Ordinal
  // positions are counted from 1 in the order returned, and the type is turned into an ADO type
  // number.
  ResultSet columns(const QString& table) override {
    Handle st(SQL_HANDLE_STMT, dbc_->get());
    const std::u16string t = toW(table);
    check(SQLColumnsW(st.get(), nullptr, 0, nullptr, 0, (SQLWCHAR*)t.c_str(), SQLSMALLINT(t.size()), nullptr, 0), &st);
    ResultSet raw;
    SQLSMALLINT ncol = 0;
    SQLNumResultCols(st.get(), &ncol);
    readRows(st.get(), ncol, raw);
    ResultSet out;
    long pos = 0;
    for (auto& row : raw.rows)
      out.rows.push_back({row[3], basic::Variant(qint64(++pos)), basic::Variant(qint64(adoType(SQLSMALLINT(row[4].toDouble()))))});
    return out;
  }

  void setDefaultDatabase(const QString& db) override {
    // Empty names are ignored, and only SQL Server and pass-through connections switch catalog;
    // for other kinds this does nothing.
    if (db.isEmpty() || (kind_ != ServerKind::SqlServer && kind_ != ServerKind::OdbcPassThrough)) return;
    const std::u16string w = toW(db);
    // The length argument is in bytes, two per UTF-16 unit.
    const SQLRETURN rc = SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_CURRENT_CATALOG, (SQLPOINTER)w.c_str(), SQLINTEGER(w.size() * 2));
    // Behind a DSN or driver of the user's choice the server may have no catalogs (SQLite's driver).
    if (kind_ == ServerKind::SqlServer) check(rc);
  }

private:
  void endTran(SQLSMALLINT kind) {
    // Without begin there is nothing to end: the error has state 25000, with native 3902 for
    // commit and 3903 for rollback.
    if (!inTran_)
      throw TransportError{{{kErrCommand, "No hay una transacción activa.", "25000", kind == SQL_COMMIT ? 3902 : 3903, source_}}};
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, dbc_->get(), kind);
    // Autocommit is restored and inTran_ cleared before the result is checked, so a failed commit
    // or rollback still leaves the connection in autocommit mode.
    SQLSetConnectAttrW(dbc_->get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    inTran_ = false;
    check(rc);
  }
  void check(SQLRETURN rc, const Handle* st = nullptr) {
    if (SQL_SUCCEEDED(rc)) return;
    // Uses the statement's diagnostics when a statement handle is given, and the connection's
    // otherwise.
    auto errs = st ? diagnostics(SQL_HANDLE_STMT, st->get(), source_) : diagnostics(SQL_HANDLE_DBC, dbc_->get(), source_);
    if (errs.empty()) errs.push_back({kErrGeneric, "Error de ODBC sin diagnóstico.", "HY000", 0, source_});
    throw TransportError{errs};
  }

  // Members are destroyed in reverse order, so dbc_ is freed before env_, from which it was
  // allocated.
  Handle env_;
  std::unique_ptr<Handle> dbc_;
  ServerKind kind_;
  QString source_;
  bool connected_ = false;
  bool inTran_ = false;
};

}  // namespace

namespace {
// MotivoGeneral recognizes these three messages by their exact text, so they must be returned from
// these constants.
const QString kSinLlegar = "No se pudo llegar al servidor: revise su nombre, el puerto y la red.";
const QString kSinConexion = "No se pudo establecer la conexión con el servidor.";
const QString kInformado = "Error informado por el servidor o su controlador.";
}  // namespace

// Checks run in order and the first match wins. "Login timeout expired" with state HYT00 does not
// contain "Login failed", so it falls through to the timeout message. "Unable to connect" with
// state 08001 gives kSinLlegar before the fallback for the 08 class.
QString MotivoEnEspanol(const Error& e) {
  const QString& d = e.Description;
  const QString& st = e.SQLState;
  auto has = [&](const char* t) { return d.contains(QLatin1String(t), Qt::CaseInsensitive); };
  if (has("Unknown host") || has("host not found") || has("Name or service not known") || has("could not translate host"))
    return "No se conoce el nombre del servidor: revise cómo está escrito o el DNS de la red.";
  if (has("Connection refused") || has("actively refused"))
    return "El servidor rechazó la conexión: el puerto está cerrado o el servicio de base de datos está detenido.";
  if (st == "28000" || has("Login failed") || has("password authentication failed") || has("Access denied"))
    return "El servidor rechazó el usuario o la contraseña.";
  if (e.NativeError == 4060 || has("Cannot open database") || has("Unknown database"))
    return "La base de datos indicada no existe o el usuario no tiene acceso a ella.";
  if (st == "IM002" || has("Data source name not found") || has("Can't open lib"))
    return "El controlador ODBC indicado no está instalado en este equipo.";
  if (st == "HYT00" || st == "HYT01" || has("timeout") || has("timed out"))
    return "El servidor no respondió a tiempo.";
  if (st == "08S01") return "Se cortó la comunicación con el servidor.";
  if (has("Server is unavailable") || has("does not exist") || has("Unable to connect"))
    return kSinLlegar;
  if (st.startsWith("08")) return kSinConexion;
  return kInformado;
}

// True when MotivoEnEspanol found no specific cause, only one of its three general messages.
bool MotivoGeneral(const Error& e) {
  const QString m = MotivoEnEspanol(e);
  return m == kSinLlegar || m == kSinConexion || m == kInformado;
}

// Maps by SQLSTATE class: "23000" gives the integrity error, "HYT00" and "HYT01" the timeout,
// other "08" and "HYT" states the generic error, and anything else, such as "42S02", the command
// error.
long ErrorNumberForState(const QString& st) {
  // A timeout is its own error, never the generic one that callers may keep silent.
  return st.startsWith("23")                              ? kErrIntegrity
         : st == "HYT00" || st == "HYT01"                 ? kErrTimeout
         : st.startsWith("08") || st.startsWith("HYT")    ? kErrGeneric
                                                          : kErrCommand;
}

// The constructor connects, so this either returns a connected transport or throws TransportError.
std::unique_ptr<Transport> OpenOdbc(const ConnectionInfo& info) {
  return std::make_unique<OdbcTransport>(info);
}

}  // namespace ado
