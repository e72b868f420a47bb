// T-SQL the suite's scripts and callers send, on scratch tables of the test's own: the embedded
// engine must give SQL Server's answer, or refuse. With COMPULSA_PRUEBA_ODBC set to an ODBC
// connection string, the same rows run against that server, to check the table itself.
#include "Ado.h"
#include "TestDb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString servidor() { return qEnvironmentVariable("COMPULSA_PRUEBA_ODBC"); }

// One database with the scratch tables: an empty embedded file, or the configured server.
class Banco {
public:
  Banco() {
    if (servidor().isEmpty()) {
      path_ = dir_.filePath("casos.db");
      const QString err = ado::CreateSqliteDatabase(path_, {});
      EXPECT_TRUE(err.isEmpty()) << err.toStdString();
    }
    auto cn = abrir();
    for (const char* t : {"ZZ_CASOS", "[ZZ CASOS X]"}) {
      try {
        cn->Execute(QString("DROP TABLE ") + t);
      } catch (const basic::BasicError&) {  // not there yet
      }
    }
    cn->Execute("CREATE TABLE ZZ_CASOS (ID INT NOT NULL PRIMARY KEY, C VARCHAR(20) NULL, I INT NULL, N INT NULL, "
                "M DECIMAL(10,2) NULL, F DATETIME NULL, D NVARCHAR(20) NULL)");
    cn->Execute("INSERT INTO ZZ_CASOS (ID, C, I, N, M, F, D) VALUES (1, 'abc', 5, 3, 1.5, '20240115', N'ñandú')");
    cn->Execute("INSERT INTO ZZ_CASOS (ID, C, I, N, M, F, D) VALUES (2, '5', 2, 2, 2.25, '20240116 10:30', N'Ñoño')");
    cn->Execute("INSERT INTO ZZ_CASOS (ID, C, I, N, M, F, D) VALUES (3, 'abc   ', NULL, NULL, NULL, NULL, 'casa')");
    cn->Execute("CREATE TABLE [ZZ CASOS X] ([Precio Venta] DECIMAL(10,2) NULL, [Order] INT NULL, N INT NULL)");
  }

  ado::ConnectionPtr abrir() const {
    auto c = std::make_shared<ado::Connection>();
    c->CursorLocation = ado::adUseClient;
    if (servidor().isEmpty()) {
      c->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database =" + path_ + ";UId=test;Pwd=x;");
    } else {
      c->Open(servidor());
      c->Execute("SET DATEFORMAT dmy");  // as the suite's Spanish logins read dates
    }
    return c;
  }

private:
  QTemporaryDir dir_;
  QString path_;
};

struct Caso {
  int n;
  const char* write;  // run first, in a transaction the case rolls back ("" for none)
  const char* sql;
  const char* rows;   // fields '|', rows ';'
  int error = 0;      // SQL Server's error number, when the statement is refused
  const char* serverFirst = "";  // a setting the server needs for this row (the engine has it fixed)
};

void PrintTo(const Caso& c, std::ostream* os) { *os << c.sql; }

