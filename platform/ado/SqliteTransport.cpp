// The embedded transport: SQL Server statements run on SQLite with SQL Server's meaning.
#include "Text.h"
#include "Transport.h"
#include "TsqlToSqlite.h"
#include "Variant.h"
#include <algorithm>
#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThread>
#include <array>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <cmath>
#include <optional>
#include <sqlite3.h>

namespace ado {

namespace {

// The source the errors of the embedded database name, as the suite's SQL Server provider does.
const QString kFuente = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

QString text16(sqlite3_value* v) {
  const void* p = sqlite3_value_text16(v);
  return p ? QString::fromUtf16(static_cast<const char16_t*>(p), sqlite3_value_bytes16(v) / 2) : QString();
}
void resultText(sqlite3_context* c, const QString& s) {
  sqlite3_result_text16(c, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

// Text comparisons ignore letter case in every language, like the server's collation.
// ASCII bytes are compared in place, folding A-Z; from the first other byte on, the rest is
// compared as text, so the order is the same as comparing the whole texts ignoring case.
// ASCII letters folded to lower case; every other byte as it is.
constexpr std::array<unsigned char, 256> kMinusculas = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
  return t;
}();

int nocase(void*, int n1, const void* a, int n2, const void* b) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  // As SQL Server pads the shorter text with blanks: trailing blanks never make two texts differ.
  while (n1 > 0 && x[n1 - 1] == ' ') --n1;
  while (n2 > 0 && y[n2 - 1] == ' ') --n2;
  const int n = std::min(n1, n2);
  int i = 0;
  for (; i < n; ++i) {
    const unsigned char cx = x[i], cy = y[i];
    if (cx == cy) continue;  // equal bytes need no folding: codes share long blank prefixes
    if ((cx | cy) & 0x80) break;
    const unsigned char lx = kMinusculas[cx], ly = kMinusculas[cy];
    if (lx != ly) return lx < ly ? -1 : 1;
  }
  if (i == n && n1 == n2) return 0;
  if (i == n) return n1 < n2 ? -1 : 1;
  // Beyond ASCII: Qt's case-insensitive comparison from the first differing character on.
  while (i > 0 && (x[i] & 0xC0) == 0x80) --i;  // back to the start of that character
  const QString rx = QString::fromUtf8(reinterpret_cast<const char*>(x + i), n1 - i);
  const QString ry = QString::fromUtf8(reinterpret_cast<const char*>(y + i), n2 - i);
  return rx.compare(ry, Qt::CaseInsensitive);
}

// LIKE with SQL Server's wildcards (%, _, [set], [^set]) ignoring letter case.
bool likeMatch(const QString& p, int pi, const QString& s, int si, QChar esc) {
  while (pi < p.size()) {
    QChar c = p[pi];
    if (!esc.isNull() && c == esc && pi + 1 < p.size()) {
      if (si >= s.size() || s[si].toCaseFolded() != p[pi + 1].toCaseFolded()) return false;
      pi += 2; ++si; continue;
    }
    if (c == '%') {
      while (pi < p.size() && p[pi] == '%') ++pi;
      if (pi == p.size()) return true;
      for (int k = si; k <= s.size(); ++k)
        if (likeMatch(p, pi, s, k, esc)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (c == '_') { ++pi; ++si; continue; }
    if (c == '[') {
      int close = int(p.indexOf(']', pi + 1));
      if (close > pi + 1) {
        QString set = p.mid(pi + 1, close - pi - 1);
        bool neg = set.startsWith('^');
        if (neg) set = set.mid(1);
        bool in = false;
        const QChar ch = s[si].toCaseFolded();
        for (int k = 0; k < set.size(); ++k) {
          if (k + 2 < set.size() && set[k + 1] == '-') {
            if (ch >= set[k].toCaseFolded() && ch <= set[k + 2].toCaseFolded()) in = true;
            k += 2;
          } else if (set[k].toCaseFolded() == ch) in = true;
        }
        if (in == neg) return false;
        pi = close + 1; ++si; continue;
      }
    }
    if (c.toCaseFolded() != s[si].toCaseFolded()) return false;
    ++pi; ++si;
  }
  return si == s.size();
}

void fnLike(sqlite3_context* c, int argc, sqlite3_value** v) {
  const QString escText = argc > 2 ? text16(v[2]) : QString();
  QChar esc = escText.isEmpty() ? QChar() : escText[0];
  sqlite3_result_int(c, likeMatch(text16(v[0]), 0, text16(v[1]), 0, esc) ? 1 : 0);
}

void fnLen(sqlite3_context* c, int, sqlite3_value** v) {
  QString s = text16(v[0]);
  int n = int(s.size());
  while (n > 0 && s[n - 1] == ' ') --n;  // LEN ignores trailing blanks
  sqlite3_result_int(c, n);
}
void fnLeft(sqlite3_context* c, int, sqlite3_value** v) {
  resultText(c, text16(v[0]).left(std::max(0, sqlite3_value_int(v[1]))));
}
void fnRight(sqlite3_context* c, int, sqlite3_value** v) {
  resultText(c, text16(v[0]).right(std::max(0, sqlite3_value_int(v[1]))));
}
void fnUpper(sqlite3_context* c, int, sqlite3_value** v) {
  resultText(c, text16(v[0]).toUpper());
}
void fnLower(sqlite3_context* c, int, sqlite3_value** v) { resultText(c, text16(v[0]).toLower()); }
// The divisor of '/' and '%': SQL Server stops the statement on zero where SQLite gives NULL.
void fnDivisor(sqlite3_context* c, int, sqlite3_value** v) {
  const int st = sqlite3_value_numeric_type(v[0]);
  if ((st == SQLITE_INTEGER || st == SQLITE_FLOAT) && sqlite3_value_double(v[0]) == 0.0) {
    static const QString msg = "Divide by zero error encountered.";
    sqlite3_result_error16(c, msg.utf16(), int(msg.size() * 2));
    return;
  }
  sqlite3_result_value(c, v[0]);
}
// A float as the server writes it in style 0: six significant digits, a three-digit exponent.
QString textoFloat(double d) {
  QString s = QString::number(d, 'g', 6);
  static const QRegularExpression e(R"(e([+-])(\d+)$)");
  if (auto m = e.match(s); m.hasMatch()) s = s.left(m.capturedStart()) + "e" + m.captured(1) + m.captured(2).rightJustified(3, '0');
  return s;
}
// CHECKSUM(a, b, ...): one whole number for a row's values, as the server's: texts compare
// without letter case or trailing blanks, so they hash so, and the dash counts for nothing in them
// (the server's blind spot for nvarchar); a number by its value, whatever its storage class; NULL
// as a value of its own.
void fnChecksum(sqlite3_context* c, int argc, sqlite3_value** v) {
  quint32 h = 2166136261u;
  auto mix = [&h](const QByteArray& b) {
    for (char ch : b) h = (h ^ quint8(ch)) * 16777619u;
    h = (h ^ 0x1f) * 16777619u;  // a separator: ("ab","c") and ("a","bc") differ
  };
  for (int i = 0; i < argc; ++i) {
    switch (sqlite3_value_type(v[i])) {
      case SQLITE_NULL: mix(QByteArray("\x01N", 2)); break;
      case SQLITE_INTEGER: case SQLITE_FLOAT: mix("n" + QByteArray::number(sqlite3_value_double(v[i]), 'g', 17)); break;
      default: {
        QString t = text16(v[i]).remove('-');
        qsizetype n = t.size();
        while (n > 0 && t[n - 1] == ' ') --n;
        mix("t" + t.left(n).toCaseFolded().toUtf8());
      }
    }
  }
  sqlite3_result_int64(c, qint32(h));
}
void resultError(sqlite3_context* c, const QString& msg);
// HASHBYTES(algorithm, value): a text hashed as the server hashes an nvarchar (its UTF-16 bytes),
// a binary as its bytes.
void fnHashBytes(sqlite3_context* c, int, sqlite3_value** v) {
  static const QHash<QString, QCryptographicHash::Algorithm> algoritmos{{"MD5", QCryptographicHash::Md5},
                                                                        {"SHA1", QCryptographicHash::Sha1},
                                                                        {"SHA2_256", QCryptographicHash::Sha256},
                                                                        {"SHA2_512", QCryptographicHash::Sha512}};
  const QString nombre = text16(v[0]).trimmed().toUpper();
  if (!algoritmos.contains(nombre))
    return resultError(c, "Argument data type " + nombre + " is invalid for argument 1 of hashbytes function.");
  QByteArray datos;
  if (sqlite3_value_type(v[1]) == SQLITE_BLOB) {
    datos = QByteArray(static_cast<const char*>(sqlite3_value_blob(v[1])), sqlite3_value_bytes(v[1]));
  } else {
    const QString t = text16(v[1]);
    datos = QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
  }
  const QByteArray h = QCryptographicHash::hash(datos, algoritmos.value(nombre));
  sqlite3_result_blob(c, h.constData(), int(h.size()), SQLITE_TRANSIENT);
}
// CONCAT(a, b, ...): the values as texts, NULL as nothing.
void fnConcat(sqlite3_context* c, int argc, sqlite3_value** v) {
  QString s;
  for (int i = 0; i < argc; ++i) {
    const int st = sqlite3_value_type(v[i]);
    if (st == SQLITE_FLOAT)
      s += textoFloat(sqlite3_value_double(v[i]));
    else if (st != SQLITE_NULL)
      s += text16(v[i]);
  }
  resultText(c, s);
}
void fnGetDate(sqlite3_context* c, int, sqlite3_value**) {
  resultText(c, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));
}
void fnCharIndex(sqlite3_context* c, int argc, sqlite3_value** v) {
  int start = argc > 2 ? std::max(1, sqlite3_value_int(v[2])) : 1;
  sqlite3_result_int(c, int(text16(v[1]).indexOf(text16(v[0]), start - 1, Qt::CaseInsensitive)) + 1);
}

void resultError(sqlite3_context* c, const QString& msg) { sqlite3_result_error16(c, msg.utf16(), int(msg.size() * 2)); }

// A date as text in one of SQL Server's CONVERT styles; empty for a style it has not.
QString dateStyle(const QDateTime& d, int style) {
  switch (style) {
    case 1: return d.toString("MM/dd/yy");
    case 101: return d.toString("MM/dd/yyyy");
    case 2: return d.toString("yy.MM.dd");
    case 102: return d.toString("yyyy.MM.dd");
    case 3: return d.toString("dd/MM/yy");
    case 103: return d.toString("dd/MM/yyyy");
    case 4: return d.toString("dd.MM.yy");
    case 104: return d.toString("dd.MM.yyyy");
    case 5: return d.toString("dd-MM-yy");
    case 105: return d.toString("dd-MM-yyyy");
    case 8: case 108: return d.toString("hh:mm:ss");
    case 10: return d.toString("MM-dd-yy");
    case 110: return d.toString("MM-dd-yyyy");
    case 11: return d.toString("yy/MM/dd");
    case 111: return d.toString("yyyy/MM/dd");
    case 12: return d.toString("yyMMdd");
    case 112: return d.toString("yyyyMMdd");
    case 20: case 120: return d.toString("yyyy-MM-dd hh:mm:ss");
    case 21: case 121: return d.toString("yyyy-MM-dd hh:mm:ss.zzz");
    case 23: return d.toString("yyyy-MM-dd");
    case 126: return d.toString("yyyy-MM-ddThh:mm:ss");
    default: return {};
  }
}

// A number rounded to `scale` decimals half away from zero, as DECIMAL(p,s) stores it: rounded
// on its shortest decimal form, so 2.345 gives 2.35 although the double is 2.34499...
double roundDecimal(double v, int scale) {
  const QString t = QString::number(std::fabs(v), 'f', 15);
  const int dot = int(t.indexOf('.'));
  QString digits = t.left(dot) + t.mid(dot + 1, scale);
  const bool up = dot + 1 + scale < t.size() && t[dot + 1 + scale] >= '5';
  long double n = digits.toDouble();
  if (up) n += 1;
  const long double r = n / std::pow(10.0L, scale);
  return double(v < 0 ? -r : r);
}

// Text met by a number in '+' or '-': converted to that number's type, or the server's error.
void fnNum(sqlite3_context* c, int, sqlite3_value** v) {
  const int st = sqlite3_value_type(v[0]);
  if (st == SQLITE_INTEGER) { sqlite3_result_int64(c, sqlite3_value_int64(v[0])); return; }
  if (st == SQLITE_FLOAT) { sqlite3_result_double(c, sqlite3_value_double(v[0])); return; }
  const QString x = text16(v[0]), type = text16(v[1]);
  const QString t = x.trimmed();
  bool ok = false;
  if (type == "INT") {
    const qint64 n = t.isEmpty() ? 0 : t.toLongLong(&ok);
    if (!ok && !t.isEmpty()) return resultError(c, "Conversion failed when converting the varchar value '" + x + "' to data type int.");
    sqlite3_result_int64(c, n);
    return;
  }
  static const QRegularExpression decimal(R"(^[+-]?(\d+\.?\d*|\.\d+)$)");
  const double d = t.toDouble(&ok);
  if (!ok || (type == "DECIMAL" && !decimal.match(t).hasMatch()))
    return resultError(c, "Error converting data type varchar to " + QString(type == "FLOAT" ? "float" : "numeric") + ".");
  sqlite3_result_double(c, d);
}

// STR(number, length = 10, decimals = 0): rounded, right-aligned in `length`; the decimals give
// way first when it does not fit, then it is all asterisks, as the server writes it.
void fnStr(sqlite3_context* c, int argc, sqlite3_value** v) {
  const double d = sqlite3_value_double(v[0]);
  const int largo = argc > 1 ? std::clamp(sqlite3_value_int(v[1]), 1, 8000) : 10;
  int decimales = argc > 2 ? std::clamp(sqlite3_value_int(v[2]), 0, 16) : 0;
  const QString entero = QString::number(roundDecimal(d, 0), 'f', 0);
  if (entero.size() > largo) return resultText(c, QString(largo, '*'));
  decimales = std::min(decimales, std::max(0, int(largo - entero.size()) - 1));
  resultText(c, QString::number(roundDecimal(d, decimales), 'f', decimales).rightJustified(largo, ' '));
}

// CONVERT(type, value) with SQL Server's meaning.
void fnConvert(sqlite3_context* c, int argc, sqlite3_value** v) {
  const QString type = text16(v[0]).toUpper();
  sqlite3_value* x = v[1];
  const int st = sqlite3_value_type(x);
  auto failConv = [&](const QString& target) {
    QString msg = "Conversion failed when converting the value '" + text16(x) + "' to data type " + target.toLower() + ".";
    sqlite3_result_error16(c, msg.utf16(), int(msg.size() * 2));
  };
  const bool styled = argc > 2 && sqlite3_value_type(v[2]) != SQLITE_NULL;
  const int style = styled ? sqlite3_value_int(v[2]) : 0;
  if (type.contains("DATE")) {
    if (st == SQLITE_TEXT && styled && (style == 1 || style == 101)) {
      // mm/dd/yyyy: read as the day-first form with day and month swapped
      static const QRegularExpression us(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{2,4})(.*)$)");
      if (auto m = us.match(text16(x)); m.hasMatch()) {
        const QString swapped = m.captured(2) + "/" + m.captured(1) + "/" + m.captured(3) + m.captured(4);
        if (QString canon = sql::CanonicalDate(swapped); !canon.isEmpty()) return resultText(c, canon);
      }
    }
    if (st == SQLITE_INTEGER || st == SQLITE_FLOAT) {
      QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
      double d = sqlite3_value_double(x);
      resultText(c, base.addSecs(qint64(std::llround(d * 86400))).toString("yyyy-MM-dd hh:mm:ss"));
      return;
    }
    QString canon = sql::CanonicalDateAny(text16(x));
    if (canon.isEmpty()) {
      QString msg = "Conversion failed when converting date and/or time from character string.";
      sqlite3_result_error16(c, msg.utf16(), int(msg.size() * 2));
      return;
    }
    if (type == "SMALLDATETIME") {
      QDateTime d = QDateTime::fromString(canon, "yyyy-MM-dd hh:mm:ss");
      if (d.time().second() >= 30) d = d.addSecs(60);  // smalldatetime keeps minutes, rounding seconds
      d.setTime(QTime(d.time().hour(), d.time().minute()));
      canon = d.toString("yyyy-MM-dd hh:mm:ss");
    }
    resultText(c, canon);
    return;
  }
  if (type.contains("INT") || type == "BIT") {
    if (st == SQLITE_INTEGER) { sqlite3_result_int64(c, sqlite3_value_int64(x)); return; }
    if (st == SQLITE_BLOB && type != "BIT") {
      // A binary is read big-endian from its rightmost bytes, as wide as the type.
      const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(x));
      const int n = sqlite3_value_bytes(x);
      const int ancho = type == "BIGINT" ? 8 : type == "SMALLINT" ? 2 : type == "TINYINT" ? 1 : 4;
      quint64 u = 0;
      for (int i = std::max(0, n - ancho); i < n; ++i) u = (u << 8) | b[i];
      const qint64 r = ancho == 8   ? qint64(u)
                       : ancho == 4 ? qint64(qint32(quint32(u)))
                       : ancho == 2 ? qint64(qint16(quint16(u)))
                                    : qint64(u);
      sqlite3_result_int64(c, r);
      return;
    }
    if (st == SQLITE_FLOAT) { sqlite3_result_int64(c, qint64(std::trunc(sqlite3_value_double(x)))); return; }
    bool ok = false;
    qint64 n = text16(x).trimmed().toLongLong(&ok);
    if (!ok) { failConv(type); return; }
    sqlite3_result_int64(c, type == "BIT" ? (n != 0) : n);
    return;
  }
  if (type.startsWith("FLOAT") || type == "REAL" || type.startsWith("DECIMAL") || type.startsWith("NUMERIC") || type == "MONEY") {
    double d = 0;
    if (st == SQLITE_INTEGER || st == SQLITE_FLOAT) d = sqlite3_value_double(x);
    else {
      bool ok = false;
      d = text16(x).trimmed().toDouble(&ok);
      if (!ok) return resultError(c, "Error converting data type varchar to " + QString(type.startsWith("FLOAT") || type == "REAL" ? "float" : "numeric") + ".");
    }
    if (type.startsWith("DECIMAL") || type.startsWith("NUMERIC") || type == "MONEY") {
      // DECIMAL is DECIMAL(18,0); MONEY keeps four decimals
      static const QRegularExpression ps(R"(\((\d+)(?:,(\d+))?\))");
      const auto m = ps.match(type);
      const int precision = type == "MONEY" ? 19 : m.hasMatch() ? m.captured(1).toInt() : 18;
      const int scale = type == "MONEY" ? 4 : m.hasMatch() ? m.captured(2).toInt() : 0;
      d = roundDecimal(d, scale);
      if (std::fabs(d) >= std::pow(10.0, precision - scale))
        return resultError(c, "Arithmetic overflow error converting " + QString(st == SQLITE_TEXT ? "varchar" : "numeric") + " to data type numeric.");
    }
    sqlite3_result_double(c, d);
    return;
  }
  // Character types: the value's text, cut to the declared length (30 when none is given).
  QString s;
  if (st == SQLITE_FLOAT) s = textoFloat(sqlite3_value_double(x));
  else s = text16(x);
  if (styled && st == SQLITE_TEXT) {
    // A stored date written in the style asked for.
    if (const QString canon = sql::CanonicalDateAny(s); !canon.isEmpty()) {
      s = dateStyle(QDateTime::fromString(canon, "yyyy-MM-dd hh:mm:ss"), style);
      if (s.isEmpty()) return resultError(c, QString::number(style) + " is not a valid style number when converting from datetime to a character string.");
    }
  }
  static const QRegularExpression len(R"(\((\d+)\))");
  auto m = len.match(type);
  int n = m.hasMatch() ? m.captured(1).toInt() : (type.contains("MAX") || type.contains("TEXT") ? -1 : 30);
  resultText(c, n < 0 ? s : s.left(n));
}

// The SQL Server functions the engine gets, each with the arguments whose NULL makes the result
// NULL (a bit per argument) as SQL Server has it.
struct Funcion {
  const char* name;
  int args;
  void (*fn)(sqlite3_context*, int, sqlite3_value**);
  unsigned nullArgs;
  bool deterministic;
};
const Funcion kFunciones[] = {
    {"like", 2, fnLike, 0b11, true},
    {"like", 3, fnLike, 0b11, true},
    {"LEN", 1, fnLen, 0b1, true},
    {"tsql_left", 2, fnLeft, 0b1, true},
    {"tsql_right", 2, fnRight, 0b1, true},
    {"UPPER", 1, fnUpper, 0b1, true},
    {"LOWER", 1, fnLower, 0b1, true},
    {"GETDATE", 0, fnGetDate, 0, false},
    {"CHECKSUM", -1, fnChecksum, 0, true},
    {"tsql_divisor", 1, fnDivisor, 0b1, true},
    {"HASHBYTES", 2, fnHashBytes, 0b10, true},
    {"CONCAT", -1, fnConcat, 0, true},
    {"STR", 1, fnStr, 0b1, true},
    {"STR", 2, fnStr, 0b1, true},
    {"STR", 3, fnStr, 0b1, true},
    {"CHARINDEX", 2, fnCharIndex, 0b11, true},
    {"CHARINDEX", 3, fnCharIndex, 0b11, true},
    {"tsql_convert", 2, fnConvert, 0b10, true},
    {"tsql_convert", 3, fnConvert, 0b10, true},
    {"tsql_num", 2, fnNum, 0b1, true},
};

void llamar(sqlite3_context* c, int argc, sqlite3_value** v) {
  const auto* f = static_cast<const Funcion*>(sqlite3_user_data(c));
  for (int i = 0; i < argc; ++i)
    if ((f->nullArgs >> i & 1u) && sqlite3_value_type(v[i]) == SQLITE_NULL) {
      sqlite3_result_null(c);
      return;
    }
  f->fn(c, argc, v);
}

struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

class SqliteTransport : public Transport {
public:
  static constexpr long kEsperaOcupadaSegundos = 2;
  SqliteTransport(sqlite3* db, long timeoutSeconds, QString path = {}) : db_(db), timeout_(timeoutSeconds), path_(std::move(path)) {
    preparar();
  }
  void preparar() {
    // Another workstation's lock on the file is waited for briefly: the operator is told the
    // database is busy and may retry, instead of a window frozen for the whole timeout.
    sqlite3_busy_handler(db_, &ocupada, this);
    sqlite3_create_collation(db_, "NOCASE", SQLITE_UTF8, nullptr, &nocase);
    // Tests: rows without ORDER BY come in another order, as a server may send them, so that a
    // reliance on the engine's order shows.
    if (qEnvironmentVariableIntValue("COMPULSA_FILAS_INVERTIDAS") == 1)
      sqlite3_exec(db_, "PRAGMA reverse_unordered_selects=ON", nullptr, nullptr, nullptr);
    for (const Funcion& f : kFunciones)
      sqlite3_create_function(db_, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                              const_cast<Funcion*>(&f), &llamar, nullptr, nullptr);
  }
  // The wait for a lock held elsewhere, by the clock: the engine's retries and the sleeps between
  // them end within the limit (slept in growing steps, never past it), with room for the
  // statement's last try.
  static int ocupada(void* p, int intento) {
    auto* t = static_cast<SqliteTransport*>(p);
    if (intento == 0) t->espera_.start();
    const qint64 limite = std::clamp(t->timeout_, 1L, kEsperaOcupadaSegundos) * 900;
    const qint64 resto = limite - t->espera_.elapsed();
    if (resto <= 0) return 0;
    static constexpr int kPasos[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    const int paso = intento < int(std::size(kPasos)) ? kPasos[intento] : 100;
    QThread::msleep(ulong(std::min<qint64>(paso, resto)));
    return 1;
  }
  // The file under the same name again, after it was deleted or replaced while open.
  void reabrir() {
    if (!reabrir_ || trancount_ > 0 || path_.isEmpty() || !QFileInfo(path_).isFile()) return;
    sqlite3* nuevo = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &nuevo, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(nuevo);
      return;
    }
    for (sqlite3_stmt* st : prepared_) sqlite3_finalize(st);
    prepared_.clear();
    sqlite3_close_v2(db_);
    db_ = nuevo;
    preparar();
    reabrir_ = false;
    schemaVersion_ = -1;
    dateColsLoaded_ = false;
  }
  ~SqliteTransport() override {
    for (sqlite3_stmt* st : prepared_) sqlite3_finalize(st);
    if (trancount_ > 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db_);
  }

