#pragma once
#include "BasicError.h"
#include "Variant.h"
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// The ADO objects the tool speaks: Connection, Recordset, Fields and Errors, over an embedded
// SQLite transport (SQL Server statements given SQL Server's meaning) or ODBC.
namespace ado {

enum CursorLocation { adUseServer = 2, adUseClient = 3 };
enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };
enum SchemaEnum { adSchemaColumns = 4, adSchemaTables = 20 };
enum ObjectState { adStateClosed = 0, adStateOpen = 1 };
enum DataType {
  adSmallInt = 2, adInteger = 3, adSingle = 4, adDouble = 5, adCurrency = 6, adDate = 7, adBSTR = 8,
  adBoolean = 11, adDecimal = 14, adTinyInt = 16, adUnsignedTinyInt = 17, adBigInt = 20, adWChar = 130,
  adNumeric = 131, adDBDate = 133, adDBTimeStamp = 135, adChar = 129, adVarChar = 200, adLongVarChar = 201,
  adVarWChar = 202, adLongVarWChar = 203, adVarBinary = 204, adLongVarBinary = 205,
};

// HRESULTs the providers report.
constexpr long kErrGeneric = -2147467259;         // 0x80004005
constexpr long kErrCommand = -2147217900;         // 0x80040E14, command text failed
constexpr long kErrIntegrity = -2147217873;       // 0x80040E2F, constraint violation
constexpr long kErrNoRecord = -2147217887;        // 0x80040E21
constexpr long kErrTimeout = -2147217871;         // 0x80040E31, the statement ran out of time
constexpr long kErrClosed = 3704;                 // operation not allowed when the object is closed
constexpr long kErrBofEof = 3021;                 // either BOF or EOF is true

struct Error {
  long Number = 0;
  QString Description;
  QString SQLState;
  long NativeError = 0;
  QString Source;
};

class Errors {
public:
  int Count() const { return int(items_.size()); }
  const Error& Item(int i) const { return items_.at(size_t(i)); }
  void Clear() { items_.clear(); }
  void Add(Error e) { items_.push_back(std::move(e)); }
  const std::vector<Error>& all() const { return items_; }

private:
  std::vector<Error> items_;
};

struct Column {
  QString Name;
  int Type = adVarWChar;
  long DefinedSize = 0;
  QString BaseTable;
};

// What a transport hands back for one statement text.
struct ResultSet {
  std::vector<Column> columns;
  std::vector<std::vector<basic::Variant>> rows;
};
struct ExecResult {
  bool hasRows = false;  // the first result that returned columns
  ResultSet rows;
  long affected = -1;     // -1: no count reported
};

class Transport;
class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

// What is at the other end of a connection, decided once where the connection string is read.
enum class ServerKind { None, Embedded, SqlServer, Oracle, OdbcPassThrough };
// Whether an OLE DB provider name is Oracle's: the one rule for it, also before a connection exists.
bool IsOracleProvider(const QString& provider);

class Connection : public std::enable_shared_from_this<Connection> {
public:
  Connection();
  ~Connection();

  // Opens with an ADO connection string. Failures raise and fill Errors.
  void Open(const QString& connectionString = {}, const QString& userId = {}, const QString& password = {},
            long options = -1);
  void Close();
  int State() const;

  QString ConnectionString() const { return connectionString_; }
  void setConnectionString(const QString& s) { connectionString_ = s; }
  int CursorLocation = adUseServer;
  long CommandTimeout = 30;
  long ConnectionTimeout = 15;
  QString DefaultDatabase() const { return defaultDatabase_; }
  void setDefaultDatabase(const QString& db);

  // Runs a statement text; a result with rows comes back as an open recordset (closed otherwise).
  RecordsetPtr Execute(const QString& commandText, long* recordsAffected = nullptr, long options = -1);
  Errors& errors() { return errors_; }
  const Errors& errors() const { return errors_; }

  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();

  // Tables (20): TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE. Columns (4): TABLE_CATALOG,
  // TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, ORDINAL_POSITION, DATA_TYPE; restrictions as ADO's.
  RecordsetPtr OpenSchema(int schema, const QList<basic::Variant>& restrictions = {});

