/*
 * Rewrites T-SQL text for Oracle and prepares scripts for the Oracle runner. Translate tokenizes a
 * statement once into a Traductor, whose nivel walks one parenthesis level at a time: it copies
 * tokens unless a rule rewrites them, and it recurses into each parenthesis with its own clause
 * state. The lookup tables are function-local statics shared by every call. Synonyms,
 * NormaliseScript and ScriptStatements work on plain text, not tokens, and a script is normalised
 * before it is split.
 */
#include "OracleDialect.h"
#include "Registry.h"
#include "Text.h"
#include "SqlTokens.h"
#include <QHash>
#include <QRegularExpression>

using basic::InStr;
using basic::Replace;

namespace oracle {

// A string literal compared with one of these columns becomes a TO_DATE call; compared with any
// other column it stays text.
const QStringList& DateColumns() {
  static const QStringList cols = {
      "FECHA", "FECHAD", "FECHAH", "VENCIMIENTO", "FECHASUBDIARIO", "FECHAENTREGA", "FECHA_A_VENCER", "FECHA_DMR",
      "INGRESO", "EGRESO", "FECHAHORA_GRABACION", "FECHAHORA_MODIFICACION", "FECHA_COMPRA", "FECHA_REVALUACION",
      "VENCIMIENTO_REGISTRO", "VENCIMIENTO_SEGURO", "VTO_VTV", "VTO_C_VERDE", "VTO_SEGURO", "FECHAAVISO",
      "FECHAALARMA", "FECHALEIDO", "FECHAPRESENTACION", "FECHAVTOPRESENTACION", "FECHA_CIERRE", "FECHAMOV",
      "FECHA_DESDE", "FECHA_HASTA", "FECHA_ALTA", "FECHA_MODIFICACION", "\"FECHA DESDE\"", "\"FECHA HASTA\"",
      "FECHA_INICIO", "FECHA_FINALIZACION", "FECHA_RENDICION", "ACARGODESDE", "FECHACASAMIENTO", "FECHAINGRESO",
      "FECHANACIMIENTO", "FECHAINGRESOANTERIOR", "FECHAEGRESO", "VENCECONTRATO", "FECHAALTA", "PDESDE", "PHASTA",
      "FECHAPROCESO", "FECHAHORAENTREVISTA", "FECHAOPERATIVA", "FECHAPAGO", "FECHAHORA", "FECHASOLICITUD",
      "FECHACARGA", "FECHACOMPROMETIDO", "FECHAORDENCPRA", "VENCEM", "VENCER", "FECHA_GRABACION", "FHOFERTADESDE",
      "FHOFERTAHASTA", "FHOPERATIVA", "FHALTA", "FHCIERRE", "COT_FECHA", "FECHAESTINCIO", "FECHAESTFIN",
      "FECHAFINALIZACION", "FECHAENCPTE", "FECHAINCIO", "FECHAFIN", "FECHAREALINICIO", "FECHAREALFIN",
      "FECHAINVIADO", "FECHARECIBIDO", "ACTUALIZADO", "FECHA_ANULACION", "DIAMOLIENDA", "DIAMEZCLA",
      "FECHAEMISION", "FINALIZADO", "SINCRONIZADO", "VENCEA", "VENCEB", "VENCEC", "VENCEE", "VENCEX"};
  return cols;
}

namespace {

using ado::sql::Token;

bool isDateColumn(const QString& name) {
  for (const QString& c : DateColumns())
    if (basic::TextEq(c, name) || basic::TextEq(c, "\"" + name + "\"")) return true;
  return false;
}

// Oracle's reserved words: a bracketed name that is one keeps its quotes.
bool reserved(const QString& w) {
  static const QStringList words = {
      "ACCESS", "ADD", "ALL", "ALTER", "AND", "ANY", "AS", "ASC", "AUDIT", "BETWEEN", "BY", "CHAR", "CHECK", "CLUSTER",
      "COLUMN", "COMMENT", "COMPRESS", "CONNECT", "CREATE", "CURRENT", "DATE", "DECIMAL", "DEFAULT", "DELETE", "DESC",
      "DISTINCT", "DROP", "ELSE", "EXCLUSIVE", "EXISTS", "FILE", "FLOAT", "FOR", "FROM", "GRANT", "GROUP", "HAVING",
      "IDENTIFIED", "IMMEDIATE", "IN", "INCREMENT", "INDEX", "INITIAL", "INSERT", "INTEGER", "INTERSECT", "INTO", "IS",
      "LEVEL", "LIKE", "LOCK", "LONG", "MAXEXTENTS", "MINUS", "MLSLABEL", "MODE", "MODIFY", "NOAUDIT", "NOCOMPRESS",
      "NOT", "NOWAIT", "NULL", "NUMBER", "OF", "OFFLINE", "ON", "ONLINE", "OPTION", "OR", "ORDER", "PCTFREE", "PRIOR",
      "PUBLIC", "RAW", "RENAME", "RESOURCE", "REVOKE", "ROW", "ROWID", "ROWNUM", "ROWS", "SELECT", "SESSION", "SET",
      "SHARE", "SIZE", "SMALLINT", "START", "SUCCESSFUL", "SYNONYM", "SYSDATE", "TABLE", "THEN", "TO", "TRIGGER", "UID",
      "UNION", "UNIQUE", "UPDATE", "USER", "VALIDATE", "VALUES", "VARCHAR", "VARCHAR2", "VIEW", "WHENEVER", "WHERE", "WITH"};
  return words.contains(w.toUpper());
}

// [Name]: a plain name goes unquoted (Oracle folds it to capitals, as it stores it); any other
// name is quoted in capitals.
QString bracketName(const QString& bracketed) {
  const QString inner = bracketed.mid(1, bracketed.size() - 2).replace("]]", "]");
  static const QRegularExpression plain("^[A-Za-z][A-Za-z0-9_$#]*$");
  // The brackets are dropped and ]] becomes ]. Then [Codigo] gives Codigo, [Order] is reserved and
  // gives "ORDER", and [Cod Art] has a space and gives "COD ART".
  if (plain.match(inner).hasMatch() && !reserved(inner)) return inner;
  return "\"" + inner.toUpper().replace("\"", "\"\"") + "\"";
}

// A text literal that stands for a date, as Oracle reads it whatever NLS_DATE_FORMAT says; empty
// when the text is no date form the tool sends.
QString dateLiteral(const Token& t) {
  const QString v = ado::sql::StringValue(t);
  struct Form { const char* pattern; const char* format; };
  static const Form forms[] = {
      {"^\\d{8}$", "YYYYMMDD"},
      {"^\\d{8} \\d{2}:\\d{2}:\\d{2}$", "YYYYMMDD HH24:MI:SS"},
      {"^\\d{8} \\d{2}:\\d{2}$", "YYYYMMDD HH24:MI"},
      {"^\\d{4}-\\d{2}-\\d{2}$", "YYYY-MM-DD"},
      {"^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$", "YYYY-MM-DD\"T\"HH24:MI:SS"},
      {"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$", "YYYY-MM-DD HH24:MI:SS"},
      {"^\\d{2}/\\d{2}/\\d{4}$", "DD/MM/YYYY"},
  };
  // The patterns are anchored, so a text matches one form at most. An eight-digit text gets
  // TO_DATE(text,'YYYYMMDD'), and any other shape gives empty, which leaves the literal as it was.
  for (const Form& f : forms)
    if (QRegularExpression(f.pattern).match(v).hasMatch()) return "TO_DATE('" + v + "','" + f.format + "')";
  return {};
}

// A LIKE pattern with SQL Server's escapes ([%], [_], [[]) as Oracle's: a backslash and an ESCAPE
// clause. Empty when the pattern has none.
QString likeLiteral(const Token& t) {
  const QString v = ado::sql::StringValue(t);
  // Empty tells the caller to keep the token unchanged.
  if (!v.contains('[')) return {};
  QString out;
  for (int i = 0; i < v.size(); ++i) {
    // A bracket holding %, _ or [, closed two places on, becomes that character after a backslash,
    // and the loop jumps past the closing bracket: 'A[%]B' becomes 'A\%B'.
    if (v[i] == '[' && i + 2 < v.size() && v[i + 2] == ']' && QString("%_[").contains(v[i + 1])) {
      out += '\\';
      out += v[i + 1];
      i += 2;
    } else if (v[i] == '[') {
      return {};  // a character class: no Oracle LIKE form
    } else {
      // A backslash already in the pattern is doubled, because the backslash is the output's
      // ESCAPE character.
      if (v[i] == '\\') out += '\\';
      out += v[i];
    }
  }
  // A national literal keeps its N prefix, and StringToken quotes the rewritten text again.
  const bool nacional = t.text.startsWith('N') || t.text.startsWith('n');
  return (nacional ? "N" : "") + ado::sql::StringToken(out).text + " ESCAPE '\\'";
}

// T-SQL's type names in a CAST, as Oracle names them.
QString castType(const QString& w) {
  static const QHash<QString, QString> types = {{"BIGINT", "NUMBER(19)"}, {"TINYINT", "NUMBER(3)"}, {"BIT", "NUMBER(1)"},
                                                {"MONEY", "NUMBER(19,4)"}, {"NVARCHAR", "NVARCHAR2"}, {"VARCHAR", "VARCHAR2"},
                                                {"DATETIME", "DATE"}, {"SMALLDATETIME", "DATE"}, {"DATETIME2", "TIMESTAMP"}};
  return types.value(w.toUpper());
}

class Traductor {
public:
  // sql_ is declared before t_, so it exists before the tokens are taken from it.
  explicit Traductor(const QString& sql) : sql_(sql), t_(ado::sql::Tokenize(sql_)) {}
  QString todo() { return nivel(0, t_.size()); }

private:
  QString sql_;
  std::vector<Token> t_;