  ServerKind kind() const override { return ServerKind::Embedded; }
  bool readOnly() const override { return sqlite3_db_readonly(db_, "main") == 1; }
  void setNationalLiterals(bool on) override { national_ = on; }
  bool nationalLiterals() const override { return national_; }

  ExecResult execute(const QString& sql, const QList<basic::Variant>& params) override {
    reabrir();
    esquemaLeido_ = false;
    ExecResult r;
    int paramIndex = 0;
    try {
      // As the server compiles a batch before running it, a statement that cannot be translated
      // stops the batch before any of it runs. Inside the batch's own transaction under
      // XACT_ABORT, that stop rolls back what ran, so there each statement runs as soon as it is
      // translated: a large batch is never held translated whole. What follows the end of that
      // transaction is translated before the transaction ends.
      std::vector<sql::Node> pendientes;
      bool propia = false;  // the batch's own transaction under XACT_ABORT is open
      bool corrio = false;  // part of the batch ran in its own transaction
      std::optional<sql::BatchReader> lector;
      auto leer = [&](sql::Node& n) {
        try {
          if (!lector) lector.emplace(sql, schema(), national_);
          return lector->next(n);
        } catch (const std::runtime_error& e) {
          // What ran is undone, as though none of the batch had.
          if (corrio && trancount_ > 0) {
            trancount_ = 0;
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
          }
          if (const auto* x = dynamic_cast<const sql::Refused*>(&e)) throw TransportError{{{kErrCommand, x->text, "42000", x->native, kFuente}}};
          throw TransportError{{{kErrCommand, QString::fromStdString(e.what()), "42000", 156, kFuente}}};
        }
      };
      bool soloAjustes = trancount_ == 0;  // nothing that changes data has been read yet
      bool abortar = xactAbort_;
      for (sql::Node n; leer(n);) {
        if (propia && xactAbort_ && trancount_ > 0 && !terminaTransaccion(n)) {
          runNode(n, params, paramIndex, r);
          continue;
        }
        const bool abre = soloAjustes && abortar && n.kind == sql::Node::BeginTran;
        if (n.kind == sql::Node::XactAbort) abortar = n.sql == "ON";
        else if (n.kind != sql::Node::BeginTran) soloAjustes = false;
        pendientes.push_back(std::move(n));
        if (abre) {
          corrio = true;
          runNodes(pendientes, params, paramIndex, r);
          pendientes.clear();
          propia = xactAbort_ && trancount_ == 1;
        } else if (propia) {
          // The end of the transaction: the rest is translated before it runs.
          propia = false;
          soloAjustes = false;
        }
      }
      runNodes(pendientes, params, paramIndex, r);
    } catch (const TransportError&) {
      // With XACT_ABORT ON, as on the server, an error ends the batch and its transaction.
      if (xactAbort_ && trancount_ > 0) {
        trancount_ = 0;
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      }
      throw;
    }
    return r;
  }

