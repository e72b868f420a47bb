#pragma once
#include "SqlTokens.h"
#include <QString>
#include <QRegularExpression>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ado::sql {

// A T-SQL construct the embedded transport cannot give SQL Server's meaning to.
class Unsupported : public std::runtime_error {
public:
  explicit Unsupported(const QString& construct)
      : std::runtime_error(("Construcción SQL no admitida: " + construct).toStdString()), construct(construct) {}
  QString construct;
};

// A statement SQL Server itself refuses, with the server's number and text.
class Refused : public std::runtime_error {
public:
  Refused(int native, const QString& text) : std::runtime_error(text.toStdString()), native(native), text(text) {}
  int native;
  QString text;
};

// A quote, bracket or double quote the text never closes: the statement is refused whole, never
// read with the rest of the batch as one literal.
bool Closed(const Token& t);

// A literal taken out of a statement's text, to be bound to its '?' in order.
struct Literal {
  enum Kind { Text, Integer, Real };
  Kind kind;
  QString text;
  qint64 integer = 0;
  double real = 0;
};

// One step of a translated batch.
struct Node {
  enum Kind { Sql, BeginTran, CommitTran, RollbackTran, If, Raise, XactAbort };
  Kind kind = Sql;
  QString sql;              // SQLite statement; for If, a SELECT giving 1 or 0; for Raise, the message;
                            // for XactAbort, "ON" or "OFF"
  std::vector<Node> then;   // If
  std::vector<Node> otherwise;
  // When not empty, `sql` has a '?' for each of these: statements of one shape share one text,
  // so the engine prepares it once for a whole batch of lines.
  std::vector<Literal> literals;
  long number = 50000;      // Raise: the error's number
};

// What the rewriter writes for the target engine: everything it changes is named here.
struct Dialect {
  std::vector<std::pair<QString, QString>> renames;  // function names (SQL Server's, the target's)
  QString convertFunction;                           // CONVERT(type, x) becomes convertFunction('type', x)
  QRegularExpression convertTypes;                   // the types CONVERT may name
  QString concatenation;                             // '+' next to a text literal
  QString limit;                                     // TOP n becomes `limit n` at the end of its query
  // IF <condition> runs as this query (prefix, condition, suffix), then the branch it chose.
  QString ifPrefix, ifSuffix;
  // BEGIN/COMMIT/ROLLBACK TRANSACTION are steps for the transport, not statements.
};
const Dialect& SqliteDialect();

// What a value is to SQL Server's type precedence.
enum class ValueType { Unknown, Null, Text, Integer, Decimal, Float, Date };

struct Schema {
  // Whether a column name is a date column anywhere in the database (date literals there are dates).
  std::function<bool(const QString& column)> isDateColumn;
  // The type a column name has in every table that has it; Unknown when tables disagree.
  std::function<ValueType(const QString& column)> columnType;
};

// The type of a declared column type (VARCHAR(20), DECIMAL(10,2), DATETIME, ...).
ValueType TypeOfDeclaration(const QString& decl);

// Translates a T-SQL batch (several statements separated by blanks, line breaks, ';' or GO lines)
// into the steps the SQLite transport runs. Throws Unsupported naming what it cannot translate.
std::vector<Node> TranslateBatch(const QString& tsql, const Schema& schema, const Dialect& dialect = SqliteDialect());

// The same steps one at a time, each translated when it is asked for: a large batch is never held
// translated whole. `tsql` and `schema` must outlive the reader. `national`: every text literal is read as
// National() would write it, without that copy of the batch being made.
class Builder;
class BatchReader {
public:
  BatchReader(const QString& tsql, const Schema& schema, bool national = false, const Dialect& dialect = SqliteDialect());
  ~BatchReader();
  // The next step into `out`; false at the batch's end. Throws as TranslateBatch does.
  bool next(Node& out);

private:
  std::unique_ptr<Builder> b_;
};

// The node's statement with its literals written back in place of their '?' (for traces and tests).
QString WithLiterals(const Node& node);

// A date literal as dd/mm/yyyy or dd/mm/yy [hh:mm[:ss]] in the canonical stored form
// "yyyy-mm-dd hh:mm:ss"; empty when the text is not such a date.
QString CanonicalDate(const QString& text);
// A date literal in any form SQL Server reads for a DATETIME: dd/mm/yyyy as above, yyyymmdd and
// yyyy-mm-dd[Thh:mm[:ss]]; empty when the text is none of them.
QString CanonicalDateAny(const QString& text);

}  // namespace ado::sql
