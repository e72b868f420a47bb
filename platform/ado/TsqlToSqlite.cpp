#include "TsqlToSqlite.h"
#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>

namespace ado::sql {

namespace {

using Tokens = std::vector<Token>;

// Keywords that open a statement at depth 0.
const char* kStarters[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "IF",
                           "ELSE", "CREATE", "DROP", "ALTER", "GO", "DECLARE", "EXEC", "EXECUTE",
                           "PRINT", "RETURN", "WHILE", "SET", "USE", "TRUNCATE", "MERGE", "WITH", "RAISERROR", "THROW"};
// Of those, the ones this transport gives SQL Server's meaning to.
const char* kKnown[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "IF",
                        "ELSE", "CREATE", "DROP", "ALTER", "GO", "RAISERROR", "THROW", "SET"};


bool isStarter(const Token& t) {
  if (t.kind != Token::Word) return false;
  for (auto* k : kStarters)
    if (t.is(k)) return true;
  return false;
}
bool isKnown(const Token& t) {
  for (auto* k : kKnown)
    if (t.is(k)) return true;
  return false;
}

// Index of the next significant token at or after i; tokens.size() when none.
size_t nextSig(const Tokens& t, size_t i) {
  while (i < t.size() && !t[i].significant()) ++i;
  return i;
}
// Index of the previous significant token before i; npos when none.
size_t prevSig(const Tokens& t, size_t i) {
  while (i > 0) {
    --i;
    if (t[i].significant()) return i;
  }
  return size_t(-1);
}
// Index of the ')' that closes the '(' at i.
size_t closeParen(const Tokens& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size(); ++i) {
    if (t[i].isPunct("(")) ++depth;
    else if (t[i].isPunct(")") && --depth == 0) return i;
  }
  return t.size();
}

bool isComparison(const Token& t) {
  return t.kind == Token::Punct && (t.text == QLatin1String("=") || t.text == QLatin1String("<") || t.text == QLatin1String(">") ||
                                    t.text == QLatin1String(">=") || t.text == QLatin1String("<=") ||
                                    t.text == QLatin1String("<>") || t.text == QLatin1String("!="));
}

}  // namespace

namespace {
// The characters of Windows-1252 beyond Latin-1's printable ones (its 0x80-0x9F).
bool InWindows1252(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return true;
  static const char16_t extra[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                   0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
  return std::find(std::begin(extra), std::end(extra), u) != std::end(extra);
}
bool InWindows1252(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return InWindows1252(c); });
}
QString ToWindows1252(QString s) {
  for (QChar& c : s)
    if (!InWindows1252(c)) c = QLatin1Char('?');
  return s;
}
}  // namespace

QString CanonicalDate(const QString& text) {
  static const QRegularExpression re(
      R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4}|\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)");
  auto m = re.match(text);
  if (!m.hasMatch()) return {};
  int d = m.captured(1).toInt(), mo = m.captured(2).toInt(), y = m.captured(3).toInt();
  if (m.captured(3).size() == 2) y += y < 50 ? 2000 : 1900;  // SQL Server's two-digit year cutoff
  int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return {};
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
}

QString CanonicalDateAny(const QString& text) {
  if (QString c = CanonicalDate(text); !c.isEmpty()) return c;
  static const QRegularExpression iso(R"(^\s*(\d{4})-?(\d{2})-?(\d{2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?(?:\.\d{1,3})?)?\s*$)");
  const auto m = iso.match(text);
  if (!m.hasMatch()) return {};
  // yyyymmdd has no separators at all; yyyy-mm-dd has both
  const bool dashes = text.trimmed().mid(4, 1) == "-";
  if (dashes != (text.trimmed().mid(7, 1) == "-")) return {};
  const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
  const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
  if (!d.isValid() || !t.isValid()) return {};
  return d.toString("yyyy-MM-dd") + t.toString(" hh:mm:ss");
}

ValueType TypeOfDeclaration(const QString& declaration) {
  const QString d = declaration.trimmed().toUpper();
  if (d.contains("DATE") || d.contains("TIME")) return ValueType::Date;
  if (d.contains("CHAR") || d.contains("TEXT")) return ValueType::Text;
  if (d.startsWith("BIT") || d.contains("INT")) return ValueType::Integer;
  if (d.startsWith("DECIMAL") || d.startsWith("NUMERIC") || d.contains("MONEY")) return ValueType::Decimal;
  if (d.startsWith("FLOAT") || d.startsWith("REAL") || d.startsWith("DOUBLE")) return ValueType::Float;
  return ValueType::Unknown;
}

namespace {

// Reads a batch one statement at a time, as SQL Server splits it: only the statement being read
// is held as tokens, so a batch of many thousand lines never exists as one token list.
class StatementReader {
public:
  explicit StatementReader(const QString& text) : text_(text) { advance(); }

  bool atEnd() const { return next_.empty(); }
  // The statement that `take` returns next.
  const Tokens& peek() const { return next_; }
  Tokens take() {
    Tokens t = std::move(next_);
    next_.clear();
    advance();
    return t;
  }

private:
  static bool hasSignificant(const Tokens& t) {
    return std::any_of(t.begin(), t.end(), [](const Token& x) { return x.significant(); });
  }
  // Fills next_ with the next statement that has significant tokens.
  void advance() {
    while (pos_ < text_.size() || !cur_.empty()) {
      if (pos_ >= text_.size()) {
        if (hasSignificant(cur_)) next_ = std::move(cur_);
        cur_.clear();
        return;
      }
      int len = 1;
      const Token::Kind k = NextToken(text_, int(pos_), &len);
      Token t{k, QString::fromRawData(text_.constData() + pos_, len)};
      pos_ += len;
      if (!Closed(t)) {
        if (k == Token::String)
          throw Refused(105, "Falta la comilla de cierre después de la cadena de caracteres '" + StringValue(t).left(100) + "'.");
        throw Refused(105, "Falta el cierre del identificador que empieza con " + t.text.left(100) + ".");
      }
      if (t.isPunct("(")) ++depth_;
      if (t.isPunct(")")) --depth_;
      // CASE ... END is one expression: its ELSE never starts a statement.
      if (t.is("CASE")) ++cases_;
      if (t.is("END") && cases_ > 0) --cases_;
      // A trigger's body (CREATE TRIGGER ... BEGIN ...; END) is part of its statement.
      else if (t.is("END") && cuerpo_ > 0)
        --cuerpo_;
      if (depth_ == 0 && t.is("BEGIN") && creaTrigger()) ++cuerpo_;
      if (depth_ == 0 && t.isPunct(";") && cuerpo_ == 0) {
        if (hasSignificant(cur_)) {
          next_ = std::move(cur_);
          cur_.clear();
          return;
        }
        cur_.clear();
        continue;
      }
      if (depth_ == 0 && cases_ == 0 && isStarter(t) && splitsBefore(t)) {
        next_ = std::move(cur_);
        cur_.clear();
        cur_.push_back(std::move(t));
        return;
      }
      cur_.push_back(std::move(t));
    }
  }
  // Whether the starter keyword t begins a new statement after the tokens read so far.
  bool splitsBefore(const Token& t) const {
    const auto fi = std::find_if(cur_.begin(), cur_.end(), [](const Token& x) { return x.significant(); });
    if (fi == cur_.end()) return false;
    const Token* f = &*fi;
    const size_t p = prevSig(cur_, cur_.size());
    const Token* prev = p == size_t(-1) ? nullptr : &cur_[p];
    auto curHas = [&](const char* w) { return std::any_of(cur_.begin(), cur_.end(), [&](const Token& x) { return x.is(w); }); };
    if (t.is("SELECT") && prev && (prev->is("UNION") || prev->is("ALL") || prev->is("EXCEPT") || prev->is("INTERSECT")))
      return false;
    if (t.is("SELECT") && f->is("INSERT") && !curHas("VALUES") && !curHas("SELECT")) return false;
    if (t.is("SELECT") && f->is("CREATE")) return false;
    if (t.is("SET") && (f->is("UPDATE") || (prev && prev->is("TRANSACTION")))) return false;
    if (t.is("WITH") && prev) return false;  // table hints, WITH in CREATE
    if ((t.is("DELETE") || t.is("UPDATE")) && prev && prev->is("ON")) return false;
    if (f->is("CREATE") && curHas("TRIGGER")) return false;
    return true;
  }

