// Recordset and statement behaviour, written once and run on both transports.
#include "Registry.h"
#include "TestDb.h"
#include "Transport.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Which transport a run opens: TestDb's embedded connection, or the ODBC driver over the same
// database file.
enum class Via { Embedded, Odbc };

// Each TEST_P below runs once per Via value on a fresh TestDb, so one body checks that both
// transports behave alike.
class Behaviour : public ::testing::TestWithParam<Via> {
protected:
  // Embedded hands back TestDb's own connection. Odbc builds a client-cursor connection through
  // MSDASQL and the SQLite3 driver on the same path, so both see the same rows.
  ado::ConnectionPtr open() {
    if (GetParam() == Via::Embedded) return db_.open();
    auto c = std::make_shared<ado::Connection>();
    c->CursorLocation = ado::adUseClient;
    c->Open("Provider=MSDASQL;Driver=SQLite3;Database=" + db_.path() + ";");
    return c;
  }
  TestDb db_;
};

// Several type codes are accepted rather than one, because the two transports may report the same
// text column with different types.
bool isText(int t) { return t == 200 || t == 202 || t == 129 || t == 130 || t == 201 || t == 203; }
// The same tolerance for numeric columns: any of these codes passes.
bool isNumber(int t) { return t == 2 || t == 3 || t == 20 || t == 131 || t == 5 || t == 17; }

}  // namespace

// The fixture holds three rubros, and the count must be known even on this forward-only, read-only
// cursor.
TEST_P(Behaviour, NavigatesFieldsAndRows) {
  auto cn = open();
  ado::Recordset rs;
  rs.Open("SELECT IDRUBRO, DESCRIPCION FROM V_TA_RUBROS ORDER BY IDRUBRO", cn, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  ASSERT_EQ(rs.State(), ado::adStateOpen);
  EXPECT_EQ(rs.RecordCount(), 3);
  EXPECT_FALSE(rs.BOF());
  EXPECT_FALSE(rs.EOF_());
  EXPECT_EQ(rs.FieldCount(), 2);
  EXPECT_EQ(rs.Fields(0).Name(), "IDRUBRO");
  EXPECT_TRUE(isText(rs.Fields("descripcion").Type())) << rs.Fields(1).Type();
  // IDRUBRO is padded text: the first key reads back with leading spaces, and later WHERE clauses
  // must match that padding exactly. Name lookup ignores case, as "descripcion" and "idrubro"
  // show.
  EXPECT_EQ(rs.Fields("idrubro").Value().toString(), "   1");
  rs.MoveNext();
  EXPECT_EQ(rs.Fields(1).Value().toString(), "PINTURERIA");
  rs.MoveLast();
  EXPECT_EQ(rs.Fields(1).Value().toString(), "ELECTRICIDAD");
  // Moving past the last row sets EOF, and reading a value there throws.
  rs.MoveNext();
  EXPECT_TRUE(rs.EOF_());
  EXPECT_THROW(rs.Fields(0).Value(), basic::BasicError);
  // After MoveFirst, an unknown field name raises error 3265 rather than returning an empty field.
  rs.MoveFirst();
  try {
    rs.Fields("NADA");
    ADD_FAILURE();
  } catch (const basic::BasicError& e) {
    EXPECT_EQ(e.Number, 3265);
  }
  // GetRows is field-major: the outer size is the 2 fields and each inner list holds the 3 rows.
  // It also leaves the cursor at EOF.
  auto rows = rs.GetRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 3u);
  EXPECT_TRUE(rs.EOF_());
  rs.Close();
  EXPECT_EQ(rs.State(), ado::adStateClosed);

  // A query with no match opens with BOF and EOF both true and a count of 0.
  rs.Open("SELECT * FROM V_TA_RUBROS WHERE IDRUBRO = 'ninguno'", cn);
  EXPECT_TRUE(rs.BOF());
  EXPECT_TRUE(rs.EOF_());
  EXPECT_EQ(rs.RecordCount(), 0);
}

