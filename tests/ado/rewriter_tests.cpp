// The statement rewriter on its own: text in, SQLite text out.
#include "SqlTokens.h"
#include "TsqlToSqlite.h"
#include <functional>
#include <gtest/gtest.h>

using namespace ado::sql;

namespace {
// Translates a batch that should hold one statement, with a schema where only FECHACARGA (in any
// case) is a date column, and returns that node's text with its literals put back; a wrong node
// count is recorded as a failure, and an empty string comes back only when no node came out.
QString one(const QString& tsql) {
  Schema s;
  // With this as the only date column, row 8 rewrites '07/03/2024' for FECHACARGA but leaves the
  // same literal for column A as written.
  s.isDateColumn = [](const QString& c) { return c.compare("FECHACARGA", Qt::CaseInsensitive) == 0; };
  auto nodes = TranslateBatch(tsql, s);
  EXPECT_EQ(nodes.size(), 1u);
  // WithLiterals puts the bound literals back in place of each ?, so the rows can be checked
  // against readable SQL.
  return nodes.empty() ? QString() : WithLiterals(nodes[0]);
}
}  // namespace

TEST(Rewriter, Rows) {
  // Dates are read day first, with a two-digit year widened: in row 7 '1/1/25' becomes 2025-01-01
  // and '07/03/2024' becomes 7 March.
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
      // A plain literal is read in the database's code page, as a server on Windows-1252 reads it.
      {11, "UPDATE T SET A = 'Ωmega ñ €', B = N'Ωmega ñ €'", "UPDATE T SET A = '?mega ñ €', B = 'Ωmega ñ €'"},
  };
  for (auto& r : rows) EXPECT_EQ(one(r.in).toStdString(), std::string(r.out)) << "row " << r.n;
}

TEST(Rewriter, SplitsBatchesAsTheServerReadsThem) {
  Schema s;
  // The statements are split by lone CR, doubled CR and CRLF, as callers send them; the IF with
  // its ELSE across line breaks must still come out as one node, not three.
  auto nodes = TranslateBatch("BEGIN TRANSACTION \r\r INSERT INTO T (A) VALUES(1)\r\n insert into U (B) SELECT B FROM V\r"
                              " if Exists(Select * from W where x=1)\r\n Update W set y=2 else \r\n INSERT INTO W (x) VALUES(1)\r"
                              "COMMIT TRANSACTION", s);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].kind, Node::BeginTran);
  EXPECT_EQ(WithLiterals(nodes[1]), "INSERT INTO T (A) VALUES(1)");
  EXPECT_EQ(WithLiterals(nodes[2]), "insert into U (B) SELECT B FROM V");
  EXPECT_EQ(nodes[3].kind, Node::If);
  // The IF's condition becomes a SELECT that yields 1 or 0; its branches sit in then and otherwise
  // instead of following it as sibling nodes.
  EXPECT_EQ(WithLiterals(nodes[3]), "SELECT CASE WHEN Exists(Select * from W where x=1) THEN 1 ELSE 0 END");
  ASSERT_EQ(nodes[3].then.size(), 1u);
  EXPECT_EQ(WithLiterals(nodes[3].then[0]), "Update W set y=2");
  ASSERT_EQ(nodes[3].otherwise.size(), 1u);
  EXPECT_EQ(WithLiterals(nodes[3].otherwise[0]), "INSERT INTO W (x) VALUES(1)");
  EXPECT_EQ(nodes[4].kind, Node::CommitTran);
}

