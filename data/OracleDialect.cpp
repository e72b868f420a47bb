#include "OracleDialect.h"
#include "Registry.h"
#include "Text.h"

using basic::InStr;
using basic::Replace;

namespace oracle {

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

const QString kSeparators = QStringLiteral(" <>\"=()");

bool isDateColumn(const QString& token) {
  for (const QString& c : DateColumns())
    if (basic::TextEq(c, token)) return true;
  return false;
}

// Rebuilds the part from WHERE on token by token, converting date columns that stand alone.
QString rewriteDates(const QString& r) {
  const int w = InStr(r, " WHERE ");
  if (w == 0) return r;
  QString out = r.left(w).trimmed();
  QString cond = r.mid(w - 1).trimmed();
  while (!cond.isEmpty()) {
    const QChar c = cond[0];
    int end = 0;  // 0-based index of the token's last character
    if (c == '"' || c == '\'') {
      const int close = int(cond.indexOf(c, 1));
      end = close < 0 ? int(cond.size()) - 1 : close;  // an unclosed quote runs to the end
    } else {
      int sep = -1;
      for (int i = 1; i < cond.size(); ++i)
        if (kSeparators.contains(cond[i])) { sep = i; break; }
      if (sep < 0) {
        end = int(cond.size()) - 1;
      } else {
        end = sep;
        // A two-character comparison operator stays whole.
        if ((cond[sep] == '>' || cond[sep] == '<') && sep + 1 < cond.size() &&
            (cond[sep + 1] == '=' || (cond[sep] == '<' && cond[sep + 1] == '>')))
          end = sep + 1;
      }
    }
    QString token = cond.left(end + 1).trimmed();
    cond = cond.mid(end + 1).trimmed();
    if (isDateColumn(token)) token = "TO_DATE(TO_CHAR(" + token + ",'DD/MM/YYYY'),'DD/MM/YYYY')";
    out += " " + token;
  }
  return out;
}

QString rewriteTop(const QString& valor) {
  const int p = InStr(valor, "top");
  const QString prefix = valor.left(p - 1);
  const QString rest = valor.mid(p - 1 + 3).trimmed();
  const int blank = int(rest.indexOf(' '));
  const QString n = blank < 0 ? rest : rest.left(blank);
  QString body = blank < 0 ? QString() : rest.mid(blank + 1);
  QString g, o;
  if (int gp = InStr(valor, " GROUP BY "); gp > 0) g = valor.mid(gp - 1);
  else if (int op = InStr(valor, " ORDER BY "); op > 0) o = valor.mid(op - 1);
  const QString limit = (InStr(valor, " WHERE ") == 0 ? " WHERE ROWNUM <= " : " AND ROWNUM <= ") + n;
  body = Replace(body, g, " ");
  body = Replace(body, o, " ");
  return prefix + " " + body + " " + limit + " " + g + " " + o;
}

// Capitals for the statement, except the quoted texts it stores: a value written by an INSERT or
// an UPDATE's SET keeps its case. From WHERE on, conditions are compared in capitals as ever.
QString capitals(const QString& valor) {
  QString r = valor;
  bool quoted = false;
  for (qsizetype i = 0; i < r.size(); ++i) {
    const QChar c = r[i];
    if (c == '\'') {
      quoted = !quoted;  // a doubled quote closes and opens again
      continue;
    }
    if (quoted) continue;
    if (c == ' ' && r.mid(i, 7).compare(" WHERE ", Qt::CaseInsensitive) == 0) {
      r.replace(i, r.size() - i, r.mid(i).toUpper());
      break;
    }
    r[i] = c.toUpper();
  }
  return r;
}

}  // namespace

QString Translate(const QString& valor, bool toOracle) {
  QString r = capitals(valor);
  if (!toOracle) return r;
  const int words = kordo2::utilities().WordCount(valor);
  if (words == 0 || words == 1) {
    if (basic::TextEq(valor, "LEN")) r = "LENGTH";
    return r;
  }
  if (InStr(valor, "top ") > 0) r = rewriteTop(valor);
  for (const char* f : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("}) r = Replace(r, f, " LENGTH(");
  r.replace('[', '"').replace(']', '"');
  return rewriteDates(r);
}

QString Synonyms(const QString& valor) {
  static const char* names[] = {"MA_CUENTAS", "V_TA_DEPOSITO", "MV_ASIENTOS", "V_TA_FAMILIAS", "V_MA_ARTICULOS",
                                "V_TA_CAJAS", "AC_CUENTASDIARIO", "AC_CUENTASDIARIO_CCOSTO", "V_MA_PRECIOS",
                                "V_MA_PRECIOS_BORRADOR"};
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
  return Replace(r, "@Admin_", "");
}

QString NormaliseScript(const QString& script) {
  const QString CRLF = "\r\n";
  QString s = Replace(script, " GO ", " ");
  s = Replace(s, CRLF + "GO ", " ");
  s = Replace(s, CRLF + "GO ", " ");
  s = Replace(s, CRLF + "GO" + CRLF, " ");
  s = Replace(s, CRLF, " ");
  s = Replace(s, "\r", " ");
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
  auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == '_' || c == '@' || c == '#' || c == '$'; };
  std::vector<qsizetype> starts;
  QChar quote;
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar c = s[i];
    if (!quote.isNull()) {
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
    const qsizetype end = k + 1 < starts.size() ? starts[k + 1] : s.size();
    const QString st = s.mid(starts[k], end - starts[k]).trimmed();
    if (!st.isEmpty()) out << st;
  }
  return out;
}

}  // namespace oracle