  void begin() override {
    if (trancount_ == 0) exec("BEGIN");
    ++trancount_;
  }
  void commit() override {
    if (trancount_ == 0)
      throw TransportError{{{kErrCommand, "La solicitud COMMIT TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.", "25000", 3902, {}}}};
    if (trancount_ > 1) {
      --trancount_;
      return;
    }
    // The count drops only when the engine's transaction has really ended: a COMMIT refused
    // by a lock leaves it open, to be rolled back.
    try {
      exec("COMMIT");
    } catch (const TransportError&) {
      if (sqlite3_get_autocommit(db_)) trancount_ = 0;
      throw;
    }
    trancount_ = 0;
  }
  void rollback() override {
    if (trancount_ == 0 && sqlite3_get_autocommit(db_))
      throw TransportError{{{kErrCommand, "La solicitud ROLLBACK TRANSACTION no tiene la correspondiente BEGIN TRANSACTION.", "25000", 3903, {}}}};
    trancount_ = 0;
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
  }

  ResultSet tables() override {
    ResultSet out;
    Stmt st;
    sqlite3_prepare_v2(db_, "SELECT name, upper(type) FROM sqlite_master WHERE type IN ('table','view') "
                            "AND name NOT LIKE 'sqlite_%' ORDER BY name", -1, &st.s, nullptr);
    while (sqlite3_step(st.s) == SQLITE_ROW)
      out.rows.push_back({basic::Variant(colText(st.s, 0)),
                          basic::Variant(colText(st.s, 1) == "VIEW" ? QString("VIEW") : QString("TABLE"))});
    return out;
  }