  bool creaTrigger() const {
    const auto fi = std::find_if(cur_.begin(), cur_.end(), [](const Token& x) { return x.significant(); });
    return fi != cur_.end() && fi->is("CREATE") && std::any_of(cur_.begin(), cur_.end(), [](const Token& x) { return x.is("TRIGGER"); });
  }

  const QString& text_;
  qsizetype pos_ = 0;
  int depth_ = 0;
  int cases_ = 0;
  int cuerpo_ = 0;
  Tokens cur_, next_;
};

}  // namespace

namespace {

class StatementRewriter {
public:
  StatementRewriter(Tokens t, const Schema& s, const Dialect& d, bool national = false)
      : t_(std::move(t)), schema_(s), dialect_(d), national_(national) {}

  // The statement's tokens in SQLite's terms.
  Tokens& runTokens() {
    for (auto& tok : t_)
      if (tok.kind == Token::Word && tok.text.startsWith('@')) throw Unsupported("variable " + tok.text);
    national();
    dropOwner();
    lockHints();
    brackets();
    collations();
    top();
    convert();
    renames();
    arithmetic();
    divisors();
    dates();
    return t_;
  }

private:
  // The owner, and a database before it, name the one database the file is: dbo.T, [dbo].[T],
  // GESTION.dbo.T and GESTION..T are T.
  void dropOwner() {
    auto nombre = [](const Token& t) { return t.kind == Token::Word || t.kind == Token::Bracketed; };
    auto esDbo = [](const Token& t) { return t.is("dbo") || (t.kind == Token::Bracketed && t.text.compare("[dbo]", Qt::CaseInsensitive) == 0); };
    for (size_t i = 0; i + 1 < t_.size(); ++i) {
      const bool owner = esDbo(t_[i]) && t_[i + 1].isPunct(".");
      const bool vacio = t_[i].isPunct(".") && t_[i + 1].isPunct(".") && i > 0 && nombre(t_[i - 1]);  // GESTION..T
      if (!owner && !vacio) continue;
      size_t desde = vacio ? i - 1 : i;
      if (owner && i >= 2 && t_[i - 1].isPunct(".") && nombre(t_[i - 2])) desde = i - 2;  // GESTION.dbo.T
      t_.erase(t_.begin() + long(desde), t_.begin() + long(i) + 2);
      i = desde;
      if (i > 0) --i;
    }
  }

  // Table hints of locking (WITH (UPDLOCK, HOLDLOCK)): a write transaction here holds the whole
  // file from its first write, which already gives what the hints ask of the server.
  // The '(' right after token i and its ')'; false when there is none or it never closes.
  bool parenthesisAfter(size_t i, size_t* open, size_t* close) const {
    *open = nextSig(t_, i + 1);
    if (*open >= t_.size() || !t_[*open].isPunct("(")) return false;
    *close = closeParen(t_, *open);
    return *close < t_.size();
  }

  void lockHints() {
    static const QStringList hints{"NOLOCK", "UPDLOCK", "HOLDLOCK", "ROWLOCK", "PAGLOCK", "TABLOCK", "TABLOCKX", "XLOCK",
                                   "READPAST", "SERIALIZABLE", "READCOMMITTED", "READUNCOMMITTED", "REPEATABLEREAD"};
    for (size_t i = 0; i < t_.size(); ++i) {
      size_t open = 0, close = 0;
      if (!t_[i].is("WITH") || !parenthesisAfter(i, &open, &close)) continue;
      bool all = true;
      for (size_t k = open + 1; k < close && all; ++k)
        if (t_[k].significant() && !t_[k].isPunct(","))
          all = t_[k].kind == Token::Word && hints.contains(t_[k].text, Qt::CaseInsensitive);
      if (all) t_.erase(t_.begin() + long(i), t_.begin() + long(close) + 1);
    }
  }

  // N'text' is text as any other: outside the places a literal is bound it is written plainly.
  // A plain 'text' is read in the code page of the suite's databases (Windows-1252) first, as the
  // server reads it: a character outside it arrives as '?'.
  // `national_`: a plain literal is taken as National() would have written it, N'text', except the
  // one naming HASHBYTES' algorithm or a SERVERPROPERTY.
  void national() {
    for (size_t i = 0; i < t_.size(); ++i) {
      Token& tok = t_[i];
      if (tok.kind != Token::String) continue;
      if (national_ && tok.text.startsWith('\'') && !nombreDeFuncion(i)) continue;
      // A token that is a view of the statement's text loses its N as a narrower view, not a copy
      // (a batch of 20,000 lines holds over 100,000 literals).
      if (!tok.text.startsWith('\''))
        tok.text = tok.text.data_ptr().d_ptr() ? tok.text.mid(1) : QString::fromRawData(tok.text.constData() + 1, tok.text.size() - 1);
      else if (!InWindows1252(tok.text)) tok = StringToken(ToWindows1252(StringValue(tok)));
    }
  }

  bool nombreDeFuncion(size_t i) const {
    const size_t p = prevSig(t_, i);
    if (p == size_t(-1) || !t_[p].isPunct("(")) return false;
    const size_t w = prevSig(t_, p);
    return w != size_t(-1) && (t_[w].is("HASHBYTES") || t_[w].is("SERVERPROPERTY"));
  }