// Literals that stand as a whole operand are bound; those the grammar needs as written stay.
TEST(Rewriter, TakesOutOnlyLiteralsThatCanBeBound) {
  // shape is the node's sql, with a ? for each literal taken out, and literals counts them;
  // literals in parentheses, signed, inside a type, too large for an integer, under DISTINCT, in a
  // plain SELECT or in a statement that already has a ? all stay as written.
  struct Row { const char* in; const char* shape; int literals; } rows[] = {
      {"INSERT INTO T (A, B, C) VALUES (1, 'x''y', 2.5)", "INSERT INTO T (A, B, C) VALUES (?, ?, ?)", 3},
      {"INSERT INTO T (A, B) VALUES ((1), -2)", "INSERT INTO T (A, B) VALUES ((1), -2)", 0},
      {"SELECT A FROM T WHERE B = 'x' AND C >= 3 ORDER BY 1", "SELECT A FROM T WHERE B = ? AND C >= ? ORDER BY 1", 2},
      {"SELECT CAST(A AS DECIMAL(10,2)) FROM T WHERE 1 = 1", "SELECT CAST(A AS DECIMAL(10,2)) FROM T WHERE 1 = 1", 0},
      {"SELECT CAST(A AS VARCHAR(10)) FROM T WHERE 1 = 1", "SELECT tsql_convert('VARCHAR(10)',A ) FROM T WHERE 1 = 1", 0},
      {"UPDATE T SET A = 'x', B = 2 WHERE C = 3", "UPDATE T SET A = ?, B = ? WHERE C = ?", 3},
      {"SELECT A FROM T WHERE B = ? AND C = 'x'", "SELECT A FROM T WHERE B = ? AND C = 'x'", 0},
      {"CREATE TABLE T (A INT DEFAULT 0 CHECK (A = 1))", "CREATE TABLE T (A INT DEFAULT 0 CHECK (A = 1))", 0},
      {"SELECT TOP 5 A FROM T WHERE B = 'x'", "SELECT A FROM T WHERE B = ? LIMIT 5", 1},
      {"SELECT A FROM T WHERE B = 99999999999999999999", "SELECT A FROM T WHERE B = 99999999999999999999", 0},
      {"INSERT INTO T (A, B, C, D) SELECT 9, (SELECT MAX(X) FROM U WHERE Y=9), 'x', b.C FROM (SELECT 1 AS C) b",
       "INSERT INTO T (A, B, C, D) SELECT ?, (SELECT MAX(X) FROM U WHERE Y=?), ?, b.C FROM (SELECT 1 AS C) b", 3},
      {"INSERT INTO T (A, B) SELECT 2.5, 'y'", "INSERT INTO T (A, B) SELECT ?, ?", 2},
      {"INSERT INTO T (A) SELECT DISTINCT 'x' FROM U", "INSERT INTO T (A) SELECT DISTINCT 'x' FROM U", 0},
      {"INSERT INTO T (A, B) SELECT 'x' + A, 1 FROM U ORDER BY 1", "INSERT INTO T (A, B) SELECT 'x' || A, ? FROM U ORDER BY 1", 1},
      {"SELECT 'x', 1 FROM T", "SELECT 'x', 1 FROM T", 0},
  };
  for (auto& r : rows) {
    // An empty Schema, so no column is read as a date here.
    auto nodes = TranslateBatch(r.in, Schema{});
    ASSERT_EQ(nodes.size(), 1u) << r.in;
    EXPECT_EQ(nodes[0].sql.toStdString(), std::string(r.shape));
    EXPECT_EQ(int(nodes[0].literals.size()), r.literals) << r.in;
  }
  // Lines of one shape share one text: the engine prepares it once.
  auto nodes = TranslateBatch("INSERT INTO T (A) VALUES (1)\r\nINSERT INTO T (A) VALUES ('b')", Schema{});
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].sql, nodes[1].sql);
  // Comparing constData checks that both nodes share one string buffer, not just equal text.
  EXPECT_EQ(nodes[0].sql.constData(), nodes[1].sql.constData());
}

TEST(Rewriter, CanonicalDates) {
  // Day before month: 7/3/2024 is 7 March; a missing seconds field becomes :00.
  EXPECT_EQ(CanonicalDate("7/3/2024"), "2024-03-07 00:00:00");
  EXPECT_EQ(CanonicalDate("07/03/24 10:05"), "2024-03-07 10:05:00");
  // A two-digit year 99 becomes 1999, while 24 in the line above becomes 2024.
  EXPECT_EQ(CanonicalDate("31/12/99 23:59:59"), "1999-12-31 23:59:59");
  // Month 13 or text that is no date gives an empty string, not an error.
  EXPECT_EQ(CanonicalDate("13/13/2024"), "");
  EXPECT_EQ(CanonicalDate("abc"), "");
}