const Caso kCasos[] = {
    // N'' text is text wherever it stands.
    {1, "", "SELECT ID FROM ZZ_CASOS WHERE D LIKE N'ñ%' ORDER BY ID", "1;2"},
    {2, "", "SELECT ID FROM ZZ_CASOS WHERE C IN (N'5', N'abc') ORDER BY ID", "1;2;3"},
    {3, "", "SELECT N'a' + C FROM ZZ_CASOS WHERE ID = 1", "aabc"},
    // CASE ... ELSE ... END inside a statement.
    {4, "", "SELECT CASE WHEN I = 5 THEN 'a' ELSE 'b' END FROM ZZ_CASOS ORDER BY ID", "a;b;b"},
    {5, "UPDATE ZZ_CASOS SET C = CASE WHEN I = 5 THEN 'cinco' ELSE C END WHERE ID IN (1, 2)", "SELECT C FROM ZZ_CASOS ORDER BY ID",
     "cinco;5;abc   "},
    // Bracketed names with blanks or keywords.
    {6, "INSERT INTO [ZZ CASOS X] ([Precio Venta], [Order], N) VALUES (1.5, 2, 3)", "SELECT [Precio Venta], [Order], N FROM [ZZ CASOS X]",
     "1,5|2|3"},
    // '+' and '-' by type precedence: text with a number becomes that number.
    {7, "", "SELECT 'x' + C + N FROM ZZ_CASOS WHERE ID = 1", "", 245},
    {8, "", "SELECT C + N, 1 + '2', I + '2' FROM ZZ_CASOS WHERE ID = 2", "7|3|4"},
    {9, "", "SELECT 'a' + 'b' + C, 'Total: ' + CONVERT(VARCHAR(10), I) FROM ZZ_CASOS WHERE ID = 1", "ababc|Total: 5"},
    {10, "", "SELECT M * 2 + I, I - '1' FROM ZZ_CASOS WHERE ID = 1", "8|4"},
    {11, "", "SELECT ID FROM ZZ_CASOS WHERE I + 1 = 6", "1"},
    {12, "", "SELECT 'abc' - 'a'", "", 8117},
    {13, "", "SELECT M + 'x' FROM ZZ_CASOS WHERE ID = 1", "", 8114},
    {14, "", "SELECT C + NULL FROM ZZ_CASOS WHERE ID = 1", ""},
    // Date literals on a DATETIME column.
    {15, "", "SELECT ID FROM ZZ_CASOS WHERE F = '2024-01-15'", "1", 0, "SET DATEFORMAT ymd"},
    {16, "", "SELECT ID FROM ZZ_CASOS WHERE F = '20240115'", "1"},
    {17, "", "SELECT ID FROM ZZ_CASOS WHERE F >= '2024-01-16T00:00:00'", "2"},
    {18, "", "SELECT ID FROM ZZ_CASOS WHERE F < '16/01/2024'", "1"},
    // CONVERT styles and DECIMAL rounding.
    {19, "",
     "SELECT CONVERT(VARCHAR(10), F, 103), CONVERT(VARCHAR(8), F, 112), CONVERT(VARCHAR(19), F, 120), "
     "CONVERT(VARCHAR(10), F, 23), CONVERT(VARCHAR(8), F, 3) FROM ZZ_CASOS WHERE ID = 2",
     "16/01/2024|20240116|2024-01-16 10:30:00|2024-01-16|16/01/24"},
    {20, "", "SELECT CONVERT(DECIMAL(10,2), 2.345), CONVERT(DECIMAL(10,2), -2.345), CONVERT(DECIMAL, 2.5), CONVERT(NUMERIC(5,1), '7.25')",
     "2,35|-2,35|3|7,3"},
    {21, "", "SELECT CONVERT(DECIMAL(3,1), 123.4)", "", 8115},
    {22, "", "SELECT ID FROM ZZ_CASOS WHERE CONVERT(DATETIME, '01/15/2024', 101) = F", "1"},
    // Text compares ignoring case and trailing blanks.
    {23, "", "SELECT COUNT(*) FROM ZZ_CASOS WHERE C = 'ABC   '", "2"},
    {24, "", "SELECT COUNT(*) FROM ZZ_CASOS WHERE C <> 'abc'", "1"},
    // A quote never closed is refused, and the write never runs.
    {25, "", "UPDATE ZZ_CASOS SET C = 'abc'' WHERE ID = 1", "", 105},
    // The guards a save's batch opens with: the row locked, then THROW stops the batch.
    {26, "UPDATE ZZ_CASOS SET N = N WHERE ID = 9", "IF NOT EXISTS(SELECT * FROM ZZ_CASOS WHERE ID = 9) THROW 50001, 'no existe', 1;", "",
     50001},
    {27, "", "IF NOT EXISTS(SELECT * FROM ZZ_CASOS WHERE ID = 1) THROW 50001, 'no existe', 1;\r\n SELECT COUNT(*) FROM ZZ_CASOS", "3"},
    {28, "", "IF EXISTS(SELECT * FROM ZZ_CASOS WHERE ID = 1 AND N = 3) THROW 50002, 'finalizada', 1;", "", 50002},
    {29, "",
     "IF (SELECT COUNT(*) FROM ZZ_CASOS WHERE ID < 3) <> 2 OR (SELECT ISNULL(SUM(CAST(CHECKSUM(C, M) AS BIGINT)), 0) "
     "FROM ZZ_CASOS WHERE ID = 9) <> 0 THROW 50003, 'modificada', 1;\r\n SELECT 1",
     "1"},
    {30, "", "IF (SELECT COUNT(*) FROM ZZ_CASOS WHERE ID < 3) <> 3 THROW 50003, 'modificada', 1;", "", 50003},
    // CHECKSUM: texts as the collation compares them, values in their place.
    {31, "",
     "SELECT CASE WHEN CHECKSUM('abc', 1.5) = CHECKSUM('ABC  ', 1.5) THEN 1 ELSE 0 END, "
     "CASE WHEN CHECKSUM(1.5, NULL) <> CHECKSUM(NULL, 1.5) THEN 1 ELSE 0 END",
     "1|1"},
    {32, "", "SELECT COUNT(*) FROM ZZ_CASOS WITH (UPDLOCK, HOLDLOCK) WHERE ID = 1", "1"},
    // Division by zero stops the statement; by a NULL it is NULL.
    {33, "", "SELECT M / (N - 3) FROM ZZ_CASOS WHERE ID = 1", "", 8134},
    {34, "", "SELECT I % 0 FROM ZZ_CASOS WHERE ID = 2", "", 8134},
    {35, "", "SELECT I / N, M * 2 / -N, I / CASE WHEN N = 2 THEN 2 ELSE 1 END, I / NULLIF(N - 2, 0) FROM ZZ_CASOS WHERE ID = 2",
     "1|-2,25|1|"},
    {36, "", "SELECT COUNT(*) FROM ZZ_CASOS WHERE I / N > 0", "2"},
    // A float as text: style 0, six significant digits.
    {37, "",
     "SELECT CONVERT(NVARCHAR, CAST(2.5 AS FLOAT)), CONVERT(NVARCHAR, CAST(1234567.5 AS FLOAT)), "
     "CONVERT(NVARCHAR(30), CAST(0.00001 AS FLOAT)), CAST(CAST(-123456 AS FLOAT) AS NVARCHAR(20))",
     "2.5|1.23457e+006|1e-005|-123456"},
    // Without a length a text conversion is 30 characters; CHECKSUM does not see a dash in a text.
    {38, "",
     "SELECT CONVERT(NVARCHAR, N'TORNILLO AUTOPERFORANTE PUNTAS ZINCADAS'), "
     "CONVERT(NVARCHAR(MAX), N'TORNILLO AUTOPERFORANTE PUNTAS ZINCADAS'), CASE WHEN CHECKSUM(N'A-1') = CHECKSUM(N'A1') THEN 1 ELSE 0 END",
     "TORNILLO AUTOPERFORANTE PUNTAS|TORNILLO AUTOPERFORANTE PUNTAS ZINCADAS|1"},
    // The lines' summary: a text's UTF-16 bytes hashed, its first four bytes as an INT; NULL as
    // nothing in CONCAT. STR: rounded, right-aligned, the decimals giving way, then asterisks.
    {39, "SET NOCOUNT ON",
     "SELECT CONVERT(INT, SUBSTRING(HASHBYTES('SHA2_256', N'abc'), 1, 4)), "
     "CONVERT(INT, SUBSTRING(HASHBYTES('SHA2_256', CONCAT(N'A-', NULL, 1)), 1, 4)), LTRIM(STR(12.5, 20, 2)), STR(123.45, 6, 1), "
     "STR(123456, 4), STR(1234.5, 6, 2)",
     "333588566|1559151427|12.50| 123.5|****|1234.5"},
};