  ResultSet columns(const QString& table) override {
    ResultSet out;
    Stmt st;
    QString q = "PRAGMA table_info(\"" + QString(table).replace('"', "\"\"") + "\")";
    sqlite3_prepare16_v2(db_, q.utf16(), -1, &st.s, nullptr);
    while (st.s && sqlite3_step(st.s) == SQLITE_ROW) {
      Column c = columnFromDecl(colText(st.s, 2));
      out.rows.push_back({basic::Variant(colText(st.s, 1)), basic::Variant(qint64(sqlite3_column_int(st.s, 0) + 1)),
                          basic::Variant(qint64(c.Type))});
    }
    return out;
  }

private:
  // Stored text is UTF-8: Qt decodes it faster than the engine converts it to UTF-16 per value.
  static QString colText(sqlite3_stmt* s, int i) {
    const unsigned char* p = sqlite3_column_text(s, i);
    return p ? QString::fromUtf8(reinterpret_cast<const char*>(p), sqlite3_column_bytes(s, i)) : QString();
  }

  // The columns' types, for the translation, read again whenever the file's schema changed (by
  // this connection or another one). Read when a statement of the batch first asks
  // (once per batch, again when the schema changed): a batch that needs none, such as the
  // ROLLBACK after a save stopped by a locked file, takes no lock and so waits for none.
  const sql::Schema& schema() {
    if (!schema_.isDateColumn) {
      schema_.isDateColumn = [this](const QString& c) {
        leerEsquema();
        return dateCols_.contains(c.toUpper());
      };
      schema_.columnType = [this](const QString& c) {
        leerEsquema();
        return colTypes_.value(c.toUpper(), sql::ValueType::Unknown);
      };
    }
    return schema_;
  }
  void leerEsquema() {
    if (esquemaLeido_) return;
    int version = -1;
    {
      Stmt st;
      // A locked file fails here after the one wait, not again on every read that follows.
      if (sqlite3_prepare_v2(db_, "PRAGMA schema_version", -1, &st.s, nullptr) != SQLITE_OK || sqlite3_step(st.s) != SQLITE_ROW) raise();
      version = sqlite3_column_int(st.s, 0);
    }
    esquemaLeido_ = true;
    if (dateColsLoaded_ && version == schemaVersion_) return;
    dateCols_.clear();
    colTypes_.clear();
    for (auto& row : tables().rows) {
      Stmt st;
      QString q = "PRAGMA table_info(\"" + row[0].toString().replace('"', "\"\"") + "\")";
      sqlite3_prepare16_v2(db_, q.utf16(), -1, &st.s, nullptr);
      while (st.s && sqlite3_step(st.s) == SQLITE_ROW) {
        const QString name = colText(st.s, 1).toUpper(), decl = colText(st.s, 2);
        if (isDateDecl(decl)) dateCols_.insert(name);
        const sql::ValueType t = sql::TypeOfDeclaration(decl);
        auto it = colTypes_.find(name);
        if (it == colTypes_.end()) colTypes_.insert(name, t);
        else if (*it != t) *it = sql::ValueType::Unknown;  // tables disagree
      }
    }
    dateColsLoaded_ = true;
    schemaVersion_ = version;
  }
  static bool isDateDecl(const QString& decl) {
    const QString d = decl.toUpper();
    return d.contains("DATE") || d.contains("TIME");
  }