  size_t sig(size_t i, size_t to) const {
    while (i < to && !t_[i].significant()) ++i;
    return i;
  }
  // Searches back over the whole token list, not just the current level, and gives -1 at the
  // statement's start.
  long prevSig(long i) const {
    for (--i; i >= 0; --i)
      if (t_[size_t(i)].significant()) return i;
    return -1;
  }
  // Counts nesting from the parenthesis at `open`. It gives t_.size() when that parenthesis is
  // never closed, and callers clip that value or treat it as the end.
  size_t cierre(size_t open) const {
    int depth = 0;
    for (size_t i = open; i < t_.size(); ++i) {
      if (t_[i].isPunct("(")) ++depth;
      else if (t_[i].isPunct(")") && --depth == 0) return i;
    }
    return t_.size();
  }
  // The arguments of the call whose parenthesis opens at `open` (token ranges, commas at its depth).
  std::vector<std::pair<size_t, size_t>> argumentos(size_t open, size_t close) const {
    std::vector<std::pair<size_t, size_t>> args;
    size_t from = open + 1;
    // Nested parentheses are jumped over whole, so their commas do not split: CONVERT(VARCHAR(10),
    // x, 103) gives three ranges. Even an empty call gives one range.
    for (size_t i = open + 1; i < close; ++i) {
      if (t_[i].isPunct("(")) i = cierre(i);
      else if (t_[i].isPunct(",")) { args.push_back({from, i}); from = i + 1; }
    }
    args.push_back({from, close});
    return args;
  }
  bool comparacion(const Token& x) const {
    for (const char* op : {"=", "<", ">", "<=", ">=", "<>", "!="})
      if (x.isPunct(op)) return true;
    return false;
  }
  bool columnaFecha(long c) const {
    if (c < 0) return false;
    const Token& x = t_[size_t(c)];
    if (x.kind == Token::Word) return isDateColumn(x.text);
    if (x.kind == Token::Bracketed || x.kind == Token::DoubleQuoted) return isDateColumn(x.text.mid(1, x.text.size() - 2));
    return false;
  }
  // Whether the literal at i is compared with (or assigned to) a date column.
  bool comparadoConFecha(size_t i) const {
    const long p = prevSig(long(i));
    if (p < 0) return false;
    const Token& x = t_[size_t(p)];
    if (comparacion(x) || x.is("BETWEEN")) return columnaFecha(prevSig(p));
    // For the second bound of a BETWEEN, as in FECHA BETWEEN 'a' AND 'b', the literal 'b' walks
    // back over AND, 'a' and BETWEEN to reach FECHA.
    if (x.is("AND")) {
      const long q = prevSig(p), r = q < 0 ? -1 : prevSig(q);
      return q >= 0 && r >= 0 && t_[size_t(q)].kind == Token::String && t_[size_t(r)].is("BETWEEN") && columnaFecha(prevSig(r));
    }
    return false;
  }

