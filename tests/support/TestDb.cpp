/*
 * Builds each fixture database from schema.sql, fixture.sql and any extra statements, run in that
 * order, in a temporary folder that lives as long as the TestDb.
 */
#include "TestDb.h"
#include <QFile>
#include <gtest/gtest.h>

namespace {
// A missing script fails the test but returns empty text, so the build still runs.
QString readDb(const char* name) {
  QFile f(QString(COMPULSA_DB_DIR) + "/" + name);
  if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << name;
  return QString::fromUtf8(f.readAll());
}
}  // namespace

TestDb::TestDb(const QStringList& extraSql) {
  path_ = dir_.filePath("fixture.db");
  QStringList scripts{readDb("schema.sql"), readDb("fixture.sql")};
  scripts << extraSql;
  const QString err = ado::CreateSqliteDatabase(path_, scripts);
  EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

QString TestDb::connectionString() const {
  return "PROVIDER=SQLOLEDB;Server=sqlite;Database =" + path_ + ";UId=test;Pwd=secreto;";
}

ado::ConnectionPtr TestDb::open() const {
  auto c = std::make_shared<ado::Connection>();
  c->CursorLocation = ado::adUseClient;
  c->Open(connectionString());
  return c;
}

// A closed recordset reads "<closed>" and one without rows reads as an empty string; Null and
// empty fields both print as empty.
QString RowsText(ado::Recordset& rs) {
  QStringList rows;
  if (rs.State() != ado::adStateOpen) return "<closed>";
  for (; !rs.EOF_(); rs.MoveNext()) {
    QStringList f;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      basic::Variant v = rs.Fields(i).Value();
      f << (v.isNull() ? QString() : v.toString());
    }
    rows << f.join('|');
  }
  return rows.join(';');
}