  static Column columnFromDecl(const QString& declRaw) {
    const QString d = declRaw.toUpper().simplified();
    Column c;
    static const QRegularExpression lenRe(R"(\((\d+)\))");
    const auto m = lenRe.match(d);
    const long n = m.hasMatch() ? m.captured(1).toLong() : 0;
    if (d.isEmpty()) { c.Type = -1; return c; }
    if (isDateDecl(d)) { c.Type = adDBTimeStamp; c.DefinedSize = 16; }
    else if (d.startsWith("BIT") || d.startsWith("BOOL")) { c.Type = adBoolean; c.DefinedSize = 2; }
    else if (d.contains("MONEY")) { c.Type = adCurrency; c.DefinedSize = 8; }
    else if (d.contains("BIGINT")) { c.Type = adBigInt; c.DefinedSize = 8; }
    else if (d.contains("SMALLINT")) { c.Type = adSmallInt; c.DefinedSize = 2; }
    else if (d.contains("TINYINT")) { c.Type = adUnsignedTinyInt; c.DefinedSize = 1; }
    else if (d.contains("INT")) { c.Type = adInteger; c.DefinedSize = 4; }
    else if (d.startsWith("DECIMAL") || d.startsWith("NUMERIC")) { c.Type = adNumeric; c.DefinedSize = 19; }
    else if (d.contains("FLOAT") || d.contains("REAL") || d.contains("DOUBLE")) { c.Type = adDouble; c.DefinedSize = 8; }
    else if (d.contains("BLOB") || d.contains("IMAGE") || d.contains("BINARY")) { c.Type = adLongVarBinary; c.DefinedSize = 2147483647; }
    else if (d.startsWith("NTEXT") || d == "NVARCHAR(MAX)") { c.Type = adLongVarWChar; c.DefinedSize = 1073741823; }
    else if (d.startsWith("TEXT") || d == "VARCHAR(MAX)") { c.Type = adLongVarChar; c.DefinedSize = 2147483647; }
    else if (d.startsWith("NVARCHAR")) { c.Type = adVarWChar; c.DefinedSize = n ? n : 1; }
    else if (d.startsWith("VARCHAR")) { c.Type = adVarChar; c.DefinedSize = n ? n : 1; }
    else if (d.startsWith("NCHAR")) { c.Type = adWChar; c.DefinedSize = n ? n : 1; }
    else if (d.startsWith("CHAR")) { c.Type = adChar; c.DefinedSize = n ? n : 1; }
    else { c.Type = adVarWChar; c.DefinedSize = 4000; }
    return c;
  }

