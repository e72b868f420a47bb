#include "TsqlToSqlite.h"
#include <QRegularExpression>
#include <algorithm>

namespace ado::sql {

namespace {

using Tokens = std::vector<Token>;

// Keywords that open a statement at depth 0.
const char* kStarters[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "IF",
                           "ELSE", "CREATE", "DROP", "ALTER", "GO", "DECLARE", "EXEC", "EXECUTE",
                           "PRINT", "RETURN", "WHILE", "SET", "USE", "TRUNCATE", "MERGE", "WITH"};
// Of those, the ones this transport gives SQL Server's meaning to.
const char* kKnown[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "IF",
                        "ELSE", "CREATE", "DROP", "ALTER", "GO"};

// Function renames (SQL Server name, SQLite name); the rest are registered with the engine.
const std::pair<const char*, const char*> kRenames[] = {{"ISNULL", "IFNULL"}, {"SUBSTRING", "SUBSTR"}};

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

std::vector<Tokens> SplitStatements(const Tokens& tokens) {
  std::vector<Tokens> out;
  Tokens cur;
  int depth = 0;
  auto flush = [&] {
    if (std::any_of(cur.begin(), cur.end(), [](const Token& t) { return t.significant(); })) out.push_back(cur);
    cur.clear();
  };
  auto firstWord = [&]() -> const Token* {
    for (auto& t : cur)
      if (t.significant()) return &t;
    return nullptr;
  };
  auto curHas = [&](const char* w) {
    return std::any_of(cur.begin(), cur.end(), [&](const Token& t) { return t.is(w); });
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.isPunct("(")) ++depth;
    if (t.isPunct(")")) --depth;
    if (depth == 0 && t.isPunct(";")) { flush(); continue; }
    if (depth == 0 && isStarter(t) && firstWord()) {
      const Token* f = firstWord();
      const size_t p = prevSig(cur, cur.size());
      const Token* prev = p == size_t(-1) ? nullptr : &cur[p];
      bool split = true;
      if (t.is("SELECT") && prev && (prev->is("UNION") || prev->is("ALL") || prev->is("EXCEPT") || prev->is("INTERSECT")))
        split = false;
      if (t.is("SELECT") && (f->is("INSERT") && !curHas("VALUES") && !curHas("SELECT"))) split = false;
      if (t.is("SELECT") && f->is("CREATE")) split = false;
      if (t.is("SET") && (f->is("UPDATE") || (prev && prev->is("TRANSACTION")))) split = false;
      if (t.is("WITH") && prev) split = false;  // table hints, WITH in CREATE
      if ((t.is("DELETE") || t.is("UPDATE")) && prev && prev->is("ON")) split = false;
      if (f->is("CREATE") && (curHas("TRIGGER"))) split = false;
      if (split) flush();
    }
    cur.push_back(t);
  }
  flush();
  return out;
}

namespace {

class StatementRewriter {
public:
  StatementRewriter(Tokens t, const Schema& s) : t_(std::move(t)), schema_(s) {}

  QString run() {
    for (auto& tok : t_)
      if (tok.kind == Token::Word && tok.text.startsWith('@')) throw Unsupported("variable " + tok.text);
    dropOwner();
    brackets();
    top();
    convert();
    renames();
    concatenation();
    dates();
    return Join(t_).trimmed();
  }

private:
  void dropOwner() {
    for (size_t i = 0; i + 1 < t_.size(); ++i)
      if (t_[i].is("dbo") && t_[i + 1].isPunct(".")) t_.erase(t_.begin() + long(i), t_.begin() + long(i) + 2);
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
      t_.insert(t_.begin() + long(at), {{Token::Space, " "}, {Token::Word, "LIMIT"}, {Token::Space, " "}, {Token::Number, n}});
      // TOP n and the blank after it go; the blank before stays.
      size_t eraseTo = endTop + 1;
      if (eraseTo < t_.size() && t_[eraseTo].kind == Token::Space) ++eraseTo;
      t_.erase(t_.begin() + long(j), t_.begin() + long(eraseTo));
      --i;
    }
  }

  // CONVERT(type, expr [, style]) becomes tsql_convert('type', expr [, style]), registered with the engine.
  void convert() {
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
      static const QRegularExpression known(R"(^(INT|INTEGER|BIGINT|SMALLINT|TINYINT|BIT|FLOAT|REAL|MONEY|DECIMAL(\(\d+(,\d+)?\))?|NUMERIC(\(\d+(,\d+)?\))?|N?VARCHAR(\((\d+|MAX)\))?|N?CHAR(\(\d+\))?|N?TEXT|SMALLDATETIME|DATETIME|DATE)$)");
      if (!known.match(type).hasMatch()) throw Unsupported("CONVERT(" + type + ", ...)");
      t_[i].text = "tsql_convert";
      t_.erase(t_.begin() + long(open) + 1, t_.begin() + long(comma));
      t_.insert(t_.begin() + long(open) + 1, StringToken(type));
    }
  }