  // Every statement text, as the caller wrote it, before the transport's dialect rewriting.
  void setObserver(std::function<void(const QString&)> observer) { observer_ = std::move(observer); }
  // Every statement of every connection in the process, with what the connection speaks to: for
  // checking what is sent against each server's grammar. A connection's own observer is kept.
  static void setTap(std::function<void(const QString&, ServerKind)> tap);

  // Internal: runs a statement for a recordset (observer, trace and errors as Execute).
  ExecResult run(const QString& sql, const QList<basic::Variant>& params = {});
  const Transport* transport() const { return transport_.get(); }
  ServerKind Kind() const { return kind_; }
  bool isOracle() const { return kind_ == ServerKind::Oracle; }
  bool ReadOnly() const;

  // Tests: a transport of their own (for instance one that records and answers statements).
  void OpenWith(std::unique_ptr<Transport> transport, const QString& connectionString);

private:
  [[noreturn]] void fail(const std::vector<Error>& errs);
  // The open transport; fails with ADO's "object is closed" error when there is none.
  Transport& requireOpen();
  // Runs work on the transport: its failure becomes this connection's errors and a raised error.
  template <class Work>
  void onTransport(Work work);
  void trace(const QString& sql, qint64 ms, long affected, const QString& error);

  std::unique_ptr<Transport> transport_;
  ServerKind kind_ = ServerKind::None;
  QString connectionString_;
  QString defaultDatabase_;
  Errors errors_;
  std::function<void(const QString&)> observer_;
  QString traceFile_;
};
using ConnectionPtr = std::shared_ptr<Connection>;

class Field {
public:
  QString Name() const { return col_->Name; }
  int Type() const { return col_->Type; }
  long DefinedSize() const { return col_->DefinedSize; }
  basic::Variant Value() const;
  void setValue(const basic::Variant& v);
  operator basic::Variant() const { return Value(); }

private:
  friend class Recordset;
  Field(Recordset* rs, int index, const Column* col) : rs_(rs), index_(index), col_(col) {}
  Recordset* rs_;
  int index_;
  const Column* col_;
};

class Recordset {
public:
  // Opens the source text over the connection (cursor and lock types kept for the caller).
  void Open(const QString& source, const ConnectionPtr& activeConnection, int cursorType = adOpenForwardOnly,
            int lockType = adLockReadOnly, long options = -1);
  void Close();
  // Every row, moved out to the caller without a copy: the recordset stays open, with no rows.
  std::vector<std::vector<basic::Variant>> TakeRows();
  int State() const { return open_ ? adStateOpen : adStateClosed; }
  bool BOF() const;
  bool EOF_() const;
  long RecordCount() const;
  long AbsolutePosition() const { return pos_ + 1; }
  void MoveFirst();
  void MoveNext();
  void MovePrevious();
  void MoveLast();
  int FieldCount() const;
  Field Fields(int index);
  Field Fields(const QString& name);  // letter case ignored; unknown name raises 3265
  bool HasField(const QString& name) const;
  int FieldIndex(const QString& name) const;  // -1 when there is no such field
  // Adds a row; Update inserts it into the statement's table with bound values.
  void AddNew();
  void Update();
  void CancelUpdate();
  // Rows from the current one to the end, as [field][row] like ADO's GetRows.
  std::vector<std::vector<basic::Variant>> GetRows();
  int CursorType = adOpenForwardOnly;
  int LockType = adLockReadOnly;
  // An open recordset over rows already read (Execute, OpenSchema).
  static RecordsetPtr FromResult(const QString& source, const ConnectionPtr& conn, ResultSet rows);
  QString Source() const { return source_; }
  ConnectionPtr ActiveConnection() const { return conn_; }

private:
  friend class Field;
  void requireOpen() const;
  void requireRow() const;
  int indexOf(const QString& name) const;

  bool open_ = false;
  QString source_;
  ConnectionPtr conn_;
  std::vector<Column> cols_;
  std::vector<std::vector<basic::Variant>> rows_;
  long pos_ = 0;
  bool adding_ = false;
  std::vector<bool> touched_;
};

// Creates (or replaces) an embedded database file by running SQLite scripts with the same text
// comparison rules the embedded transport uses. Returns an error text, empty on success.
QString CreateSqliteDatabase(const QString& path, const QStringList& scriptTexts);

// The table named after the first FROM of a SELECT (for AddNew).
QString TableOfSelect(const QString& sql);

}  // namespace ado