  // Text columns made by CREATE TABLE or ALTER TABLE ... ADD compare as the server's default
  // collation does: ignoring case (and trailing blanks).
  void collations() {
    const size_t f = nextSig(t_, 0), s = nextSig(t_, f + 1);
    if (f >= t_.size() || s >= t_.size() || !(t_[f].is("CREATE") || t_[f].is("ALTER")) || !t_[s].is("TABLE")) return;
    static const char* types[] = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT"};
    for (size_t i = s + 1; i < t_.size(); ++i) {
      if (t_[i].kind != Token::Word || !std::any_of(std::begin(types), std::end(types), [&](const char* w) { return t_[i].is(w); })) continue;
      const size_t p = prevSig(t_, i);
      if (p == size_t(-1) || !(t_[p].kind == Token::Word || t_[p].kind == Token::DoubleQuoted) || t_[p].is("TABLE")) continue;
      size_t end = i;
      if (size_t n = nextSig(t_, i + 1); n < t_.size() && t_[n].isPunct("(")) end = closeParen(t_, n);
      if (size_t n = nextSig(t_, end + 1); n < t_.size() && t_[n].is("COLLATE")) continue;
      t_.insert(t_.begin() + long(end) + 1, {{Token::Space, " "}, {Token::Word, "COLLATE"}, {Token::Space, " "}, {Token::Word, "NOCASE"}});
      i = end + 4;
    }
  }

  void brackets() {
    for (auto& tok : t_)
      if (tok.kind == Token::Bracketed) {
        QString name = tok.text.mid(1, tok.text.size() - 2).replace("]]", "]");
        tok = {Token::DoubleQuoted, '"' + name.replace('"', "\"\"") + '"'};
      }
  }