  static basic::Variant value(sqlite3_stmt* s, int i, int adoType) {
    const int st = sqlite3_column_type(s, i);
    if (st == SQLITE_NULL) return basic::Variant::Null();
    switch (adoType) {
      case adDBTimeStamp: {
        const QString canon = sql::CanonicalDateAny(colText(s, i));
        if (!canon.isEmpty()) return basic::Variant(QDateTime::fromString(canon, "yyyy-MM-dd hh:mm:ss"));
        return basic::Variant(colText(s, i));
      }
      case adBoolean: return basic::Variant(sqlite3_column_int64(s, i) != 0);
      case adCurrency: return basic::Variant(basic::Currency::fromDouble(sqlite3_column_double(s, i)));
      case adInteger: case adSmallInt: case adUnsignedTinyInt: case adBigInt:
        if (st == SQLITE_INTEGER) return basic::Variant(qint64(sqlite3_column_int64(s, i)));
        return basic::Variant(sqlite3_column_double(s, i));
      case adNumeric: case adDouble: return basic::Variant(sqlite3_column_double(s, i));
      default: break;
    }
    if (adoType == adLongVarBinary) {
      QByteArray b(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
      return basic::Variant(QString::fromLatin1(b.toBase64()));
    }
    if (adoType > 0) return basic::Variant(colText(s, i));
    if (st == SQLITE_INTEGER) return basic::Variant(qint64(sqlite3_column_int64(s, i)));
    if (st == SQLITE_FLOAT) return basic::Variant(sqlite3_column_double(s, i));
    return basic::Variant(colText(s, i));
  }

  [[noreturn]] void raise() {
    const QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    const int code = sqlite3_extended_errcode(db_);
    Error e{kErrGeneric, msg, "HY000", code, kFuente};
    static const QRegularExpression noCol(R"(no such column: (.+)$)"), noTab(R"(no such table: (.+)$)"),
        near(R"(near \"(.*)\": syntax error)");
    const int primary = code & 0xff;
    const QFileInfo archivo(path_);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
      // As a server's lock timeout: the database is busy, the same statement may work later.
      e = {kErrTimeout, "La base de datos está ocupada por otro usuario (" + msg + ").", "HYT00", 1222, e.Source};
    } else if (code == SQLITE_READONLY_DBMOVED || (!path_.isEmpty() && !archivo.exists())) {
      // The file was deleted or replaced under this connection: the next statement opens it again.
      reabrir_ = true;
      e = {kErrGeneric, "El archivo de la base de datos fue eliminado o reemplazado mientras estaba abierto (" + path_ +
           "). Se volverá a abrir en el próximo intento.", "08S01", 3906, e.Source};
    } else if (primary == SQLITE_FULL) {
      e = {kErrGeneric, "El disco de la base de datos está lleno: no hay espacio para grabar (" + msg + ").", "HY000", 1105, e.Source};
    } else if (code == SQLITE_READONLY_DIRECTORY || (!path_.isEmpty() && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN) &&
                                                     !QFileInfo(archivo.absolutePath()).isWritable())) {
      e = {kErrGeneric, "La carpeta de la base de datos (" + archivo.absolutePath() +
           ") es de solo lectura: no se puede grabar (" + msg + ").", "25006", 3906, e.Source};
    } else if (primary == SQLITE_READONLY) {
      e = {kErrGeneric, "El archivo de la base de datos es de solo lectura (" + msg + ").", "25006", 3906, e.Source};
    } else if (auto m = noCol.match(msg); m.hasMatch()) {
      QString col = m.captured(1).section('.', -1);
      e = {kErrCommand, "El nombre de columna '" + col + "' no es válido.", "42S22", 207, e.Source};
    } else if (auto m2 = noTab.match(msg); m2.hasMatch()) {
      e = {kErrCommand, "El nombre de objeto '" + m2.captured(1) + "' no es válido.", "42S02", 208, e.Source};
    } else if (msg.startsWith("UNIQUE constraint failed")) {
      QString t = msg.section(':', 1).trimmed().section('.', 0, 0);
      e = {kErrIntegrity, "Infracción de la restricción PRIMARY KEY. No se puede insertar una clave duplicada en el objeto 'dbo." + t + "'.",
           "23000", 2627, e.Source};
    } else if (msg.startsWith("NOT NULL constraint failed")) {
      QString tc = msg.section(':', 1).trimmed();
      e = {kErrIntegrity, "No se puede insertar el valor NULL en la columna '" + tc.section('.', 1) + "', tabla '" +
           tc.section('.', 0, 0) + "'. La columna no admite valores NULL. INSERT falla.", "23000", 515, e.Source};
    } else if (auto m3 = near.match(msg); m3.hasMatch()) {
      e = {kErrCommand, "Sintaxis incorrecta cerca de '" + m3.captured(1) + "'.", "42000", 102, e.Source};
    } else if (msg.contains("syntax error") || msg.startsWith("incomplete input")) {
      e = {kErrCommand, "Sintaxis incorrecta en la instrucción.", "42000", 102, e.Source};
    } else if (msg.startsWith("Conversion failed when converting date")) {
      e = {kErrCommand, msg, "22007", 241, e.Source};
    } else if (msg.startsWith("Conversion failed")) {
      e = {kErrCommand, msg, "22018", 245, e.Source};
    } else if (msg.startsWith("Error converting data type")) {
      e = {kErrCommand, msg, "22018", 8114, e.Source};
    } else if (msg.startsWith("Divide by zero")) {
      e = {kErrCommand, msg, "22012", 8134, e.Source};
    } else if (msg.startsWith("Arithmetic overflow")) {
      e = {kErrCommand, msg, "22003", 8115, e.Source};
    } else if (msg.contains("is not a valid style number")) {
      e = {kErrCommand, msg, "22018", 281, e.Source};
    }
    throw TransportError{{e}};
  }

  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) raise();
  }

  void bind(sqlite3_stmt* st, int idx, const basic::Variant& v) {
    using T = basic::Variant::Type;
    switch (v.type()) {
      case T::Empty: case T::Null: sqlite3_bind_null(st, idx); break;
      case T::Long: sqlite3_bind_int64(st, idx, std::get<qint64>(v.raw())); break;
      case T::Double: sqlite3_bind_double(st, idx, std::get<double>(v.raw())); break;
      case T::Currency: sqlite3_bind_double(st, idx, v.toDouble()); break;
      case T::Boolean: sqlite3_bind_int(st, idx, v.toBool() ? 1 : 0); break;
      case T::Date: {
        QString s = v.toDate().toString("yyyy-MM-dd hh:mm:ss");
        sqlite3_bind_text16(st, idx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        break;
      }
      case T::String: {
        const QString& s = std::get<QString>(v.raw());
        sqlite3_bind_text16(st, idx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        break;
      }
    }
  }

  // A statement of one shape is prepared once and kept: a batch of thousands of lines of the
  // same shape binds its literals instead of being parsed line by line.
  sqlite3_stmt* preparedFor(const QString& text) {
    if (auto it = prepared_.constFind(text); it != prepared_.constEnd()) return *it;
    if (prepared_.size() >= 64) {
      for (sqlite3_stmt* st : prepared_) sqlite3_finalize(st);
      prepared_.clear();
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare16_v3(db_, text.utf16(), int(text.size() * 2), SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
      raise();
    if (st) prepared_.insert(text, st);
    return st;
  }

  void bindLiterals(sqlite3_stmt* st, const std::vector<sql::Literal>& literals) {
    int idx = 1;
    for (const sql::Literal& l : literals) {
      switch (l.kind) {
        case sql::Literal::Text: sqlite3_bind_text16(st, idx, l.text.utf16(), int(l.text.size() * 2), SQLITE_STATIC); break;
        case sql::Literal::Integer: sqlite3_bind_int64(st, idx, l.integer); break;
        case sql::Literal::Real: sqlite3_bind_double(st, idx, l.real); break;
      }
      ++idx;
    }
  }

  // Runs one statement; the first statement that returns columns gives the result rows.
  void runSql(const sql::Node& node, const QList<basic::Variant>& params, int& paramIndex, ExecResult& r, bool keepRows) {
    const QString& text = node.sql;
    Stmt owned;
    // A kept statement is only reset and unbound, whatever way this run ends.
    struct Kept {
      sqlite3_stmt* s = nullptr;
      ~Kept() {
        if (s) { sqlite3_reset(s); sqlite3_clear_bindings(s); }
      }
    } kept;
    sqlite3_stmt* stmt = nullptr;
    if (!node.literals.empty()) {
      stmt = kept.s = preparedFor(text);
      if (!stmt) return;
      bindLiterals(stmt, node.literals);
    } else {
      if (sqlite3_prepare16_v2(db_, text.utf16(), int(text.size() * 2), &owned.s, nullptr) != SQLITE_OK) raise();
      if (!owned.s) return;
      stmt = owned.s;
      for (int p = 1; p <= sqlite3_bind_parameter_count(stmt); ++p)
        bind(stmt, p, paramIndex < params.size() ? params[paramIndex++] : basic::Variant::Null());
    }
    const sqlite3_int64 before = sqlite3_total_changes64(db_);
    // The columns are read after the first step: a table another connection altered makes the
    // engine prepare the statement again there, and SELECT * then has the table's new columns.
    int rc = sqlite3_step(stmt);
    const int ncol = sqlite3_column_count(stmt);
    const bool capture = keepRows && ncol > 0 && !r.hasRows;
    std::vector<int> types(size_t(ncol), -1);
    if (capture) {
      r.hasRows = true;
      for (int i = 0; i < ncol; ++i) {
        const char* decl = sqlite3_column_decltype(stmt, i);
        Column c = columnFromDecl(decl ? QString::fromUtf8(decl) : QString());
        c.Name = QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(stmt, i)));
        if (const char* t = sqlite3_column_table_name(stmt, i)) c.BaseTable = QString::fromUtf8(t);
        types[size_t(i)] = c.Type;
        r.rows.columns.push_back(c);
      }
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
      if (!capture) continue;
      std::vector<basic::Variant> row;
      row.reserve(size_t(ncol));
      for (int i = 0; i < ncol; ++i) row.push_back(value(stmt, i, types[size_t(i)]));
      r.rows.rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) raise();
    if (capture) inferTypes(r.rows);
    if (ncol == 0 && !sqlite3_stmt_readonly(stmt)) {
      // Rows changed by the statement, including those an INSTEAD OF trigger of a view changes.
      r.affected = (r.affected < 0 ? 0 : r.affected) + long(sqlite3_total_changes64(db_) - before);
    }
  }

  // Expression columns have no declared type: the values tell.
  static void inferTypes(ResultSet& rs) {
    for (size_t i = 0; i < rs.columns.size(); ++i) {
      Column& c = rs.columns[i];
      if (c.Type != -1) continue;
      c.Type = adVarWChar;
      c.DefinedSize = 4000;
      for (auto& row : rs.rows) {
        const auto t = row[i].type();
        if (t == basic::Variant::Type::Null) continue;
        if (t == basic::Variant::Type::Long) { c.Type = adInteger; c.DefinedSize = 4; }
        else if (t == basic::Variant::Type::Double) { c.Type = adDouble; c.DefinedSize = 8; }
        break;
      }
    }
  }

  // Whether running the step may end a transaction.
  static bool terminaTransaccion(const sql::Node& n) {
    if (n.kind == sql::Node::CommitTran || n.kind == sql::Node::RollbackTran) return true;
    const auto alguno = [](const std::vector<sql::Node>& v) { return std::any_of(v.begin(), v.end(), terminaTransaccion); };
    return alguno(n.then) || alguno(n.otherwise);
  }

  void runNodes(const std::vector<sql::Node>& nodes, const QList<basic::Variant>& params, int& pi, ExecResult& r) {
    for (const auto& n : nodes) runNode(n, params, pi, r);
  }
  void runNode(const sql::Node& n, const QList<basic::Variant>& params, int& pi, ExecResult& r) {
    switch (n.kind) {
      case sql::Node::Sql: runSql(n, params, pi, r, true); break;
      case sql::Node::BeginTran: begin(); break;
      case sql::Node::CommitTran: commit(); break;
      case sql::Node::RollbackTran: rollback(); break;
      case sql::Node::Raise: throw TransportError{{Error{kErrCommand, n.sql, "42000", n.number, kFuente}}};
      case sql::Node::XactAbort: xactAbort_ = n.sql == "ON"; break;
      case sql::Node::If: {
        ExecResult cond;
        runSql(n, params, pi, cond, true);
        bool yes = !cond.rows.rows.empty() && cond.rows.rows[0][0].toDouble() != 0;
        runNodes(yes ? n.then : n.otherwise, params, pi, r);
        break;
      }
    }
  }

  sqlite3* db_;
  long timeout_;
  QElapsedTimer espera_;  // since the engine first found the file locked, in this wait
  QString path_;  // the file, to open it again; empty for a database made here
  bool reabrir_ = false;
  int trancount_ = 0;
  bool xactAbort_ = false;
  bool dateColsLoaded_ = false;
  bool esquemaLeido_ = false;  // the schema was checked for the batch under way
  bool national_ = false;      // plain text literals are read as N'...'

  int schemaVersion_ = -1;
  QSet<QString> dateCols_;
  QHash<QString, sql::ValueType> colTypes_;
  sql::Schema schema_;
  QHash<QString, sqlite3_stmt*> prepared_;
};

}  // namespace

