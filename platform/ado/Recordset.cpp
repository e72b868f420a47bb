/*
 * Holds a query's rows in memory behind a cursor in the style of an ADO recordset, raising every
 * error as a BasicError whose source is "ADODB.Recordset". Open runs the source text on an open
 * connection and takes the resulting columns and rows. pos_ is the current row, checked by BOF,
 * EOF_ and requireRow. A Field keeps a pointer back to its recordset and reads the row under the
 * cursor each time it is used. AddNew appends a pending row, Field::setValue fills it and marks
 * columns as touched, and Update inserts the touched columns into the table that TableOfSelect
 * finds after FROM.
 */
#include "Ado.h"
#include "SqlTokens.h"
#include "Text.h"

namespace ado {

namespace {
[[noreturn]] void raise(long n, const QString& d) { throw basic::BasicError(n, d, "ADODB.Recordset"); }
}

// Takes the first FROM and joins the words, bracketed or double-quoted names and dots after it.
// Blanks before the name are skipped, and the first blank or other token after it ends the name:
// "SELECT * FROM dbo.[Cli] WHERE x" gives "dbo.[Cli]". With no FROM the result is empty.
QString TableOfSelect(const QString& sql) {
  const auto toks = sql::Tokenize(sql);
  for (size_t i = 0; i < toks.size(); ++i) {
    if (!toks[i].is("FROM")) continue;
    QString name;
    for (size_t j = i + 1; j < toks.size(); ++j) {
      const auto& t = toks[j];
      if (!t.significant()) { if (!name.isEmpty()) break; continue; }
      if (t.kind == sql::Token::Word || t.kind == sql::Token::Bracketed || t.kind == sql::Token::DoubleQuoted ||
          t.isPunct(".")) name += t.text;
      else break;
    }
    return name;
  }
  return {};
}

// Builds an already open recordset from a result set moved into it, with the cursor on the first
// row and none of Open's checks.
RecordsetPtr Recordset::FromResult(const QString& source, const ConnectionPtr& conn, ResultSet rs) {
  auto r = std::make_shared<Recordset>();
  r->source_ = source;
  r->conn_ = conn;
  r->cols_ = std::move(rs.columns);
  r->rows_ = std::move(rs.rows);
  r->open_ = true;
  r->pos_ = 0;
  return r;
}

// Raises 3705 when already open and 3709 when the connection is missing or not open. Source and
// connection are kept even when the statement returns no rows.
void Recordset::Open(const QString& source, const ConnectionPtr& conn, int cursorType, int lockType, long) {
  if (open_) raise(3705, "No se permite la operación si el objeto está abierto.");
  if (!conn || conn->State() != adStateOpen)
    raise(3709, "La conexión no se puede usar para realizar esta operación. Está cerrada o no es válida en este contexto.");
  CursorType = cursorType;
  LockType = lockType;
  ExecResult r = conn->run(source);
  source_ = source;
  conn_ = conn;
  if (!r.hasRows) return;  // an action statement leaves the recordset closed
  cols_ = std::move(r.rows.columns);
  rows_ = std::move(r.rows.rows);
  pos_ = 0;
  adding_ = false;
  open_ = true;
}

// pos_ is left as it is here; Open and FromResult set it again.
void Recordset::Close() {
  requireOpen();
  open_ = false;
  rows_.clear();
  cols_.clear();
  adding_ = false;
}

// Moves the rows out and leaves the recordset open, with its columns but no rows.
std::vector<std::vector<basic::Variant>> Recordset::TakeRows() {
  requireOpen();
  std::vector<std::vector<basic::Variant>> out = std::move(rows_);
  rows_.clear();
  pos_ = 0;
  return out;
}

void Recordset::requireOpen() const {
  if (!open_) raise(kErrClosed, "No se permite la operación si el objeto está cerrado.");
}
// A current record needs 0 <= pos_ < row count: with 3 rows, pos_ 3 is EOF and -1 is BOF.
void Recordset::requireRow() const {
  requireOpen();
  if (pos_ < 0 || pos_ >= long(rows_.size()))
    raise(kErrBofEof, "BOF o EOF es True, o el registro actual se eliminó. La operación solicitada requiere un registro actual.");
}

bool Recordset::BOF() const { requireOpen(); return rows_.empty() || pos_ < 0; }
bool Recordset::EOF_() const { requireOpen(); return rows_.empty() || pos_ >= long(rows_.size()); }
long Recordset::RecordCount() const { requireOpen(); return long(rows_.size()); }
void Recordset::MoveFirst() { requireOpen(); pos_ = 0; }
// On an empty recordset the cursor stays at 0, which BOF and EOF_ both report through the empty
// check.
void Recordset::MoveLast() { requireOpen(); pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1; }
// Raises only at EOF, so from the last row the cursor steps to the row count and EOF_ becomes
// true.
void Recordset::MoveNext() {
  requireOpen();
  if (EOF_()) raise(kErrBofEof, "BOF o EOF es True, o el registro actual se eliminó.");
  ++pos_;
}
void Recordset::MovePrevious() {
  requireOpen();
  if (BOF()) raise(kErrBofEof, "BOF o EOF es True, o el registro actual se eliminó.");
  --pos_;
}

int Recordset::FieldCount() const { requireOpen(); return int(cols_.size()); }

// Linear search that returns the first column whose name matches under basic::TextEq, or -1 when
// none does.
int Recordset::indexOf(const QString& name) const {
  for (size_t i = 0; i < cols_.size(); ++i)
    if (basic::TextEq(cols_[i].Name, name)) return int(i);
  return -1;
}
bool Recordset::HasField(const QString& name) const { return open_ && indexOf(name) >= 0; }
int Recordset::FieldIndex(const QString& name) const { return open_ ? indexOf(name) : -1; }

// The Field points into cols_, so it holds only as long as those columns are not cleared by Close
// or replaced by Open.
Field Recordset::Fields(int index) {
  requireOpen();
  if (index < 0 || index >= int(cols_.size()))
    raise(basic::ErrItemNotFound, "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado.");
  return Field(this, index, &cols_[size_t(index)]);
}
Field Recordset::Fields(const QString& name) {
  requireOpen();
  int i = indexOf(name);
  if (i < 0)
    raise(basic::ErrItemNotFound, "No se encontró el elemento en la colección que corresponde al nombre o al ordinal solicitado.");
  return Field(this, i, &cols_[size_t(i)]);
}

// Reads the row under the cursor at call time, so one Field follows the cursor as it moves.
basic::Variant Field::Value() const {
  rs_->requireRow();
  return rs_->rows_[size_t(rs_->pos_)][size_t(index_)];
}

// Writing is allowed only on the row AddNew added. The touched flag decides which columns Update
// inserts.
void Field::setValue(const basic::Variant& v) {
  rs_->requireRow();
  if (!rs_->adding_) raise(3251, "El proveedor actual no admite la operación solicitada.");
  rs_->rows_[size_t(rs_->pos_)][size_t(index_)] = v;
  rs_->touched_[size_t(index_)] = true;
}

// The new row has one default-constructed value per column and becomes current. The touched flags
// all start false.
void Recordset::AddNew() {
  requireOpen();
  if (LockType == adLockReadOnly) raise(3251, "El proveedor actual no admite la operación solicitada.");
  rows_.push_back(std::vector<basic::Variant>(cols_.size()));
  pos_ = long(rows_.size()) - 1;
  adding_ = true;
  touched_.assign(cols_.size(), false);
}

// The pending row is always the last one, because AddNew appended it.
void Recordset::CancelUpdate() {
  requireOpen();
  if (!adding_) return;
  rows_.pop_back();
  pos_ = rows_.empty() ? 0 : long(rows_.size()) - 1;
  adding_ = false;
}

// Only touched columns go in, bracketed and bound as ? parameters in column order: touched Nombre
// and Edad give "INSERT INTO t ([Nombre], [Edad]) VALUES (?, ?)". If the insert fails, the pending
// row is dropped and the error is rethrown.
void Recordset::Update() {
  requireOpen();
  if (!adding_) return;
  const QString table = TableOfSelect(source_);
  if (table.isEmpty()) raise(3251, "No se puede determinar la tabla a actualizar.");
  QStringList names, marks;
  QList<basic::Variant> values;
  for (size_t i = 0; i < cols_.size(); ++i) {
    if (!touched_[i]) continue;
    names << "[" + cols_[i].Name + "]";
    marks << "?";
    values << rows_[size_t(pos_)][i];
  }
  const QString sql = "INSERT INTO " + table + " (" + names.join(", ") + ") VALUES (" + marks.join(", ") + ")";
  try {
    conn_->run(sql, values);
  } catch (...) {
    CancelUpdate();
    throw;
  }
  adding_ = false;
}

// The result is column-major (out[column][row]) and starts at the cursor, which ends at EOF. With
// 3 rows and pos_ 1, each column gets 2 values.
std::vector<std::vector<basic::Variant>> Recordset::GetRows() {
  requireOpen();
  std::vector<std::vector<basic::Variant>> out(cols_.size());
  for (; pos_ < long(rows_.size()); ++pos_)
    for (size_t c = 0; c < cols_.size(); ++c) out[c].push_back(rows_[size_t(pos_)][c]);
  return out;
}

}  // namespace ado