// National puts N before plain text literals only, not inside comments, bracketed or double-quoted
// names; the HASHBYTES algorithm and the SERVERPROPERTY argument keep theirs plain, and 0x1F is no
// string.
TEST(Rewriter, TextLiteralsGoNational) {
  struct Row { const char* in; const char* out; } rows[] = {
      {"SELECT A FROM T WHERE B = 'x' AND C LIKE '%y%'", "SELECT A FROM T WHERE B = N'x' AND C LIKE N'%y%'"},
      {"UPDATE T SET A = N'ya' , B='O''BRIEN'", "UPDATE T SET A = N'ya' , B=N'O''BRIEN'"},
      {"SELECT [it's] FROM T -- don't\n/* 'no' */ WHERE \"q'\" = ''", "SELECT [it's] FROM T -- don't\n/* 'no' */ WHERE \"q'\" = N''"},
      {"SELECT HASHBYTES('SHA2_256', A + '|'), SERVERPROPERTY ( 'ProductVersion' )", "SELECT HASHBYTES('SHA2_256', A + N'|'), SERVERPROPERTY ( 'ProductVersion' )"},
      {"THROW 50001, 'La compulsa no existe', 1", "THROW 50001, N'La compulsa no existe', 1"},
      {"SELECT 1 FROM T WHERE X = 0x1F", "SELECT 1 FROM T WHERE X = 0x1F"},
  };
  for (auto& r : rows) EXPECT_EQ(National(QString::fromUtf8(r.in)).toStdString(), std::string(r.out)) << r.in;
}

// A batch read with its literals national, one step at a time, is the batch National() writes,
// translated whole.
TEST(Rewriter, ABatchReadNationalIsTheNationalBatch) {
  // The batches hold letters such as Ω and ā, which a plain literal would lose to ? (Rows, row
  // 11), so reading them national changes the result.
  const char* batches[] = {
      "UPDATE T SET A = 'Ωmega ñ €', B = N'Ωmega', C = 'x''y' WHERE D = 'z'",
      "SELECT HASHBYTES('SHA2_256', A + 'Ω|'), SERVERPROPERTY ( 'ProductVersion' ), 'Ω' FROM T WHERE B LIKE '%Ω%'",
      "SET XACT_ABORT ON\rBEGIN TRANSACTION\rIF EXISTS(SELECT * FROM T WHERE A = 'Ω') THROW 50000, 'ya está Ω', 1;\r"
      "INSERT INTO T (A, B) SELECT 'Ω', 2 FROM U WHERE C = 'ā'\rINSERT INTO T (A) VALUES ('Ωa'), ('b')\rCOMMIT TRANSACTION\r",
      "SELECT 'it''s' + A FROM T -- 'Ω'\n/* 'ā' */ WHERE \"q'\" = '' ORDER BY 1",
  };
  const Schema s;
  for (const char* b : batches) {
    const QString x = QString::fromUtf8(b);
    const QString nacional = National(x);  // the steps may refer to the text they were read from
    const std::vector<Node> esperados = TranslateBatch(nacional, s);
    std::vector<Node> leidos;
    // With true the reader treats literals as national; next fills n and returns false at the
    // batch's end.
    BatchReader lector(x, s, true);
    for (Node n; lector.next(n);) leidos.push_back(n);
    ASSERT_EQ(leidos.size(), esperados.size()) << b;
    // A std::function so it can call itself on the then and otherwise branches; a failed ASSERT
    // inside leaves only the current call of this lambda, and the outer loop goes on.
    std::function<void(const Node&, const Node&)> igual = [&](const Node& a, const Node& e) {
      EXPECT_EQ(a.kind, e.kind) << b;
      EXPECT_EQ(WithLiterals(a).toStdString(), WithLiterals(e).toStdString()) << b;
      EXPECT_EQ(a.number, e.number) << b;
      ASSERT_EQ(a.then.size(), e.then.size()) << b;
      ASSERT_EQ(a.otherwise.size(), e.otherwise.size()) << b;
      for (size_t i = 0; i < a.then.size(); ++i) igual(a.then[i], e.then[i]);
      for (size_t i = 0; i < a.otherwise.size(); ++i) igual(a.otherwise[i], e.otherwise[i]);
    };
    for (size_t i = 0; i < leidos.size(); ++i) igual(leidos[i], esperados[i]);
  }
}