  // CONVERT(type, expression[, style]) as Oracle's conversion of that expression.
  QString convert(size_t open, size_t close) {
    const auto args = argumentos(open, close);
    // With no expression to convert, the call is kept and only its inside is translated.
    if (args.size() < 2) return "CONVERT(" + nivel(open + 1, close) + ")";
    const size_t ti = sig(args[0].first, args[0].second);
    // The type is the first significant token of the first argument, so VARCHAR(10) is read as
    // VARCHAR; any style argument is not used.
    const QString tipo = ti < args[0].second ? t_[ti].text.toUpper() : QString();
    const QString e = nivel(args[1].first, args[1].second).trimmed();
    if (tipo == "INT" || tipo == "INTEGER" || tipo == "BIGINT" || tipo == "SMALLINT" || tipo == "TINYINT")
      return "TRUNC(TO_NUMBER(" + e + "))";
    if (tipo == "NUMERIC" || tipo == "DECIMAL" || tipo == "MONEY" || tipo == "FLOAT" || tipo == "REAL") return "TO_NUMBER(" + e + ")";
    if (tipo.endsWith("CHAR") || tipo == "TEXT" || tipo == "NTEXT") return "TO_CHAR(" + e + ")";
    if (tipo.contains("DATE")) {
      const size_t ei = sig(args[1].first, args[1].second);
      if (ei < args[1].second && t_[ei].kind == Token::String) {
        const QString d = dateLiteral(t_[ei]);
        if (!d.isEmpty()) return d;
      }
      return "CAST(" + e + " AS DATE)";
    }
    return "CAST(" + e + " AS " + nivel(args[0].first, args[0].second).trimmed() + ")";
  }

