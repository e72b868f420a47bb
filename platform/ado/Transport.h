#pragma once
#include "Ado.h"

namespace ado {

// Raised by a transport: every diagnostic record of the failure.
struct TransportError {
  std::vector<Error> errors;
};

// How a connection reaches a server. Implementations: SQLite (embedded) and ODBC.
class Transport {
public:
  virtual ~Transport() = default;
  virtual ExecResult execute(const QString& sql, const QList<basic::Variant>& params) = 0;
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  virtual ResultSet tables() = 0;
  virtual ResultSet columns(const QString& table) = 0;
  virtual void setDefaultDatabase(const QString&) {}
  // What the transport speaks to; decided once, when the connection string is read.
  virtual ServerKind kind() const = 0;
  // Whether the database can only be read (known for the embedded file).
  virtual bool readOnly() const { return false; }
  // A transport that reads every text literal as national (N'...') itself, as sql::National
  // would write it, is given the statement as written: a large batch is not copied for that.
  virtual void setNationalLiterals(bool) {}
  virtual bool nationalLiterals() const { return false; }
  // Seconds a statement may run (the connection's CommandTimeout), set before each statement.
  long commandTimeout = 30;
  // The query timeout the driver accepted for the last statement; -1 when it refused it.
  long lastQueryTimeout = -1;
};

// What the connections take from the tool's configuration, given by the session at start-up:
// this layer reads no settings file.
struct Settings {
  QString driverSqlServer = "FreeTDS";
  QString driverOracle = "Oracle";
  QString traceFile;  // every statement is appended here when it is set
  // For measuring: a wait on every round trip, as over a slow network (0: round trips only
  // counted; negative: neither).
  int latenciaMs = -1;
  // With a wait: the link's speed in kilobits a second; each round trip also waits the time its
  // bytes (the statement sent, the rows returned) take at that speed (0: no limit).
  int kbps = 0;
};
void SetSettings(const Settings& s);
const Settings& CurrentSettings();

struct ConnectionInfo {
  QString provider, server, database, user, password, driver, raw;
  ServerKind kind = ServerKind::SqlServer;
  long timeout = 15;
};
// Reads an ADO connection string ("key=value;" pairs, keys in any case, blanks around keys ignored).
ConnectionInfo ParseConnectionString(const QString& cs);

std::unique_ptr<Transport> OpenSqlite(const ConnectionInfo& info);

std::unique_ptr<Transport> OpenOdbc(const ConnectionInfo& info);
// Called about every 100 ms while a server is being connected to (milliseconds so far, server,
// connection timeout in seconds), and once with -1 when the attempt ends either way.
using EsperaConexion = std::function<void(int ms, const QString& servidor, long timeout)>;
void SetEsperaConexion(EsperaConexion espera);
// What a driver's connection or statement error means, in Spanish words for the person.
QString MotivoEnEspanol(const Error& e);
// Whether that meaning is only "it failed", not why.
bool MotivoGeneral(const Error& e);
// The ADO error number a driver's SQLSTATE stands for.
long ErrorNumberForState(const QString& sqlstate);

}  // namespace ado