  // SELECT [DISTINCT] TOP n ... becomes SELECT [DISTINCT] ... LIMIT n at the end of that query.
  void top() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (!t_[i].is("SELECT")) continue;
      size_t j = nextSig(t_, i + 1);
      if (j < t_.size() && (t_[j].is("DISTINCT") || t_[j].is("ALL"))) j = nextSig(t_, j + 1);
      if (j >= t_.size() || !t_[j].is("TOP")) continue;
      size_t k = nextSig(t_, j + 1);
      QString n;
      size_t endTop;
      if (k < t_.size() && t_[k].kind == Token::Number) { n = t_[k].text; endTop = k; }
      else if (k < t_.size() && t_[k].isPunct("(")) {
        size_t c = closeParen(t_, k);
        n = Join(t_, k + 1, c).trimmed();
        endTop = c;
      } else throw Unsupported("TOP sin número de filas");
      if (size_t p = nextSig(t_, endTop + 1); p < t_.size() && (t_[p].is("PERCENT") || t_[p].is("WITH")))
        throw Unsupported("TOP " + n + " " + t_[p].text.toUpper());
      // The query ends at the ')' closing its level, or at the statement's end.
      int depth = 0;
      size_t end = t_.size();
      for (size_t m = endTop + 1; m < t_.size(); ++m) {
        if (t_[m].isPunct("(")) ++depth;
        else if (t_[m].isPunct(")")) {
          if (depth == 0) { end = m; break; }
          --depth;
        } else if (depth == 0 && (t_[m].is("UNION") || t_[m].is("EXCEPT") || t_[m].is("INTERSECT"))) {
          throw Unsupported("TOP con UNION");
        }
      }
      // Trailing blanks stay after the LIMIT.
      size_t at = end;
      while (at > endTop + 1 && !t_[at - 1].significant()) --at;
      t_.insert(t_.begin() + long(at), {{Token::Space, " "}, {Token::Word, dialect_.limit}, {Token::Space, " "}, {Token::Number, n}});
      // TOP n and the blank after it go; the blank before stays.
      size_t eraseTo = endTop + 1;
      if (eraseTo < t_.size() && t_[eraseTo].kind == Token::Space) ++eraseTo;
      t_.erase(t_.begin() + long(j), t_.begin() + long(eraseTo));
      --i;
    }
  }

  // CONVERT(type, expr [, style]) becomes the dialect's function('type', expr [, style]).
  void convert() {
    castToText();
    for (size_t i = 0; i < t_.size(); ++i) {
      if (!t_[i].is("CONVERT")) continue;
      size_t open = nextSig(t_, i + 1);
      if (open >= t_.size() || !t_[open].isPunct("(")) continue;
      size_t comma = open + 1;
      int depth = 0;
      for (; comma < t_.size(); ++comma) {
        if (t_[comma].isPunct("(")) ++depth;
        else if (t_[comma].isPunct(")")) { if (depth-- == 0) break; }
        else if (depth == 0 && t_[comma].isPunct(",")) break;
      }
      if (comma >= t_.size() || !t_[comma].isPunct(",")) throw Unsupported("CONVERT sin expresión");
      QString type = Join(t_, open + 1, comma).simplified().remove(' ').toUpper();
      if (!dialect_.convertTypes.match(type).hasMatch()) throw Unsupported("CONVERT(" + type + ", ...)");
      t_[i].text = dialect_.convertFunction;
      t_.erase(t_.begin() + long(open) + 1, t_.begin() + long(comma));
      t_.insert(t_.begin() + long(open) + 1, StringToken(type));
    }
  }

  void renames() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != Token::Word) continue;
      size_t n = nextSig(t_, i + 1);
      if (n >= t_.size() || !t_[n].isPunct("(")) continue;
      for (const auto& [from, to] : dialect_.renames)
        if (t_[i].kind == Token::Word && t_[i].text.compare(from, Qt::CaseInsensitive) == 0) t_[i].text = to;
    }
  }

  // ---- '+' and '-' with SQL Server's type precedence ----
  // Text + text concatenates; text meeting a number is converted to that number (an error when it
  // is not one); numbers add. Where a type is not known, '+' next to a text literal concatenates.
  struct Unit {
    Tokens toks;
    ValueType type = ValueType::Unknown;
    enum Kind { Operand, Plus, Minus, OtherOp, Blank } kind = Operand;
    bool literal = false;  // a text literal
  };

  static bool isNumber(ValueType t) { return t == ValueType::Integer || t == ValueType::Decimal || t == ValueType::Float; }
  static ValueType wider(ValueType a, ValueType b) {
    if (a == ValueType::Float || b == ValueType::Float) return ValueType::Float;
    if (a == ValueType::Decimal || b == ValueType::Decimal) return ValueType::Decimal;
    return ValueType::Integer;
  }
  static bool endsExpression(const Token& t) {
    static const char* words[] = {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "ON", "SET", "THEN", "ELSE", "WHEN",
                                  "CASE", "END", "AS", "BY", "HAVING", "LIKE", "IN", "BETWEEN", "IS", "VALUES", "DISTINCT",
                                  "LIMIT", "UNION", "ALL", "EXISTS", "INTO", "JOIN", "INNER", "OUTER", "LEFT", "RIGHT",
                                  "CROSS", "ORDER", "GROUP", "ESCAPE", "DESC", "ASC", "INSERT", "UPDATE", "DELETE",
                                  "EXCEPT", "INTERSECT", "COLLATE", "WITH"};
    if (t.kind == Token::Punct)
      return t.isPunct(",") || t.isPunct(";") || isComparison(t);
    if (t.kind != Token::Word) return false;
    for (auto* w : words)
      if (t.is(w)) return true;
    return false;
  }
  ValueType nameType(const Token& t) const {
    if (!schema_.columnType) return ValueType::Unknown;
    if (t.kind == Token::Word) return t.is("NULL") ? ValueType::Null : schema_.columnType(t.text);
    if (t.kind == Token::DoubleQuoted) return schema_.columnType(t.text.mid(1, t.text.size() - 2).replace("\"\"", "\""));
    return ValueType::Unknown;
  }
  static ValueType literalType(const Token& t) {
    if (t.kind == Token::String) return ValueType::Text;
    if (t.kind != Token::Number) return ValueType::Unknown;
    if (t.text.contains('e') || t.text.contains('E')) return ValueType::Float;
    return t.text.contains('.') ? ValueType::Decimal : ValueType::Integer;
  }
  // The type a function gives, from its name and its arguments' tokens.
  ValueType callType(const QString& name, const Tokens& args, ValueType firstArg) const {
    const QString f = name.toUpper();
    static const QStringList text{"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTR", "SUBSTRING", "TSQL_LEFT", "TSQL_RIGHT",
                                  "REPLACE", "REPLICATE", "SPACE", "STR", "CHAR", "NCHAR", "STUFF", "REVERSE"};
    static const QStringList integer{"LEN", "CHARINDEX", "COUNT", "DATEDIFF", "DAY", "MONTH", "YEAR", "ASCII", "PATINDEX"};
    static const QStringList same{"IFNULL", "ISNULL", "COALESCE", "MIN", "MAX", "ABS", "ROUND", "FLOOR", "CEILING"};
    if (text.contains(f)) return ValueType::Text;
    if (integer.contains(f)) return ValueType::Integer;
    if (f == "GETDATE" || f == "DATEADD") return ValueType::Date;
    if (same.contains(f)) return firstArg;
    if (f == "SUM" || f == "AVG") return isNumber(firstArg) ? firstArg : ValueType::Decimal;
    if (f == dialect_.convertFunction.toUpper()) {
      const size_t a = nextSig(args, 0);
      return a < args.size() && args[a].kind == Token::String ? TypeOfDeclaration(StringValue(args[a])) : ValueType::Unknown;
    }
    if (f == "CAST") {
      for (size_t k = args.size(); k-- > 0;)
        if (args[k].is("AS")) return TypeOfDeclaration(Join(args, k + 1));
    }
    return ValueType::Unknown;
  }

  // The operand right of '/' or '%' (it binds tighter than any other operator): a sign, then a
  // literal, a name (qualified, perhaps called), a parenthesis or a CASE ... END. Returns the index
  // after it, or `from` when there is no such operand.
  size_t operandEnd(size_t from) const {
    size_t j = nextSig(t_, from);
    while (j < t_.size() && (t_[j].isPunct("-") || t_[j].isPunct("+"))) j = nextSig(t_, j + 1);
    if (j >= t_.size()) return from;
    if (t_[j].isPunct("(")) return std::min(closeParen(t_, j) + 1, t_.size());
    if (t_[j].is("CASE")) {
      int depth = 0;
      for (size_t k = j; k < t_.size(); ++k) {
        if (t_[k].is("CASE")) ++depth;
        else if (t_[k].is("END") && --depth == 0) return k + 1;
      }
      return from;
    }
    if (t_[j].kind == Token::Number || t_[j].kind == Token::String || t_[j].kind == Token::Param) return j + 1;
    if (t_[j].kind != Token::Word && t_[j].kind != Token::Bracketed && t_[j].kind != Token::DoubleQuoted) return from;
    size_t end = j + 1;
    for (;;) {
      const size_t d = nextSig(t_, end);
      if (d < t_.size() && t_[d].isPunct(".")) {
        const size_t n = nextSig(t_, d + 1);
        if (n >= t_.size()) return end;
        end = n + 1;
        continue;
      }
      if (d < t_.size() && t_[d].isPunct("(")) end = std::min(closeParen(t_, d) + 1, t_.size());
      return end;
    }
  }

  // x / 0 and x % 0 stop the statement, as on the server.
  void divisors() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (!t_[i].isPunct("/") && !t_[i].isPunct("%")) continue;
      const size_t start = nextSig(t_, i + 1);
      const size_t end = operandEnd(i + 1);
      if (end == i + 1 || start >= end) continue;
      t_.insert(t_.begin() + long(end), Token{Token::Punct, QStringLiteral(")")});
      t_.insert(t_.begin() + long(start), Token{Token::Punct, QStringLiteral("(")});
      t_.insert(t_.begin() + long(start), Token{Token::Word, QStringLiteral("tsql_divisor")});
    }
  }

  // CAST(x AS NVARCHAR(n)) writes x as CONVERT does (a float in style 0); other CASTs are SQLite's.
  void castToText() {
    for (size_t i = 0; i < t_.size(); ++i) {
      size_t open = 0, close = 0;
      if (!t_[i].is("CAST") || !parenthesisAfter(i, &open, &close)) continue;
      size_t as = close;
      int depth = 0;
      for (size_t k = open + 1; k < close; ++k) {
        if (t_[k].isPunct("(")) ++depth;
        else if (t_[k].isPunct(")")) --depth;
        else if (depth == 0 && t_[k].is("AS")) as = k;
      }
      if (as == close) continue;
      const QString type = Join(t_, as + 1, close).simplified().remove(' ').toUpper();
      if (!(type.contains("CHAR") || type.contains("TEXT")) || !dialect_.convertTypes.match(type).hasMatch()) continue;
      Tokens expr(t_.begin() + long(open) + 1, t_.begin() + long(as));
      Tokens call{Token{Token::Word, dialect_.convertFunction}, t_[open], StringToken(type), Token{Token::Punct, QStringLiteral(",")}};
      call.insert(call.end(), expr.begin(), expr.end());
      call.push_back(t_[close]);
      t_.erase(t_.begin() + long(i), t_.begin() + long(close) + 1);
      t_.insert(t_.begin() + long(i), call.begin(), call.end());
    }
  }

  void arithmetic() {
    if (std::none_of(t_.begin(), t_.end(), [](const Token& x) { return x.isPunct("+") || x.isPunct("-"); })) return;
    Tokens out;
    for (size_t i = 0; i < t_.size(); ++i) {  // a stray ')' is kept for the engine to refuse
      Tokens part = level(i, nullptr);
      out.insert(out.end(), part.begin(), part.end());
      if (i < t_.size()) out.push_back(t_[i]);
    }
    t_ = std::move(out);
  }

  // Rewrites one parenthesis level from i up to (not including) its closing ')' or the end.
  // *first gets the type of the level's first expression when the level is one expression.
  Tokens level(size_t& i, ValueType* first) {
    Tokens out;
    std::vector<Unit> seg;
    bool firstDone = false;
    auto flush = [&]() {
      ValueType t = ValueType::Unknown;
      Tokens e = expression(seg, &t);
      if (!firstDone && first) *first = t;
      firstDone = true;
      out.insert(out.end(), e.begin(), e.end());
      seg.clear();
    };
    for (; i < t_.size() && !t_[i].isPunct(")"); ++i) {
      const Token& tok = t_[i];
      if (tok.isPunct("(")) {
        ++i;
        ValueType inner = ValueType::Unknown;
        Tokens in = level(i, &inner);
        Tokens group{tok};
        group.insert(group.end(), in.begin(), in.end());
        if (i < t_.size()) group.push_back(t_[i]);  // ')'
        // A name right before the '(' calls a function: the call is one operand.
        size_t p = seg.size();
        while (p > 0 && seg[p - 1].kind == Unit::Blank) --p;
        if (p > 0 && seg[p - 1].kind == Unit::Operand && seg[p - 1].toks.size() == 1 && seg[p - 1].toks[0].kind == Token::Word &&
            !endsExpression(seg[p - 1].toks[0])) {
          Unit& call = seg[p - 1];
          call.type = callType(call.toks[0].text, in, inner);
          for (size_t b = p; b < seg.size(); ++b) call.toks.insert(call.toks.end(), seg[b].toks.begin(), seg[b].toks.end());
          seg.resize(p);
          call.toks.insert(call.toks.end(), group.begin(), group.end());
        } else {
          seg.push_back({group, inner, Unit::Operand, false});
        }
        if (i >= t_.size()) break;
        continue;
      }
      if (endsExpression(tok)) {
        flush();
        out.push_back(tok);
        continue;
      }
      Unit u{{tok}, ValueType::Unknown, Unit::Operand, tok.kind == Token::String};
      if (!tok.significant()) u.kind = Unit::Blank;
      else if (tok.isPunct("+")) u.kind = Unit::Plus;
      else if (tok.isPunct("-")) u.kind = Unit::Minus;
      else if (tok.isPunct("*") || tok.isPunct("/") || tok.isPunct("%")) u.kind = Unit::OtherOp;
      else if (tok.isPunct(".")) u.kind = Unit::OtherOp;  // joined below: a.b is one name
      else u.type = tok.kind == Token::String || tok.kind == Token::Number ? literalType(tok) : nameType(tok);
      // alias.column: the column's name gives the type
      if (u.kind == Unit::Operand && !seg.empty() && seg.back().kind == Unit::OtherOp && seg.back().toks[0].isPunct(".") && seg.size() >= 2) {
        Unit dot = seg.back();
        seg.pop_back();
        Unit& name = seg.back();
        name.toks.insert(name.toks.end(), dot.toks.begin(), dot.toks.end());
        name.toks.insert(name.toks.end(), u.toks.begin(), u.toks.end());
        name.type = u.type;
        continue;
      }
      seg.push_back(std::move(u));
    }
    flush();
    return out;
  }

  // One expression of a level: its '+' and '-' given SQL Server's meaning.
  Tokens expression(std::vector<Unit>& seg, ValueType* type) {
    auto flat = [&]() {
      Tokens t;
      for (auto& u : seg) t.insert(t.end(), u.toks.begin(), u.toks.end());
      return t;
    };
    // Terms between binary '+' and '-'; a sign after an operator or at the start is unary.
    struct Term {
      std::vector<size_t> units;
      ValueType type = ValueType::Unknown;
    };
    std::vector<Term> terms(1);
    std::vector<size_t> ops;  // unit index of each binary operator
    bool wantOperand = true, anyPlus = false;
    for (size_t k = 0; k < seg.size(); ++k) {
      const Unit& u = seg[k];
      if (u.kind == Unit::Blank) continue;
      if ((u.kind == Unit::Plus || u.kind == Unit::Minus) && !wantOperand) {
        ops.push_back(k);
        anyPlus = anyPlus || u.kind == Unit::Plus;
        terms.emplace_back();
        wantOperand = true;
        continue;
      }
      terms.back().units.push_back(k);
      wantOperand = u.kind != Unit::Operand;
    }
    for (Term& t : terms) {
      if (t.units.size() == 1) t.type = seg[t.units[0]].type;
      else if (!t.units.empty()) {
        // a product, a quotient or a signed value is a number
        ValueType w = ValueType::Integer;
        bool number = true;
        for (size_t k : t.units) {
          const Unit& u = seg[k];
          if (u.kind != Unit::Operand) continue;
          if (isNumber(u.type)) w = wider(w, u.type);
          else if (u.type != ValueType::Null) number = u.type == ValueType::Unknown ? number : false;
        }
        t.type = number ? w : ValueType::Unknown;
      }
    }
    if (type && terms.size() == 1) *type = terms[0].type;
    if (!anyPlus && std::none_of(terms.begin(), terms.end(), [](const Term& t) { return t.type == ValueType::Text; })) return flat();
    if (terms.size() < 2 || std::any_of(terms.begin(), terms.end(), [](const Term& t) { return t.units.empty(); })) return flat();

    auto termTokens = [&](const Term& t) {
      Tokens out;
      for (size_t k = t.units.front(); k <= t.units.back(); ++k) out.insert(out.end(), seg[k].toks.begin(), seg[k].toks.end());
      return out;
    };
    auto textLiteralNear = [&](size_t op) {
      size_t a = op, b = op;
      while (a > 0 && seg[a - 1].kind == Unit::Blank) --a;
      while (b + 1 < seg.size() && seg[b + 1].kind == Unit::Blank) ++b;
      return (a > 0 && seg[a - 1].literal) || (b + 1 < seg.size() && seg[b + 1].literal);
    };
    auto toNumber = [&](Tokens e, ValueType target) {
      Tokens out{{Token::Word, QStringLiteral("tsql_num")}, {Token::Punct, QStringLiteral("(")}};
      out.insert(out.end(), e.begin(), e.end());
      const Tokens tail{{Token::Punct, ","}, StringToken(target == ValueType::Integer ? "INT" : target == ValueType::Float ? "FLOAT" : "DECIMAL"),
                        {Token::Punct, ")"}};
      out.insert(out.end(), tail.begin(), tail.end());
      return out;
    };
    auto paren = [](Tokens e) {
      e.insert(e.begin(), {Token::Punct, "("});
      e.push_back({Token::Punct, ")"});
      return e;
    };
    auto isText = [](ValueType t) { return t == ValueType::Text; };

    Tokens acc = termTokens(terms[0]);
    ValueType at = terms[0].type;
    QString lastOp;
    bool accCompound = false;
    for (size_t n = 1; n < terms.size(); ++n) {
      const size_t opUnit = ops[n - 1];
      const bool plus = seg[opUnit].kind == Unit::Plus;
      Tokens b = termTokens(terms[n]);
      const ValueType bt = terms[n].type;
      const bool bCompound = terms[n].units.size() > 1;
      QString op = plus ? "+" : "-";
      ValueType rt = ValueType::Unknown;
      const bool known = at != ValueType::Unknown && at != ValueType::Date && bt != ValueType::Unknown && bt != ValueType::Date &&
                         !(at == ValueType::Null && bt == ValueType::Null);
      if (known) {
        if ((isText(at) || at == ValueType::Null) && (isText(bt) || bt == ValueType::Null)) {
          if (!plus) throw Refused(8117, "El tipo de datos del operando varchar no es válido para el operador subtract.");
          op = dialect_.concatenation;
          rt = ValueType::Text;
        } else if (isText(at)) {
          acc = toNumber(acc, bt);
          accCompound = false;
          rt = bt;
        } else if (isText(bt)) {
          b = toNumber(b, at);
          rt = at == ValueType::Null ? ValueType::Decimal : at;
        } else {
          rt = at == ValueType::Null ? bt : bt == ValueType::Null ? at : wider(at, bt);
        }
      } else if (plus && textLiteralNear(opUnit)) {
        op = dialect_.concatenation;
        rt = ValueType::Text;
      }
      // SQLite binds '||' tighter than any arithmetic: a compound side keeps its own grouping.
      if (!lastOp.isEmpty() && lastOp != op && accCompound) acc = paren(acc);
      if (bCompound && (op == dialect_.concatenation || op == "-")) b = paren(b);
      acc.push_back({Token::Space, " "});
      acc.push_back({Token::Punct, op});
      acc.push_back({Token::Space, " "});
      acc.insert(acc.end(), b.begin(), b.end());
      accCompound = true;
      lastOp = op;
      at = rt;
    }
    if (type) *type = at;
    // Blanks before the first term and after the last stay where they were.
    Tokens out;
    for (size_t k = 0; k < terms.front().units.front(); ++k) out.insert(out.end(), seg[k].toks.begin(), seg[k].toks.end());
    out.insert(out.end(), acc.begin(), acc.end());
    for (size_t k = terms.back().units.back() + 1; k < seg.size(); ++k) out.insert(out.end(), seg[k].toks.begin(), seg[k].toks.end());
    return out;
  }

  bool isDateCol(size_t i) const {
    if (i >= t_.size() || !schema_.isDateColumn) return false;
    const Token& tok = t_[i];
    QString name;
    if (tok.kind == Token::Word) name = tok.text;
    else if (tok.kind == Token::DoubleQuoted) name = tok.text.mid(1, tok.text.size() - 2);
    else return false;
    return schema_.isDateColumn(name);
  }
  // Whether the token at i closes a CONVERT to a date type: its result is a date.
  bool isDateConvert(size_t i) const {
    if (i >= t_.size() || !t_[i].isPunct(")")) return false;
    int depth = 0;
    for (size_t k = i + 1; k-- > 0;) {
      if (t_[k].isPunct(")")) ++depth;
      else if (t_[k].isPunct("(") && --depth == 0) {
        const size_t f = prevSig(t_, k), a = nextSig(t_, k + 1);
        if (f == size_t(-1) || t_[f].text.compare(dialect_.convertFunction, Qt::CaseInsensitive) != 0 || a >= t_.size() || t_[a].kind != Token::String) return false;
        const QString type = StringValue(t_[a]);
        return type.contains("DATE");
      }
    }
    return false;
  }

  void toDate(size_t i) {
    QString c = CanonicalDateAny(StringValue(t_[i]));
    if (!c.isEmpty()) t_[i] = StringToken(c);
  }

  // Date literals compared with, or stored into, date columns become dates.
  void dates() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != Token::String) continue;
      size_t p = prevSig(t_, i), n = nextSig(t_, i + 1);
      if (p != size_t(-1) && (isComparison(t_[p]) || t_[p].is("BETWEEN") || t_[p].is("AND"))) {
        size_t col = prevSig(t_, p);
        // col op 'x', col BETWEEN 'x' AND 'y'
        if (t_[p].is("AND")) {
          size_t x = prevSig(t_, p), b = x == size_t(-1) ? x : prevSig(t_, x);
          if (b != size_t(-1) && t_[b].is("BETWEEN")) col = prevSig(t_, b); else col = size_t(-1);
        }
        if (col != size_t(-1) && (isDateCol(col) || isDateConvert(col))) { toDate(i); continue; }
      }
      if (n < t_.size() && isComparison(t_[n]) && isDateCol(nextSig(t_, n + 1))) { toDate(i); continue; }
    }
    insertValues();
  }

  // INSERT INTO t (c1, c2, ...) VALUES (v1, v2, ...): a literal for a date column is a date.
  void insertValues() {
    size_t f = nextSig(t_, 0);
    if (f >= t_.size() || !t_[f].is("INSERT")) return;
    size_t open = f;
    while (open < t_.size() && !t_[open].isPunct("(") && !t_[open].is("VALUES")) ++open;
    if (open >= t_.size() || !t_[open].isPunct("(")) return;
    size_t close = closeParen(t_, open);
    QStringList cols;
    for (size_t i = open + 1; i < close; ++i)
      if (t_[i].kind == Token::Word || t_[i].kind == Token::DoubleQuoted) cols << QString(t_[i].text).remove('"');
    size_t v = nextSig(t_, close + 1);
    if (v >= t_.size() || !t_[v].is("VALUES")) return;
    size_t vo = nextSig(t_, v + 1);
    if (vo >= t_.size() || !t_[vo].isPunct("(")) return;
    size_t vc = closeParen(t_, vo);
    int idx = 0, depth = 0;
    for (size_t i = vo + 1; i < vc; ++i) {
      if (t_[i].isPunct("(")) ++depth;
      else if (t_[i].isPunct(")")) --depth;
      else if (depth == 0 && t_[i].isPunct(",")) ++idx;
      else if (depth == 0 && t_[i].kind == Token::String && idx < cols.size() && schema_.isDateColumn &&
               schema_.isDateColumn(cols[idx]))
        toDate(i);
    }
  }

  Tokens t_;
  const Schema& schema_;
  const Dialect& dialect_;
  bool national_;
};