class EngineCases : public ::testing::TestWithParam<Caso> {};

TEST_P(EngineCases, GiveSqlServerAnswer) {
  const Caso& c = GetParam();
  Banco banco;
  auto cn = banco.abrir();
  if (!servidor().isEmpty() && *c.serverFirst) cn->Execute(c.serverFirst);
  cn->Execute("BEGIN TRANSACTION");
  try {
    if (*c.write) cn->Execute(c.write);
    ado::Recordset rs;
    rs.Open(c.sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    EXPECT_EQ(c.error, 0) << "case " << c.n << " ran";
    EXPECT_EQ(RowsText(rs).toStdString(), std::string(c.rows)) << "case " << c.n;
  } catch (const basic::BasicError& e) {
    ASSERT_GE(cn->errors().Count(), 1) << "case " << c.n;
    EXPECT_EQ(cn->errors().Item(0).NativeError, c.error) << "case " << c.n << ": " << e.Description.toStdString();
  }
  cn->Execute("ROLLBACK TRANSACTION");
}

INSTANTIATE_TEST_SUITE_P(Table, EngineCases, ::testing::ValuesIn(kCasos),
                         [](const auto& info) { return "case" + std::to_string(info.param.n); });

}  // namespace

// Another workstation altered the table: the next SELECT * has the table's columns as they are now.
TEST(EngineWorkstations, SelectStarSeesColumnsAnotherConnectionAdded) {
  Banco banco;
  auto a = banco.abrir();
  auto b = banco.abrir();
  ado::Recordset before;
  before.Open("SELECT * FROM ZZ_CASOS WHERE ID = 1", a, ado::adOpenForwardOnly, ado::adLockReadOnly);
  EXPECT_EQ(before.FieldCount(), 7);
  b->Execute("ALTER TABLE ZZ_CASOS ADD E INT NULL");
  b->Execute("UPDATE ZZ_CASOS SET E = 9 WHERE ID = 1");
  ado::Recordset after;
  after.Open("SELECT * FROM ZZ_CASOS WHERE ID = 1", a, ado::adOpenForwardOnly, ado::adLockReadOnly);
  ASSERT_EQ(after.FieldCount(), 8);
  EXPECT_EQ(after.Fields(7).Value().toString(), "9");
}

TEST(EngineServer, SaysWhetherItRanAgainstAServer) {
  if (servidor().isEmpty())
    GTEST_SKIP() << "COMPULSA_PRUEBA_ODBC is not set: the case table ran on the embedded engine only";
  Banco banco;
  ado::Recordset rs;
  rs.Open("SELECT COUNT(*) FROM ZZ_CASOS", banco.abrir());
  EXPECT_EQ(RowsText(rs), "3");
}