  void renames() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (t_[i].kind != Token::Word) continue;
      size_t n = nextSig(t_, i + 1);
      if (n >= t_.size() || !t_[n].isPunct("(")) continue;
      for (auto [from, to] : kRenames)
        if (t_[i].is(from)) t_[i].text = to;
    }
  }

  // '+' next to a text literal concatenates in SQL Server.
  void concatenation() {
    for (size_t i = 0; i < t_.size(); ++i) {
      if (!t_[i].isPunct("+")) continue;
      size_t p = prevSig(t_, i), n = nextSig(t_, i + 1);
      if ((p != size_t(-1) && t_[p].kind == Token::String) || (n < t_.size() && t_[n].kind == Token::String))
        t_[i].text = "||";
    }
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
  static bool isComparison(const Token& t) {
    return t.kind == Token::Punct && (t.text == "=" || t.text == "<" || t.text == ">" || t.text == ">=" ||
                                      t.text == "<=" || t.text == "<>" || t.text == "!=");
  }
  // Whether the token at i closes a CONVERT to a date type: its result is a date.
  bool isDateConvert(size_t i) const {
    if (i >= t_.size() || !t_[i].isPunct(")")) return false;
    int depth = 0;
    for (size_t k = i + 1; k-- > 0;) {
      if (t_[k].isPunct(")")) ++depth;
      else if (t_[k].isPunct("(") && --depth == 0) {
        const size_t f = prevSig(t_, k), a = nextSig(t_, k + 1);
        if (f == size_t(-1) || !t_[f].is("tsql_convert") || a >= t_.size() || t_[a].kind != Token::String) return false;
        const QString type = StringValue(t_[a]);
        return type.contains("DATE");
      }
    }
    return false;
  }

  void toDate(size_t i) {
    QString c = CanonicalDate(StringValue(t_[i]));
    if (!c.isEmpty()) t_[i] = StringToken(c);
  }

  // Date literals written dd/mm/yyyy compared with, or stored into, date columns become dates.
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
      if (t_[i].kind == Token::Word || t_[i].kind == Token::DoubleQuoted) cols << t_[i].text.remove('"');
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
};

QString rewrite(const Tokens& t, const Schema& s) { return StatementRewriter(t, s).run(); }

Tokens significantOnly(const Tokens& t) {
  Tokens r;
  for (auto& x : t)
    if (x.significant()) r.push_back(x);
  return r;
}

std::vector<Node> build(const std::vector<Tokens>& stmts, size_t& i, const Schema& schema, bool single);

Node buildOne(const std::vector<Tokens>& stmts, size_t& i, const Schema& schema) {
  const Tokens& st = stmts[i];
  Tokens sig = significantOnly(st);
  const Token& first = sig.front();
  if (!isKnown(first)) throw Unsupported(first.text.toUpper());
  if (first.is("GO")) { ++i; return {Node::Sql, {}, {}, {}}; }
  if (first.is("BEGIN") || first.is("COMMIT") || first.is("ROLLBACK")) {
    if (sig.size() > 1 && !(sig[1].is("TRANSACTION") || sig[1].is("TRAN") || sig[1].is("WORK")))
      throw Unsupported(first.text.toUpper() + " " + sig[1].text.toUpper());
    if (first.is("BEGIN") && sig.size() == 1) throw Unsupported("BEGIN ... END");
    ++i;
    return {first.is("BEGIN") ? Node::BeginTran : first.is("COMMIT") ? Node::CommitTran : Node::RollbackTran, {}, {}, {}};
  }
  if (first.is("ELSE")) throw Unsupported("ELSE sin IF");
  if (first.is("IF")) {
    // IF <condition> statement [ELSE statement]
    size_t k = 0;
    while (!st[k].is("IF")) ++k;
    Node n{Node::If, "SELECT CASE WHEN " + rewrite(Tokens(st.begin() + long(k) + 1, st.end()), schema) + " THEN 1 ELSE 0 END", {}, {}};
    ++i;
    if (i >= stmts.size()) throw Unsupported("IF sin instrucción");
    n.then = build(stmts, i, schema, true);
    if (i < stmts.size()) {
      Tokens s2 = significantOnly(stmts[i]);
      if (s2.front().is("ELSE")) {
        ++i;
        if (i >= stmts.size()) throw Unsupported("ELSE sin instrucción");
        n.otherwise = build(stmts, i, schema, true);
      }
    }
    return n;
  }
  ++i;
  return {Node::Sql, rewrite(st, schema), {}, {}};
}

std::vector<Node> build(const std::vector<Tokens>& stmts, size_t& i, const Schema& schema, bool single) {
  std::vector<Node> out;
  while (i < stmts.size()) {
    Node n = buildOne(stmts, i, schema);
    if (!(n.kind == Node::Sql && n.sql.isEmpty())) out.push_back(std::move(n));
    if (single) break;
  }
  return out;
}

}  // namespace

std::vector<Node> TranslateBatch(const QString& tsql, const Schema& schema) {
  // GO alone on a line ends a batch; here it only separates statements.
  const std::vector<Tokens> stmts = SplitStatements(Tokenize(tsql));
  size_t i = 0;
  return build(stmts, i, schema, false);
}

}  // namespace ado::sql