// Takes out the literals that stand as a whole operand where SQLite accepts a parameter: a value
// of INSERT ... VALUES (...) or of an INSERT ... SELECT's select list, and the right side of `column op literal` followed by the end, AND,
// OR, ',', ')', WHERE, GROUP, ORDER, HAVING, LIMIT or THEN. Literals elsewhere (ORDER BY 1, type lengths, DDL) stay.
std::vector<Literal> parameterize(Tokens& t) {
  std::vector<Literal> out;
  const size_t f = nextSig(t, 0);
  if (f >= t.size() || !(t[f].is("SELECT") || t[f].is("INSERT") || t[f].is("UPDATE") || t[f].is("DELETE"))) return out;
  for (const Token& x : t)
    if (x.kind == Token::Param) return out;  // the caller's own parameters are numbered by position
  size_t vo = t.size(), vc = t.size();
  if (t[f].is("INSERT"))
    for (size_t i = f; i < t.size(); ++i)
      if (t[i].is("VALUES")) {
        vo = nextSig(t, i + 1);
        if (vo < t.size() && t[vo].isPunct("(")) vc = closeParen(t, vo);
        else vo = t.size();
        break;
      }
  // INSERT ... SELECT: the first query's own select list (its values go into the columns, so a
  // bound value stores as the literal would; no result names them). A batch of finished lines
  // sends one such statement per draft, differing only in these values.
  size_t so = t.size(), sf = t.size();
  if (t[f].is("INSERT") && vo == t.size()) {
    int depth = 0;
    for (size_t i = f; i < t.size(); ++i) {
      depth += t[i].isPunct("(") ? 1 : t[i].isPunct(")") ? -1 : 0;
      if (depth != 0) continue;
      if (so == t.size() && t[i].is("SELECT")) so = i;
      else if (so != t.size() && (t[i].is("FROM") || t[i].is("WHERE") || t[i].is("UNION") || t[i].is("GROUP") || t[i].is("ORDER"))) {
        sf = i;
        break;
      }
    }
    if (so != t.size()) {
      const size_t d = nextSig(t, so + 1);
      if (d < t.size() && (t[d].is("DISTINCT") || t[d].is("ALL"))) so = t.size();  // literals there decide which rows are distinct
    }
  }
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Token::String && t[i].kind != Token::Number) continue;
    const size_t p = prevSig(t, i), n = nextSig(t, i + 1);
    if (p == size_t(-1)) continue;
    bool operand = false;
    if (i > so && i < sf && (p == so || t[p].isPunct(",")) && (n >= t.size() || n == sf || t[n].isPunct(","))) {
      // Only the list's own level: nested parentheses are expressions of their own.
      int depth = 0;
      for (size_t k = so + 1; k < i; ++k) depth += t[k].isPunct("(") ? 1 : t[k].isPunct(")") ? -1 : 0;
      operand = depth == 0;
    } else if (i > vo && i < vc && (t[p].isPunct("(") || t[p].isPunct(",")) && n < t.size() && (t[n].isPunct(",") || t[n].isPunct(")"))) {
      // Only the VALUES list's own level: nested parentheses are expressions of their own.
      int depth = 0;
      for (size_t k = vo + 1; k < i; ++k) depth += t[k].isPunct("(") ? 1 : t[k].isPunct(")") ? -1 : 0;
      operand = depth == 0;
    } else if (isComparison(t[p])) {
      const size_t c = prevSig(t, p);
      operand = c != size_t(-1) && (t[c].kind == Token::Word || t[c].kind == Token::DoubleQuoted) &&
                (n >= t.size() || t[n].is("AND") || t[n].is("OR") || t[n].isPunct(",") || t[n].isPunct(")") || t[n].is("WHERE") ||
                 t[n].is("GROUP") || t[n].is("ORDER") || t[n].is("HAVING") || t[n].is("LIMIT") || t[n].is("THEN"));
    }
    if (!operand) continue;
    Literal l{Literal::Text, {}};
    if (t[i].kind == Token::String) {
      l.text = StringValue(t[i]);
    } else {
      bool ok = false;
      const QString& v = t[i].text;
      if (v.contains('.') || v.contains('e') || v.contains('E')) {
        l.kind = Literal::Real;
        l.real = v.toDouble(&ok);
      } else {
        l.kind = Literal::Integer;
        l.integer = v.toLongLong(&ok);
      }
      if (!ok) continue;  // beyond 64 bits: SQLite reads it as it is written
    }
    out.push_back(std::move(l));
    t[i] = {Token::Param, QStringLiteral("?")};
  }
  return out;
}

}  // namespace