TEST_P(Behaviour, NumbersAndNulls) {
  auto cn = open();
  ado::Recordset rs;
  // Compulsa 7 in the fixture has a null GRUPO and FINALIZADO 0, so the null must stay distinct
  // from zero.
  rs.Open("SELECT IDCOMPULSA, GRUPO, FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = 7", cn);
  EXPECT_TRUE(isNumber(rs.Fields(0).Type())) << rs.Fields(0).Type();
  EXPECT_EQ(rs.Fields(0).Value().toDouble(), 7);
  EXPECT_TRUE(rs.Fields("GRUPO").Value().isNull());
  EXPECT_EQ(rs.Fields("FINALIZADO").Value().toDouble(), 0);
}

TEST_P(Behaviour, ExecuteReportsRowsAffected) {
  auto cn = open();
  long n = -1;
  // Each row is set to itself, so no data changes, yet n counts all 3 rows touched. A statement
  // without rows returns a closed recordset.
  auto rs = cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = DESCRIPCION", &n, -1);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(rs->State(), ado::adStateClosed);
  auto sel = cn->Execute("SELECT COUNT(*) AS N FROM V_TA_RUBROS");
  ASSERT_EQ(sel->State(), ado::adStateOpen);
  EXPECT_EQ(sel->Fields("N").Value().toDouble(), 3);
}

