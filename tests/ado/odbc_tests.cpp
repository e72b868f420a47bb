// The ODBC transport against real drivers of this machine.
#include "Ado.h"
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