// The statements of one batch, translated one at a time.
class Builder {
public:
  Builder(const QString& tsql, const Schema& schema, const Dialect& dialect, bool national = false)
      : reader_(tsql), schema_(schema), dialect_(dialect), national_(national) {}

  std::vector<Node> all() { return build(false); }
  // The next step that does something; false at the batch's end.
  bool next(Node& out) {
    while (!reader_.atEnd()) {
      Node n = buildOne();
      if (n.kind == Node::Sql && n.sql.isEmpty()) continue;
      out = std::move(n);
      return true;
    }
    return false;
  }

private:
  static const Token& sig(const Tokens& t, int nth) {
    static const Token none{Token::Space, {}};
    for (const Token& x : t)
      if (x.significant() && nth-- == 0) return x;
    return none;
  }

  std::vector<Node> build(bool single) {
    std::vector<Node> out;
    while (!reader_.atEnd()) {
      Node n = buildOne();
      if (!(n.kind == Node::Sql && n.sql.isEmpty())) out.push_back(std::move(n));
      if (single) break;
    }
    return out;
  }

  Node buildOne() {
    Tokens st = reader_.take();
    const Token& first = sig(st, 0);
    const Token& second = sig(st, 1);
    if (!isKnown(first)) throw Unsupported(first.text.toUpper());
    if (first.is("GO")) return {Node::Sql, {}, {}, {}, {}};
    if (first.is("BEGIN") || first.is("COMMIT") || first.is("ROLLBACK")) {
      if (second.significant() && !(second.is("TRANSACTION") || second.is("TRAN") || second.is("WORK")))
        throw Unsupported(first.text.toUpper() + " " + second.text.toUpper());
      if (first.is("BEGIN") && !second.significant()) throw Unsupported("BEGIN ... END");
      return {first.is("BEGIN") ? Node::BeginTran : first.is("COMMIT") ? Node::CommitTran : Node::RollbackTran, {}, {}, {}, {}};
    }
    if (first.is("RAISERROR")) {
      // RAISERROR('text', severity, state): the batch reports the text as the server's error.
      size_t k = 0;
      while (!st[k].is("RAISERROR")) ++k;
      k = nextSig(st, k + 1);
      if (k < st.size() && st[k].text == "(") k = nextSig(st, k + 1);
      if (k >= st.size() || st[k].kind != Token::String) throw Unsupported("RAISERROR sin texto");
      return {Node::Raise, StringValue(st[k]), {}, {}, {}};
    }
    if (first.is("THROW")) {
      // THROW number, 'text', state: the batch stops with that number and text.
      std::vector<size_t> k;
      for (size_t i = 0; i < st.size(); ++i)
        if (st[i].significant()) k.push_back(i);
      if (k.size() != 6 || st[k[1]].kind != Token::Number || !st[k[2]].isPunct(",") || st[k[3]].kind != Token::String ||
          !st[k[4]].isPunct(",") || st[k[5]].kind != Token::Number)
        throw Unsupported("THROW sin número, texto y estado");
      Node n{Node::Raise, StringValue(st[k[3]]), {}, {}, {}};
      n.number = st[k[1]].text.toLong();
      return n;
    }
    if (first.is("SET")) {
      // Of the session's settings, only XACT_ABORT changes what a batch does here; NOCOUNT's row
      // counts are no result here either way.
      const Token& third = sig(st, 2);
      if (second.is("NOCOUNT") && (third.is("ON") || third.is("OFF")) && !sig(st, 3).significant()) return {Node::Sql, {}, {}, {}, {}};
      if (!second.is("XACT_ABORT") || !(third.is("ON") || third.is("OFF")) || sig(st, 3).significant())
        throw Unsupported("SET " + second.text.toUpper());
      return {Node::XactAbort, third.text.toUpper(), {}, {}, {}};
    }
    if (first.is("ELSE")) throw Unsupported("ELSE sin IF");
    if (first.is("IF")) {
      // IF <condition> statement [ELSE statement]
      size_t k = 0;
      while (!st[k].is("IF")) ++k;
      StatementRewriter rw(Tokens(st.begin() + long(k) + 1, st.end()), schema_, dialect_, national_);
      Tokens q = Tokenize(dialect_.ifPrefix);
      const Tokens& c = rw.runTokens();
      size_t from = 0, to = c.size();
      while (from < to && !c[from].significant()) ++from;
      while (to > from && !c[to - 1].significant()) --to;
      q.insert(q.end(), c.begin() + long(from), c.begin() + long(to));
      const Tokens suffix = Tokenize(dialect_.ifSuffix);
      q.insert(q.end(), suffix.begin(), suffix.end());
      Node n = statement(q, Node::If);
      if (reader_.atEnd()) throw Unsupported("IF sin instrucción");
      n.then = build(true);
      if (!reader_.atEnd() && sig(reader_.peek(), 0).is("ELSE")) {
        reader_.take();
        if (reader_.atEnd()) throw Unsupported("ELSE sin instrucción");
        n.otherwise = build(true);
      }
      return n;
    }
    StatementRewriter rw(std::move(st), schema_, dialect_, national_);
    return statement(rw.runTokens(), Node::Sql);
  }