TEST_P(Behaviour, AddNewInsertsIntoTheStatementsTable) {
  auto cn = open();
  ado::Recordset rs;
  // A dynamic, optimistic recordset is updatable: AddNew then Update writes the row. The quotes in
  // Descripcion must come back exactly as set.
  rs.Open("select * from AUX_ERR", cn, ado::adOpenDynamic, ado::adLockOptimistic, -1);
  rs.AddNew();
  rs.Fields("Proceso").setValue(basic::Variant("compulsa"));
  rs.Fields("error").setValue(basic::Variant(0));
  rs.Fields("Descripcion").setValue(basic::Variant("O'Brien dijo \"hola\""));
  rs.Fields("Fecha").setValue(basic::Variant("12/12/26 10:00"));
  rs.Update();
  rs.Close();
  ado::Recordset check;
  check.Open("SELECT Proceso, Descripcion, Fecha FROM AUX_ERR", cn);
  EXPECT_EQ(RowsText(check), "compulsa|O'Brien dijo \"hola\"|12/12/26 10:00");

  ado::Recordset ro;
  // A forward-only, read-only cursor refuses AddNew with error 3251.
  ro.Open("SELECT * FROM AUX_ERR", cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
  try {
    ro.AddNew();
    ADD_FAILURE();
  } catch (const basic::BasicError& e) {
    EXPECT_EQ(e.Number, 3251);
  }
}

TEST_P(Behaviour, TransactionsCommitAndRollBack) {
  auto cn = open();
  // The rollback must restore all three rows. The commit then removes exactly one, the key written
  // with two leading spaces.
  cn->BeginTrans();
  cn->Execute("DELETE FROM V_TA_RUBROS");
  cn->RollbackTrans();
  auto rs = cn->Execute("SELECT COUNT(*) FROM V_TA_RUBROS");
  EXPECT_EQ(rs->Fields(0).Value().toDouble(), 3);
  cn->BeginTrans();
  cn->Execute("DELETE FROM V_TA_RUBROS WHERE IDRUBRO = '  10'");
  cn->CommitTrans();
  rs = cn->Execute("SELECT COUNT(*) FROM V_TA_RUBROS");
  EXPECT_EQ(rs->Fields(0).Value().toDouble(), 2);
}

TEST_P(Behaviour, FailuresRaiseAndFillErrors) {
  auto cn = open();
  bool statementSeen = false;
  // The observer must see the statement even though it fails; the flag records whether the last
  // statement seen was this one.
  cn->setObserver([&](const QString& s) { statementSeen = s == "SELECT * FROM NO_EXISTE"; });
  ado::Recordset rs;
  EXPECT_THROW(rs.Open("SELECT * FROM NO_EXISTE", cn), basic::BasicError);
  EXPECT_TRUE(statementSeen);
  // The error collection keeps the driver's SQLSTATE and a description naming the table until
  // Clear empties it.
  ASSERT_GE(cn->errors().Count(), 1);
  EXPECT_FALSE(cn->errors().Item(0).SQLState.isEmpty());
  EXPECT_TRUE(cn->errors().Item(0).Description.contains("NO_EXISTE", Qt::CaseInsensitive));
  cn->errors().Clear();
  EXPECT_EQ(cn->errors().Count(), 0);
}

TEST_P(Behaviour, SchemaOfTablesAndColumns) {
  auto cn = open();
  auto tables = cn->OpenSchema(ado::adSchemaTables);
  QStringList names;
  for (; !tables->EOF_(); tables->MoveNext()) names << tables->Fields("TABLE_NAME").Value().toString();
  EXPECT_TRUE(names.contains("V_TA_RUBROS"));
  EXPECT_TRUE(names.contains("SS_V_MA_ARTICULOS"));
  // The restrictions follow catalog, schema, table and column. Only the table is given, and the
  // columns must come back in declaration order.
  auto cols = cn->OpenSchema(ado::adSchemaColumns, {basic::Variant(), basic::Variant(), basic::Variant("V_TA_RUBROS"), basic::Variant()});
  QStringList colNames;
  for (; !cols->EOF_(); cols->MoveNext()) colNames << cols->Fields("COLUMN_NAME").Value().toString();
  EXPECT_EQ(colNames, QStringList({"IDRUBRO", "DESCRIPCION"}));
}

// The name generator gives the runs the readable names Embedded and Odbc.
INSTANTIATE_TEST_SUITE_P(Transports, Behaviour, ::testing::Values(Via::Embedded, Via::Odbc),
                         [](const auto& info) { return info.param == Via::Embedded ? "Embedded" : "Odbc"; });

TEST(Connection, MissingFileIsAnErrorAndNeverCreated) {
  QTemporaryDir dir;
  const QString path = dir.filePath("falta.db");
  ado::Connection cn;
  // The path names a file that does not exist: opening must throw with a "no existe" message,
  // leave the connection closed and create no file.
  EXPECT_THROW(cn.Open("PROVIDER=SQLOLEDB;Server=SQLite;Database =" + path + ";UId=;Pwd=;"), basic::BasicError);
  ASSERT_EQ(cn.errors().Count(), 1);
  EXPECT_TRUE(cn.errors().Item(0).Description.contains("no existe"));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(cn.State(), ado::adStateClosed);
}

TEST(Connection, ConnectionStringPairs) {
  // The key "Database =" with a space still fills database, and the password splits only at its
  // first '=', so "ab=c" stays whole.
  auto i = ado::ParseConnectionString("PROVIDER=SQLOLEDB;Server=tcp/SRV01:1433;Database =GESTION;UId=sa;Pwd=ab=c;App=x");
  EXPECT_EQ(i.server, "tcp/SRV01:1433");
  EXPECT_EQ(i.database, "GESTION");
  EXPECT_EQ(i.password, "ab=c");
  EXPECT_EQ(i.kind, ado::ServerKind::SqlServer);
  auto o = ado::ParseConnectionString("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
  EXPECT_EQ(o.kind, ado::ServerKind::Oracle);
  EXPECT_EQ(o.database, "ORCL");
  // Server=SQLITE selects the embedded kind despite the SQLOLEDB provider; a bare SQLite3 driver
  // string passes through to ODBC.
  EXPECT_EQ(ado::ParseConnectionString("PROVIDER=SQLOLEDB;Server=SQLITE;Database =x;").kind, ado::ServerKind::Embedded);
  EXPECT_EQ(ado::ParseConnectionString("Driver=SQLite3;Database=x;").kind, ado::ServerKind::OdbcPassThrough);
}

TEST(Connection, TraceWritesStatementsButNeverThePassword) {
  // The log lives in the application's folder, and it is removed first so the checks see only this
  // test's lines.
  const QString traceFile = kordo2::utilities().FolderPath(QCoreApplication::applicationDirPath()) + "TrazaSQL.log";
  QFile::remove(traceFile);
  // The session reads the setting and hands the trace file to the connections.
  ado::Settings ajustes;
  ajustes.traceFile = traceFile;
  ado::SetSettings(ajustes);
  {
    TestDb db;
    auto cn = db.open();
    cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = DESCRIPCION");
    EXPECT_THROW(cn->Execute("SELECT * FROM NO_EXISTE"), basic::BasicError);
  }
  // The settings are reset so later tests do not trace. The scope above ended the connection
  // before the log is read.
  ado::SetSettings({});
  QFile f(traceFile);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("UPDATE V_TA_RUBROS SET DESCRIPCION = DESCRIPCION"));
  // Each traced statement carries its row count, and a failure carries the Spanish message.
  EXPECT_TRUE(text.contains("[filas 3]"));
  EXPECT_TRUE(text.contains("[ERROR El nombre de objeto 'NO_EXISTE' no es válido.]"));
  // The test's name holds that the password never reaches the log; the word "secreto" must be
  // absent.
  EXPECT_FALSE(text.contains("secreto"));
  f.close();
  QFile::remove(traceFile);
}

// Texts outside the database's code page are kept: the connection sends its literals national.
TEST(Connection, TextsOutsideTheCodePageArriveWhole) {
  TestDb db;
  auto cn = db.open();
  // Characters from several scripts, together with ñ and €, which a single-byte code page cannot
  // hold all at once.
  const QString texto = QString::fromUtf8("Ωmega ā ñ €");
  cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = '" + texto + "' WHERE IDRUBRO = '   1'");
  // The LIKE pattern carries the first five characters, so the pattern's own literal must also
  // travel intact.
  auto rs = cn->Execute("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE DESCRIPCION LIKE '%" + texto.left(5) + "%'");
  ASSERT_FALSE(rs->EOF_());
  EXPECT_EQ(rs->Fields(0).Value().toString(), texto);
}

// The database file replaced while a workstation has it open: the write that meets it says so in
// Spanish, and the next statement works on the file now under that name.
TEST(EmbeddedFile, AFileReplacedWhileOpenIsOpenedAgain) {
  TestDb db;
  auto cn = db.open();
  cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = 'ANTES' WHERE IDRUBRO = '   1'");
  const QString copia = db.path() + ".copia";
  // Copy, remove and rename put a different file under the same path while cn still holds the old
  // one open.
  ASSERT_TRUE(QFile::copy(db.path(), copia));
  ASSERT_TRUE(QFile::remove(db.path()));
  ASSERT_TRUE(QFile::rename(copia, db.path()));
  try {
    // The first write after the swap must fail with the Spanish message; success would mean the
    // replacement went unnoticed.
    cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = 'X' WHERE IDRUBRO = '   1'");
    ADD_FAILURE() << "the write on the replaced file worked";
  } catch (const basic::BasicError&) {
    ASSERT_GE(cn->errors().Count(), 1);
    EXPECT_TRUE(cn->errors().Item(0).Description.startsWith("El archivo de la base de datos fue eliminado o reemplazado"))
        << cn->errors().Item(0).Description.toStdString();
  }
  cn->errors().Clear();
  // Once the errors are cleared, the same connection must write to the new file, and a fresh
  // connection reads the write back to confirm it.
  cn->Execute("UPDATE V_TA_RUBROS SET DESCRIPCION = 'DESPUES' WHERE IDRUBRO = '   1'");
  ado::Recordset rs;
  rs.Open("SELECT DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = '   1'", db.open());
  EXPECT_EQ(RowsText(rs), "DESPUES");
}
