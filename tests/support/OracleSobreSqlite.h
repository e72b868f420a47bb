#pragma once
#include "RecordingTransport.h"
#include "SqlTokens.h"
#include <map>
#include <set>

// An Oracle server stand-in over an embedded database file: it records what it is sent, refuses
// what Oracle refuses of SQL Server's dialect (as Oracle does, with an ORA- error), answers the
// reads from the file by reading the Oracle forms the tool writes back into the embedded engine's
// dialect, and takes PL/SQL blocks without running them (the embedded engine has no PL/SQL).
class OracleSobreSqlite : public ado::Transport {
public:
  explicit OracleSobreSqlite(const QString& file) {
    ado::ConnectionInfo info;
    info.server = "sqlite";
    info.database = file;
    info.kind = ado::ServerKind::Embedded;
    sqlite_ = ado::OpenSqlite(info);
  }
  QStringList log;    // statements as Oracle got them
  QStringList bloques;  // the PL/SQL blocks among them

  ado::ExecResult execute(const QString& sql, const QList<basic::Variant>& params) override {
    log << sql;
    const QString t = sql.trimmed();
    if (t.startsWith("DECLARE", Qt::CaseInsensitive) || t.startsWith("BEGIN", Qt::CaseInsensitive)) {
      bloques << sql;
      ado::ExecResult r;
      r.affected = 1;
      return r;
    }
    if (const QString tsql = soloSqlServer(sql); !tsql.isEmpty())
      throw OracleError("ORA-00904: \"" + tsql + "\": invalid identifier", 904);
    return sqlite_->execute(aSqlServer(sql), params);
  }
  void begin() override { sqlite_->begin(); }
  void commit() override { sqlite_->commit(); }
  void rollback() override { sqlite_->rollback(); }
  ado::ResultSet tables() override { return sqlite_->tables(); }
  ado::ResultSet columns(const QString& t) override { return sqlite_->columns(t); }
  ado::ServerKind kind() const override { return ado::ServerKind::Oracle; }

  // SQL Server's words that Oracle does not know; empty when the statement has none.
  static QString soloSqlServer(const QString& sql) {
    const auto t = ado::sql::Tokenize(sql);
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i].kind == ado::sql::Token::Bracketed) return t[i].text;
      for (const char* w : {"TOP", "ISNULL", "CONVERT", "GETDATE", "LEN", "CHECKSUM", "NVARCHAR"})
        if (t[i].is(w)) return t[i].text;
    }
    return {};
  }

  // The Oracle forms the tool writes, back in SQL Server's dialect for the embedded engine.
  static QString aSqlServer(const QString& sql) {
    using ado::sql::Token;
    auto t = ado::sql::Tokenize(sql);
    auto sig = [&](size_t i) { while (i < t.size() && !t[i].significant()) ++i; return i; };
    auto cierre = [&](size_t open) {
      int d = 0;
      for (size_t i = open; i < t.size(); ++i) {
        if (t[i].isPunct("(")) ++d;
        else if (t[i].isPunct(")") && --d == 0) return i;
      }
      return t.size();
    };
    // FETCH FIRST n ROWS ONLY ends a level: TOP n after that level's SELECT.
    std::map<size_t, QString> top;  // SELECT (or DISTINCT) token -> " TOP n"
    std::set<size_t> fuera;         // tokens dropped
    std::map<size_t, QString> como; // tokens written otherwise
    for (size_t i = 0; i < t.size(); ++i) {
      if (!t[i].is("FETCH")) continue;
      const size_t a = sig(i + 1), n = sig(a + 1), r = sig(n + 1), o = sig(r + 1);
      if (o >= t.size() || !t[a].is("FIRST") || !t[o].is("ONLY")) continue;
      for (size_t k = i; k <= o; ++k) fuera.insert(k);
      int d = 0;
      size_t s = i;
      while (s > 0) {
        --s;
        if (t[s].isPunct(")")) ++d;
        else if (t[s].isPunct("(") && d-- == 0) break;
      }
      size_t sel = s;
      while (sel < i && !t[sel].is("SELECT")) ++sel;
      const size_t dis = sig(sel + 1);
      top[dis < t.size() && t[dis].is("DISTINCT") ? dis : sel] = " TOP " + t[n].text;
    }
    for (size_t i = 0; i < t.size(); ++i) {
      const size_t n = sig(i + 1);
      if (t[i].is("NVL")) como[i] = "ISNULL";
      else if (t[i].is("LENGTH")) como[i] = "LEN";
      else if (t[i].is("SYSDATE")) como[i] = "GETDATE()";
      else if (t[i].is("DUAL") && i >= 2) { fuera.insert(i); fuera.insert(i - 2); }  // FROM DUAL
      else if (t[i].is("TRUNC") && n < t.size() && t[sig(n + 1)].is("TO_NUMBER")) {
        // TRUNC(TO_NUMBER(x)) -> CONVERT(INT,x)
        const size_t tn = sig(n + 1), p = sig(tn + 1);
        como[i] = "CONVERT";
        fuera.insert(tn);
        como[p] = "INT,";
        fuera.insert(cierre(n));
      } else if (t[i].is("TO_NUMBER") && !fuera.count(i)) { como[i] = "CONVERT"; como[n] = "(FLOAT,"; }
      else if (t[i].is("TO_CHAR")) { como[i] = "CONVERT"; como[n] = "(NVARCHAR(4000),"; }
      else if (t[i].is("TO_DATE")) {
        // TO_DATE('v','format') -> 'v'
        const size_t c = cierre(n), v = sig(n + 1);
        for (size_t k = i; k <= c; ++k) fuera.insert(k);
        como[i] = t[v].text;
        fuera.erase(i);
      } else if (t[i].is("ESCAPE") && i >= 2) {
        // 'a\%' ESCAPE '\' -> 'a[%]'
        size_t lit = i - 1;
        while (lit > 0 && !t[lit].significant()) --lit;
        QString v = ado::sql::StringValue(t[lit]), out;
        for (int k = 0; k < v.size(); ++k) {
          if (v[k] == '\\' && k + 1 < v.size()) { out += QString(v[k + 1] == '\\' ? "\\" : QString("[") + v[k + 1] + "]"); ++k; }
          else out += v[k];
        }
        como[lit] = ado::sql::StringToken(out).text;
        fuera.insert(i);
        fuera.insert(sig(i + 1));
      }
    }
    QString out;
    for (size_t i = 0; i < t.size(); ++i) {
      if (!fuera.count(i)) out += como.count(i) ? como[i] : t[i].text;
      if (top.count(i)) out += top[i];
    }
    return out;
  }

private:
  std::unique_ptr<ado::Transport> sqlite_;
};