  // A translated statement, its literals taken out; statements of one shape share one text.
  Node statement(Tokens& t, Node::Kind kind) {
    Node n{kind, {}, {}, {}, parameterize(t)};
    n.sql = Join(t).trimmed();
    if (!n.literals.empty()) {
      auto it = shapes_.constFind(n.sql);
      if (it != shapes_.constEnd()) n.sql = *it;
      else shapes_.insert(n.sql, n.sql);
    }
    return n;
  }

  StatementReader reader_;
  const Schema& schema_;
  const Dialect& dialect_;
  bool national_;
  QHash<QString, QString> shapes_;
};

bool Closed(const Token& t) {
  if (t.kind != Token::String && t.kind != Token::Bracketed && t.kind != Token::DoubleQuoted) return true;
  const QChar close = t.kind == Token::Bracketed ? ']' : t.kind == Token::DoubleQuoted ? '"' : '\'';
  const QString& x = t.text;
  int i = t.kind == Token::String && !x.isEmpty() && x[0] != '\'' ? 2 : 1;  // N'...'
  while (i < x.size()) {
    if (x[i] == close) {
      if (i + 1 < x.size() && x[i + 1] == close) {
        i += 2;
        continue;
      }
      return i == x.size() - 1;
    }
    ++i;
  }
  return false;
}