QString CreateSqliteDatabase(const QString& path, const QStringList& scripts) {
  QFile::remove(path);
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("sin memoria");
    sqlite3_close_v2(db);
    return msg;
  }
  // The transport registers the collation and functions, and owns the handle from here on.
  SqliteTransport t(db, 30);
  for (const QString& script : scripts) {
    char* err = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
      QString msg = QString::fromUtf8(err ? err : "error");
      sqlite3_free(err);
      return msg;
    }
  }
  return {};
}

std::unique_ptr<Transport> OpenSqlite(const ConnectionInfo& info) {
  const QString path = info.database;
  const QString& source = kFuente;
  if (path.isEmpty() || !QFileInfo(path).isFile())
    throw TransportError{{{kErrGeneric, "No se puede abrir la base de datos \"" + path + "\": el archivo no existe.",
                           "08004", 4060, source}}};
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString("sin memoria");
    sqlite3_close_v2(db);
    throw TransportError{{{kErrGeneric, "No se puede abrir la base de datos \"" + path + "\": " + msg, "08004", 4060, source}}};
  }
  // A file that is not a database fails on its first read; another workstation committing is waited for.
  sqlite3_busy_timeout(db, int(SqliteTransport::kEsperaOcupadaSegundos * 1000));
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    QString msg = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close_v2(db);
    throw TransportError{{{kErrGeneric, "No se puede abrir la base de datos \"" + path + "\": " + msg, "08004", 4060, source}}};
  }
  return std::make_unique<SqliteTransport>(db, info.timeout, path);
}

}  // namespace ado
