// Test entry: a Qt application object (widgets when the test links them), the Spanish locale pinned.
#include "Ado.h"
#include "ScriptedMessages.h"
#include "Text.h"
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <gtest/gtest.h>

#ifdef COMPULSA_WIDGET_TESTS
#include <QApplication>
using App = QApplication;
#else
using App = QCoreApplication;
#endif

namespace {
// With COMPULSA_SENTENCIAS=<file>, each distinct statement the tests send is appended to the file
// as one JSON line with its dialect, for the grammar check that runs after the tests.
void recordStatements() {
  const QString file = qEnvironmentVariable("COMPULSA_SENTENCIAS");
  if (file.isEmpty()) return;
  ado::Connection::setTap([file, seen = QSet<QString>()](const QString& sql, ado::ServerKind kind) mutable {
    const char* dialect = kind == ado::ServerKind::Oracle                                              ? "plsql"
                          : kind == ado::ServerKind::Embedded || kind == ado::ServerKind::SqlServer ? "tsql"
                                                                                                     : nullptr;
    if (!dialect || seen.contains(dialect + sql)) return;
    seen.insert(dialect + sql);
    QFile f(file);
    if (!f.open(QIODevice::Append)) return;
    // One write per line: processes that append to the file at once do not interleave lines.
    f.write(QJsonDocument(QJsonObject{{"d", dialect}, {"s", sql}}).toJson(QJsonDocument::Compact) + "\n");
  });
}
}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  App app(argc, argv);
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  InstallStrictMessages();
  recordStatements();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