QString WithLiterals(const Node& node) {
  if (node.literals.empty()) return node.sql;
  QString out;
  size_t next = 0;
  for (const Token& t : Tokenize(node.sql)) {
    if (t.kind != Token::Param || next >= node.literals.size()) {
      out += t.text;
      continue;
    }
    const Literal& l = node.literals[next++];
    out += l.kind == Literal::Text ? StringToken(l.text).text
         : l.kind == Literal::Integer ? QString::number(l.integer)
                                      : QString::number(l.real, 'g', 17);
  }
  return out;
}

const Dialect& SqliteDialect() {
  // The engine registers tsql_convert and the SQL Server functions it keeps the names of.
  static const Dialect d{
      // LEFT and RIGHT are join words to SQLite: as functions they need names of their own.
      {{"ISNULL", "IFNULL"}, {"SUBSTRING", "SUBSTR"}, {"LEFT", "tsql_left"}, {"RIGHT", "tsql_right"}},
      "tsql_convert",
      QRegularExpression(R"(^(INT|INTEGER|BIGINT|SMALLINT|TINYINT|BIT|FLOAT|REAL|MONEY|DECIMAL(\(\d+(,\d+)?\))?|NUMERIC(\(\d+(,\d+)?\))?|N?VARCHAR(\((\d+|MAX)\))?|N?CHAR(\(\d+\))?|N?TEXT|SMALLDATETIME|DATETIME|DATE)$)"),
      "||",
      "LIMIT",
      "SELECT CASE WHEN ",
      " THEN 1 ELSE 0 END",
  };
  return d;
}

BatchReader::BatchReader(const QString& tsql, const Schema& schema, bool national, const Dialect& dialect)
    : b_(std::make_unique<Builder>(tsql, schema, dialect, national)) {}
BatchReader::~BatchReader() = default;
bool BatchReader::next(Node& out) { return b_->next(out); }

std::vector<Node> TranslateBatch(const QString& tsql, const Schema& schema, const Dialect& dialect) {
  // GO alone on a line ends a batch; here it only separates statements.
  return Builder(tsql, schema, dialect).all();
}

}  // namespace ado::sql
