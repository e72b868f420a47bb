// The ODBC transport against real drivers of this machine.
#include "Ado.h"
#include "TestDb.h"
#include "Transport.h"
#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(Odbc, ClosedPortFailsFastWithEveryDiagnostic) {
  ado::Connection cn;
  cn.ConnectionTimeout = 5;
  QElapsedTimer t;
  t.start();
  EXPECT_THROW(cn.Open("PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =GESTION;UId=sa;Pwd=clave_secreta;"), basic::BasicError);
  EXPECT_LT(t.elapsed(), 10000);
  ASSERT_GE(cn.errors().Count(), 1);
  for (const auto& e : cn.errors().all()) {
    EXPECT_EQ(e.SQLState.size(), 5) << e.Description.toStdString();
    EXPECT_FALSE(e.Description.isEmpty());
    EXPECT_FALSE(e.Description.contains("clave_secreta"));
  }
  EXPECT_TRUE(cn.errors().Item(0).SQLState.startsWith("08")) << cn.errors().Item(0).SQLState.toStdString();
}

TEST(Odbc, AStatementErrorCarriesStateAndNativeCode) {
  ado::Connection cn;
  cn.Open("Provider=MSDASQL;Driver=SQLite3;Database=:memory:;");
  EXPECT_THROW(cn.Execute("SELEC 1"), basic::BasicError);
  ASSERT_GE(cn.errors().Count(), 1);
  EXPECT_EQ(cn.errors().Item(0).SQLState, "HY000");
  EXPECT_TRUE(cn.errors().Item(0).Description.contains("syntax"));
}

TEST(Odbc, SqlStatesMapToAdoErrorNumbers) {
  struct Row { const char* state; long number; } rows[] = {
      {"HYT00", ado::kErrTimeout}, {"HYT01", ado::kErrTimeout}, {"23000", ado::kErrIntegrity},
      {"08001", ado::kErrGeneric}, {"HY000", ado::kErrCommand}, {"42S02", ado::kErrCommand},
  };
  for (const Row& r : rows) EXPECT_EQ(ado::ErrorNumberForState(r.state), r.number) << r.state;
}

// A statement gets the connection's CommandTimeout as its query timeout, not the connect timeout.
TEST(Odbc, StatementsGetTheCommandTimeout) {
  TestDb db;
  auto c = std::make_shared<ado::Connection>();
  c->ConnectionTimeout = 15;
  c->Open("Provider=MSDASQL;Driver=SQLite3;Database=" + db.path() + ";");
  c->CommandTimeout = 360;
  c->Execute("SELECT 1", nullptr, -1);
  ASSERT_NE(c->transport(), nullptr);
  EXPECT_EQ(c->transport()->lastQueryTimeout, 360);
}

// A COMMIT refused by another connection's lock leaves the transaction to be rolled back, and the
// connection can start another one afterwards; the error says the database is busy.
TEST(Embedded, ACommitRefusedByALockRollsBackAndTheConnectionGoesOn) {
  TestDb db;
  auto tool = std::make_shared<ado::Connection>();
  tool->ConnectionTimeout = 1;
  tool->Open(db.connectionString());
  auto other = db.open();
  other->Execute("BEGIN TRANSACTION", nullptr, -1);
  ado::Recordset rs;
  rs.Open("SELECT * FROM V_MV_COMPULSA", other, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);  // a reader's lock
  tool->Execute("BEGIN TRANSACTION INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (60, 0)", nullptr, -1);
  try {
    tool->Execute("COMMIT TRANSACTION", nullptr, -1);
  } catch (const basic::BasicError&) {
  }
  ASSERT_GT(tool->errors().Count(), 0);
  EXPECT_EQ(tool->errors().Item(0).Number, ado::kErrTimeout);
  EXPECT_TRUE(tool->errors().Item(0).Description.startsWith("La base de datos está ocupada"));
  tool->errors().Clear();
  tool->Execute("ROLLBACK TRANSACTION", nullptr, -1);
  EXPECT_EQ(tool->errors().Count(), 0);
  rs.Close();
  other->Execute("COMMIT TRANSACTION", nullptr, -1);
  // The lock is gone: the next save works, and nothing of the refused one remains.
  tool->Execute("BEGIN TRANSACTION INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (61, 0)", nullptr, -1);
  tool->Execute("COMMIT TRANSACTION", nullptr, -1);
  EXPECT_EQ(tool->errors().Count(), 0);
  ado::Recordset check;
  check.Open("SELECT IDCOMPULSA FROM V_MV_COMPULSA WHERE IDCOMPULSA >= 60", other, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  EXPECT_EQ(RowsText(check), "61");
}

// The embedded collation orders as a case-insensitive comparison of the whole texts does,
// accents and ñ included.
TEST(Embedded, TheCollationOrdersLikeACaseInsensitiveComparison) {
  TestDb db;
  auto cn = db.open();
  QStringList textos = {"zapato", "Árbol", "arbol", "ÑANDÚ", "nandu", "Ñu", "ñandú", "B", "a", "_x", "Z1", "z0",
                        "caño", "CANO", "canoa", "Çedilla", "éclair", "Eclair2", "", "abc d", "abc", "ABCD",
                        // the same first byte of a two-byte letter, then another: the comparison backs up to the letter
                        "canción", "CANCIÓN", "cancion", "canciónes", "cancióñ", "CANCIÓÑA"};
  cn->Execute("CREATE TABLE T (s NVARCHAR(40) COLLATE NOCASE)", nullptr, -1);
  for (const QString& t : textos) cn->Execute("INSERT INTO T (s) VALUES ('" + t + "')", nullptr, -1);
  ado::Recordset rs;
  rs.Open("SELECT s FROM T ORDER BY s", cn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  QStringList got;
  for (; !rs.EOF_(); rs.MoveNext()) got << rs.Fields(0).Value().toString();
  QStringList want = textos;
  std::stable_sort(want.begin(), want.end(), [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
  // Texts equal but for case may come in either order; everything else must match.
  ASSERT_EQ(got.size(), want.size());
  for (int i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].compare(want[i], Qt::CaseInsensitive), 0) << i << " " << got.join("|").toStdString();
}

// A driver that streams rows fails at the third one: the read fails whole, never two rows as all.
TEST(Odbc, AnErrorWhileFetchingFailsTheRead) {
  auto cn = std::make_shared<ado::Connection>();
  cn->Open("Provider=MSDASQL;Driver=SQLite3;Database=:memory:;StepAPI=1;");
  const QString sql =
      "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 5) "
      "SELECT CASE WHEN x = 3 THEN abs(-9223372036854775807 - 1) ELSE x END AS v FROM c";
  ado::Recordset rs;
  EXPECT_THROW(rs.Open(sql, cn), basic::BasicError);
  ASSERT_GE(cn->errors().Count(), 1);
  EXPECT_TRUE(cn->errors().Item(0).Description.contains("overflow")) << cn->errors().Item(0).Description.toStdString();
  // The same statement without the failing row reads all five.
  ado::Recordset ok;
  ok.Open(QString(sql).replace("x = 3", "x = 9"), cn);
  int n = 0;
  for (; !ok.EOF_(); ok.MoveNext()) ++n;
  EXPECT_EQ(n, 5);
}
