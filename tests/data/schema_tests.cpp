// The SQL Server script of the tool's objects keeps up with the embedded schema: a column added to
// one and forgotten in the other is found here, not at a new site.
#include "TestDb.h"
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
QString Script() {
  QFile f(QStringLiteral(COMPULSA_DB_DIR) + "/schema.mssql.sql");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return QString::fromUtf8(f.readAll());
}
// The text of the object's definition in the script: from its CREATE to the batch's end.
QString Definition(const QString& script, const QString& kind, const QString& name) {
  const QRegularExpression re("CREATE " + kind + " " + name + R"x(\b([\s\S]*?)(;\s*\n|\nGO\b))x",
                              QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(script);
  return m.hasMatch() ? m.captured(1) : QString();
}
}  // namespace

TEST(SqlServerScript, HasEveryObjectAndColumnOfTheEmbeddedSchema) {
  const QString script = Script();
  TestDb db;
  auto cn = db.open();
  ado::Recordset objs;
  objs.Open("SELECT name, type FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite%' ORDER BY name", cn);
  int n = 0;
  for (; !objs.EOF_(); objs.MoveNext(), ++n) {
    const QString name = objs.Fields("name").Value().toString(), type = objs.Fields("type").Value().toString();
    if (name.startsWith("SS_")) {
      // A synonym on the server, a view here.
      EXPECT_TRUE(script.contains(QRegularExpression("CREATE SYNONYM " + name + " FOR " + name.mid(3) + ";")))
          << name.toStdString();
      continue;
    }
    const QString def = Definition(script, type == "view" ? "VIEW" : "TABLE", name);
    ASSERT_FALSE(def.isEmpty()) << type.toStdString() << " " << name.toStdString();
    ado::Recordset cols;
    cols.Open("SELECT name FROM pragma_table_xinfo('" + name + "') ORDER BY cid", cn);
    for (; !cols.EOF_(); cols.MoveNext()) {
      const QString col = cols.Fields(0).Value().toString();
      EXPECT_TRUE(def.contains(QRegularExpression(R"x((^|[\s(,.]))x" + col + R"x(\b)x", QRegularExpression::CaseInsensitiveOption)))
          << name.toStdString() << "." << col.toStdString();
    }
  }
  EXPECT_GT(n, 30);
  // The writes the tool makes through a view have their INSTEAD OF triggers.
  for (const char* t : {"INSERT", "DELETE", "UPDATE"})
    EXPECT_TRUE(script.contains(QString("ON V_MV_COMPULSA_DETALLE INSTEAD OF ") + t)) << t;
  // Nothing of the embedded dialect slipped in.
  for (const char* w : {"COLLATE NOCASE", "IFNULL", "AUTOINCREMENT", "GENERATED ALWAYS", "NEW.", "OLD."})
    EXPECT_FALSE(script.contains(w, Qt::CaseInsensitive)) << w;
}
