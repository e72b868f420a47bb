// The statement rewriter on its own: text in, SQLite text out.
#include "TsqlToSqlite.h"
#include <gtest/gtest.h>

using namespace ado::sql;

namespace {
QString one(const QString& tsql) {
  Schema s;
  s.isDateColumn = [](const QString& c) { return c.compare("FECHACARGA", Qt::CaseInsensitive) == 0; };
  auto nodes = TranslateBatch(tsql, s);
  EXPECT_EQ(nodes.size(), 1u);
  return nodes.empty() ? QString() : nodes[0].sql;
}
}  // namespace

TEST(Rewriter, Rows) {
  struct Row { int n; const char* in; const char* out; } rows[] = {
      {1, "SELECT TOP 5 A FROM T ORDER BY A", "SELECT A FROM T ORDER BY A LIMIT 5"},
      {2, "SELECT A FROM (SELECT TOP 2 * FROM T WHERE K NOT IN (SELECT TOP 0 K FROM T ORDER BY K) ORDER BY K) AS P",
       "SELECT A FROM (SELECT * FROM T WHERE K NOT IN (SELECT K FROM T ORDER BY K LIMIT 0) ORDER BY K LIMIT 2) AS P"},
      {3, "SELECT [Código] FROM [Mi Tabla]", "SELECT \"Código\" FROM \"Mi Tabla\""},
      {4, "SELECT CONVERT(INT,X) FROM T", "SELECT tsql_convert('INT',X) FROM T"},
      {5, "SELECT CONVERT(NVARCHAR(50), X) FROM T", "SELECT tsql_convert('NVARCHAR(50)', X) FROM T"},
      {6, "SELECT ISNULL(A,'') FROM dbo.T", "SELECT IFNULL(A,'') FROM T"},
      {7, "UPDATE T SET FECHACARGA='07/03/2024' WHERE FECHACARGA < '1/1/25'",
       "UPDATE T SET FECHACARGA='2024-03-07 00:00:00' WHERE FECHACARGA < '2025-01-01 00:00:00'"},
      {8, "INSERT INTO T (A, FECHACARGA, B) VALUES ('07/03/2024', '07/03/2024', 'x')",
       "INSERT INTO T (A, FECHACARGA, B) VALUES ('07/03/2024', '2024-03-07 00:00:00', 'x')"},
      {9, "SELECT 'a' + B FROM T WHERE C = 'it''s'", "SELECT 'a' || B FROM T WHERE C = 'it''s'"},
      {10, "SELECT DISTINCT TOP (3) A FROM T", "SELECT DISTINCT A FROM T LIMIT 3"},
  };
  for (auto& r : rows) EXPECT_EQ(one(r.in).toStdString(), std::string(r.out)) << "row " << r.n;
}

TEST(Rewriter, SplitsBatchesAsTheServerReadsThem) {
  Schema s;
  auto nodes = TranslateBatch("BEGIN TRANSACTION \r\r INSERT INTO T (A) VALUES(1)\r\n insert into U (B) SELECT B FROM V\r"
                              " if Exists(Select * from W where x=1)\r\n Update W set y=2 else \r\n INSERT INTO W (x) VALUES(1)\r"
                              "COMMIT TRANSACTION", s);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].kind, Node::BeginTran);
  EXPECT_EQ(nodes[1].sql, "INSERT INTO T (A) VALUES(1)");
  EXPECT_EQ(nodes[2].sql, "insert into U (B) SELECT B FROM V");
  EXPECT_EQ(nodes[3].kind, Node::If);
  EXPECT_EQ(nodes[3].sql, "SELECT CASE WHEN Exists(Select * from W where x=1) THEN 1 ELSE 0 END");
  ASSERT_EQ(nodes[3].then.size(), 1u);
  EXPECT_EQ(nodes[3].then[0].sql, "Update W set y=2");
  ASSERT_EQ(nodes[3].otherwise.size(), 1u);
  EXPECT_EQ(nodes[3].otherwise[0].sql, "INSERT INTO W (x) VALUES(1)");
  EXPECT_EQ(nodes[4].kind, Node::CommitTran);
}

TEST(Rewriter, CanonicalDates) {
  EXPECT_EQ(CanonicalDate("7/3/2024"), "2024-03-07 00:00:00");
  EXPECT_EQ(CanonicalDate("07/03/24 10:05"), "2024-03-07 10:05:00");
  EXPECT_EQ(CanonicalDate("31/12/99 23:59:59"), "1999-12-31 23:59:59");
  EXPECT_EQ(CanonicalDate("13/13/2024"), "");
  EXPECT_EQ(CanonicalDate("abc"), "");
}
