#pragma once
#include "Transport.h"
#include <QStringList>
#include <functional>

// A transport that records what reaches it and answers from a script: stands in for a server
// that cannot run here (Oracle).
class RecordingTransport : public ado::Transport {
public:
  QStringList log;  // statements, and BEGIN/COMMIT/ROLLBACK
  // Answers a statement: rows, affected count, or throws ado::TransportError.
  std::function<ado::ExecResult(const QString&)> answer = [](const QString&) {
    ado::ExecResult r;
    r.affected = 1;
    return r;
  };
  ado::ServerKind serverKind = ado::ServerKind::Oracle;

  ado::ExecResult execute(const QString& sql, const QList<basic::Variant>&) override {
    log << sql;
    return answer(sql);
  }
  void begin() override { log << "<BEGIN>"; }
  void commit() override { log << "<COMMIT>"; }
  void rollback() override { log << "<ROLLBACK>"; }
  ado::ResultSet tables() override { return {}; }
  ado::ResultSet columns(const QString&) override { return {}; }
  ado::ServerKind kind() const override { return serverKind; }
};

// Rows for an answer: one column per name, values as given.
inline ado::ExecResult RowsAnswer(const QStringList& names, const std::vector<std::vector<basic::Variant>>& rows) {
  ado::ExecResult r;
  r.hasRows = true;
  for (const QString& n : names) r.rows.columns.push_back({n, ado::adVarWChar, 50, {}});
  r.rows.rows = rows;
  return r;
}

inline ado::TransportError OracleError(const QString& text, long native = 942) {
  return ado::TransportError{{{ado::kErrCommand, text, "42000", native, "OraOLEDB"}}};
}