  // One query level: the tokens from..to, parentheses translated each as its own level.
  QString nivel(size_t from, size_t to) {
    // Clause state is local, so each parenthesised level tracks its own SELECT, FROM, SET and TOP.
    // Blanks and comments are copied as they are.
    QString out, fetch;
    bool enFrom = false, enSet = false, select = false, tieneFrom = false;
    for (size_t i = from; i < to; ++i) {
      const Token& x = t_[i];
      if (!x.significant()) { out += x.text; continue; }
      const size_t n = sig(i + 1, to);
      const bool llamada = x.kind == Token::Word && n < to && t_[n].isPunct("(");
      if (x.is("SELECT")) {
        select = true;
        enFrom = false;
        out += x.text;
        // SELECT [DISTINCT] TOP n: the rows are limited after the level's order.
        size_t k = n;
        QString distinct;
        // DISTINCT or ALL is only remembered here; when no TOP follows, the loop resumes after
        // SELECT and copies it normally.
        if (k < to && (t_[k].is("DISTINCT") || t_[k].is("ALL"))) { distinct = " " + t_[k].text; k = sig(k + 1, to); }
        if (k < to && t_[k].is("TOP")) {
          size_t m = sig(k + 1, to);
          const bool paren = m < to && t_[m].isPunct("(");
          if (paren) m = sig(m + 1, to);
          // Only a numeric count is moved: SELECT TOP 10 a FROM t ORDER BY a becomes SELECT a FROM
          // t ORDER BY a FETCH FIRST 10 ROWS ONLY. TOP (10) is read the same way, and any other
          // TOP is copied.
          if (m < to && t_[m].kind == Token::Number) {
            fetch = t_[m].text;
            if (paren) m = sig(m + 1, to);
            out += distinct;
            i = m;
            continue;
          }
        }
        continue;
      }
      if (x.is("FROM")) { enFrom = tieneFrom = true; out += x.text; continue; }
      if (x.is("SET")) enSet = true;
      if (x.is("WHERE") || x.is("GROUP") || x.is("ORDER") || x.is("HAVING") || x.is("UNION")) enFrom = enSet = false;
      if (x.is("AS") && enFrom) {
        // Oracle takes no AS before a table's alias.
        if (i + 1 < to && t_[i + 1].kind == Token::Space) ++i;
        continue;
      }
      if (llamada && x.is("CONVERT")) {
        const size_t c = cierre(n);
        out += convert(n, c);
        i = c;
        continue;
      }
      if (llamada && x.is("GETDATE")) {
        const size_t c = cierre(n);
        out += "SYSDATE";
        i = c;
        continue;
      }
      // Only the name changes; the argument list is translated as a nested level on the following
      // turns.
      if (llamada && x.is("ISNULL")) { out += "NVL"; continue; }
      if (llamada && x.is("LEN")) { out += "LENGTH"; continue; }
      if (llamada && x.is("SUBSTRING")) { out += "SUBSTR"; continue; }
      if (x.kind == Token::Word) {
        const long p = prevSig(long(i));
        // A word right after AS is looked up as a type, so CAST(x AS MONEY) gives NUMBER(19,4).
        // prevSig looks past the parenthesis, so this works inside the CAST's own level.
        const QString tipo = p >= 0 && t_[size_t(p)].is("AS") ? castType(x.text) : QString();
        out += tipo.isEmpty() ? x.text : tipo;
        continue;
      }
      if (x.kind == Token::Bracketed) { out += bracketName(x.text); continue; }
      if (x.kind == Token::String) {
        const long p = prevSig(long(i));
        QString r;
        if (p >= 0 && t_[size_t(p)].is("LIKE")) r = likeLiteral(x);
        else if (comparadoConFecha(i)) r = dateLiteral(x);
        out += r.isEmpty() ? x.text : r;
        continue;
      }
      // Oracle stores an empty text as NULL: a comparison with '' is a test for NULL (an
      // assignment of '' stays: it stores NULL).
      if ((x.isPunct("<>") || x.isPunct("!=") || (x.isPunct("=") && !enSet)) && n < to && t_[n].kind == Token::String &&
          ado::sql::StringValue(t_[n]).isEmpty()) {
        // The operator and the empty literal are replaced together: c = '' gives c IS NULL, c <>
        // '' gives c IS NOT NULL. Then i moves onto the literal so it is not copied.
        out += x.isPunct("=") ? "IS NULL" : "IS NOT NULL";
        i = n;
        continue;
      }
      if (x.isPunct("(")) {
        const size_t c = cierre(i);
        // The inside is clipped to this level; the closing parenthesis is written only when it
        // lies within the level.
        out += "(" + nivel(i + 1, std::min(c, to)) + (c < to ? ")" : "");
        i = c;
        continue;
      }
      out += x.text;
    }
    // A SELECT without FROM at this level gets Oracle's one-row table: SELECT 1 becomes SELECT 1
    // FROM DUAL.
    if (select && !tieneFrom) out = trimEnd(out) + " FROM DUAL";
    if (!fetch.isEmpty()) {
      const QString body = trimEnd(out);
      // FETCH goes after the last non-blank text, and the trailing blanks are put back after it.
      out = body + " FETCH FIRST " + fetch + " ROWS ONLY" + out.mid(body.size());
    }
    return out;
  }
  static QString trimEnd(const QString& s) {
    qsizetype e = s.size();
    while (e > 0 && s[e - 1].isSpace()) --e;
    return s.left(e);
  }
};

}  // namespace

QString Translate(const QString& valor, bool toOracle) {
  if (!toOracle) return valor;
  // A lone LEN has no parenthesis after it, so the translator would not see it as a call.
  if (valor.trimmed().compare("LEN", Qt::CaseInsensitive) == 0) return "LENGTH";
  return Traductor(valor).todo();
}

QString Synonyms(const QString& valor) {
  static const char* names[] = {"MA_CUENTAS", "V_TA_DEPOSITO", "MV_ASIENTOS", "V_TA_FAMILIAS", "V_MA_ARTICULOS",
                                "V_TA_CAJAS", "AC_CUENTASDIARIO", "AC_CUENTASDIARIO_CCOSTO", "V_MA_PRECIOS",
                                "V_MA_PRECIOS_BORRADOR"};
  // Text replacement is done only in the listed contexts: FROM MA_CUENTAS M becomes FROM
  // SS_MA_CUENTAS M, while a name at the very end of the text, or one after a comma and before a
  // blank, stays.
  QString r = valor;
  for (const char* n : names) {
    const QString x = n, s = "SS_" + x;
    r = Replace(r, " " + x + " ", " " + s + " ");
    r = Replace(r, "(" + x + " ", "(" + s + " ");
    r = Replace(r, " " + x + ".", " " + s + ".");
    r = Replace(r, "(" + x + ".", "(" + s + ".");
    r = Replace(r, "," + x + ".", "," + s + ".");
    if (x == "MA_CUENTAS") {
      r = Replace(r, "{" + x + ".", "{" + s + ".");
      r = Replace(r, "@Admin_MA_CUENTAS", "MA_CUENTAS");
    }
  }
  // The prefix is removed only after the loop, so @Admin_ marks a name to keep without its
  // synonym: @Admin_V_TA_CAJAS ends as V_TA_CAJAS.
  return Replace(r, "@Admin_", "");
}

QString NormaliseScript(const QString& script) {
  const QString CRLF = "\r\n";
  // GO separators and line breaks become spaces, so the script ends as one line that
  // ScriptStatements splits by keyword.
  QString s = Replace(script, " GO ", " ");
  s = Replace(s, CRLF + "GO ", " ");
  s = Replace(s, CRLF + "GO ", " ");
  s = Replace(s, CRLF + "GO" + CRLF, " ");
  s = Replace(s, CRLF, " ");
  s = Replace(s, "\r", " ");
  // Each long form is replaced before its shorter prefix; otherwise BEGIN TRANSACTION would become
  // SET TRANSACTIONACTION.
  s = Replace(s, "BEGIN TRANSACTION", "SET TRANSACTION");
  s = Replace(s, "BEGIN TRANS", "SET TRANSACTION");
  s = Replace(s, "COMMIT TRANSACTION", "COMMIT");
  s = Replace(s, "COMMIT TRANS", "COMMIT");
  s = Replace(s, "ROLLBACK TRANSACTION", "ROLLBACK");
  s = Replace(s, "ROLLBACK TRANS", "ROLLBACK");
  return s;
}

QStringList ScriptStatements(const QString& normalised) {
  // Keyword positions: whole words, outside quoted texts.
  static const QStringList keywords = {"INSERT", "DELETE", "UPDATE", "SET TRANSACTION", "COMMIT", "ROLLBACK"};
  const QString& s = normalised;
  // These characters continue a word, so @INSERT or INSERTED is not taken as a statement start.
  auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '@' || c == '#' || c == '$'; };
  std::vector<qsizetype> starts;
  QChar quote;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
      // Inside a quoted text only the closing quote matters; a doubled quote closes it and reopens
      // it at once.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == '\'' || c == '"') { quote = c; continue; }
    if (i > 0 && wordChar(s[i - 1])) continue;
    for (const QString& k : keywords) {
      if (s.mid(i, k.size()).compare(k, Qt::CaseInsensitive) != 0) continue;
      if (i + k.size() < s.size() && wordChar(s[i + k.size()])) continue;
      starts.push_back(i);
      break;
    }
  }
  QStringList out;
  for (size_t k = 0; k < starts.size(); ++k) {
    // Each statement runs to the next keyword; text before the first one is dropped. INSERT INTO t
    // VALUES ('UPDATE') COMMIT gives two statements, because the quoted UPDATE does not split.
    const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : s.size();
    const QString st = s.mid(starts[k], end - starts[k]).trimmed();
    if (!st.isEmpty()) out << st;
  }
  return out;
}

}  // namespace oracle
