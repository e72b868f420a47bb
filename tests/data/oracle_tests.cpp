// The Oracle path: dialect translation, and statements through a connection that records them.
#include "DB_Dll.h"
#include "RecordingTransport.h"
#include "ScriptedMessages.h"
#include <gtest/gtest.h>

namespace {
const QString kOracle = "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;";

// A DB_Dll on Oracle whose connection records what it is sent.
RecordingTransport* onOracle() {
  ResetDb();
  auto t = std::make_unique<RecordingTransport>();
  RecordingTransport* raw = t.get();
  db().gConnString = kOracle;
  db().gCnn()->OpenWith(std::move(t), kOracle);
  return raw;
}
}  // namespace

// Every read as Oracle (12c or later) reads it with the same meaning: statement in, statement out.
TEST(OracleDicc, Translations) {
  onOracle();
  struct Case { const char* in; const char* out; } cases[] = {
      // The grid's page: each TOP limits its own level after that level's order; no AS before the
      // derived table's alias.
      {"SELECT  IDARTICULO, DESCRIPCION  FROM (SELECT TOP 20 *  FROM VT_MV_COMPULSA WHERE IDarticulo NOT IN (SELECT TOP 20 IDarticulo "
       "FROM VT_MV_COMPULSA where IDCOMPULSA = 2  Order by IDarticulo ) and  IDCOMPULSA = 2  Order by IDarticulo ) AS Paginacion "
       "where IDCOMPULSA = 2  Order by IDarticulo",
       "SELECT  IDARTICULO, DESCRIPCION  FROM (SELECT *  FROM VT_MV_COMPULSA WHERE IDarticulo NOT IN (SELECT IDarticulo "
       "FROM VT_MV_COMPULSA where IDCOMPULSA = 2  Order by IDarticulo FETCH FIRST 20 ROWS ONLY ) and  IDCOMPULSA = 2  Order by "
       "IDarticulo FETCH FIRST 20 ROWS ONLY ) Paginacion where IDCOMPULSA = 2  Order by IDarticulo"},
      // A lookup's TOP after its sort.
      {"SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
       "SELECT RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL FETCH FIRST 1000 ROWS ONLY"},
      {"SELECT DISTINCT TOP (5) RUBRO FROM V_MA_ARTICULOS", "SELECT DISTINCT RUBRO FROM V_MA_ARTICULOS FETCH FIRST 5 ROWS ONLY"},
      {"select  top 1 * from AUX_ERR", "select * from AUX_ERR FETCH FIRST 1 ROWS ONLY"},
      // Bracketed names: plain ones unquoted (Oracle folds them as it stores them), others quoted.
      {"SELECT [IdArticulo], [Fecha Desde], [Date] FROM [MI TABLA] ORDER BY [IdArticulo]",
       "SELECT IdArticulo, \"FECHA DESDE\", \"DATE\" FROM \"MI TABLA\" ORDER BY IdArticulo"},
      // The next number.
      {"SELECT MAX(CONVERT(INT,IDCOMPULSA)) AS IDCOMPULSA FROM V_MV_COMPULSA",
       "SELECT MAX(TRUNC(TO_NUMBER(IDCOMPULSA))) AS IDCOMPULSA FROM V_MV_COMPULSA"},
      // Insertar's articles in force.
      {"SELECT a.IDARTICULO FROM V_MA_ARTICULOS a WHERE a.RUBRO = '0001' AND ISNULL(a.SUSPENDIDO,0)=0",
       "SELECT a.IDARTICULO FROM V_MA_ARTICULOS a WHERE a.RUBRO = '0001' AND NVL(a.SUSPENDIDO,0)=0"},
      // The search: a text conversion, and SQL Server's LIKE escapes as Oracle's.
      {"SELECT * FROM T WHERE  CONVERT(NVARCHAR,DESCRIPCION) LIKE '%O''BRIEN[%]%' or  CONVERT(NVARCHAR(60),MARCA) like '%a[_]b%'",
       "SELECT * FROM T WHERE  TO_CHAR(DESCRIPCION) LIKE '%O''BRIEN\\%%' ESCAPE '\\' or  TO_CHAR(MARCA) like '%a\\_b%' ESCAPE '\\'"},
      // Dates compared with a date column, whatever NLS_DATE_FORMAT says.
      {"SELECT * FROM V_MV_COMPULSA WHERE FECHACARGA >= '20260101' AND c.FECHACARGA<'20260201'",
       "SELECT * FROM V_MV_COMPULSA WHERE FECHACARGA >= TO_DATE('20260101','YYYYMMDD') AND c.FECHACARGA<TO_DATE('20260201','YYYYMMDD')"},
      {"SELECT * FROM T WHERE FECHA BETWEEN '01/01/2024' AND '31/01/2024' AND CODIGO = '20240101'",
       "SELECT * FROM T WHERE FECHA BETWEEN TO_DATE('01/01/2024','DD/MM/YYYY') AND TO_DATE('31/01/2024','DD/MM/YYYY') AND CODIGO = '20240101'"},
      // The exit record.
      {"UPDATE CONTROL_ACCESO  SET EGRESO = '2026-12-13T21:55:00' WHERE EGRESO IS NULL AND  ID = 7",
       "UPDATE CONTROL_ACCESO  SET EGRESO = TO_DATE('2026-12-13T21:55:00','YYYY-MM-DD\"T\"HH24:MI:SS') WHERE EGRESO IS NULL AND  ID = 7"},
      // Literals are never touched: quotes, blanks, brackets and case stay.
      {"SELECT * FROM T WHERE IDARTICULO = '  A12 ' AND NOMBRE LIKE 'O''BRIEN%' AND NOTA = '[X12]' AND grupo='Minorista'",
       "SELECT * FROM T WHERE IDARTICULO = '  A12 ' AND NOMBRE LIKE 'O''BRIEN%' AND NOTA = '[X12]' AND grupo='Minorista'"},
      {"INSERT INTO T (A, B) VALUES ('Pinza d''Angelo', 'x WHERE y')", "INSERT INTO T (A, B) VALUES ('Pinza d''Angelo', 'x WHERE y')"},
      // Oracle keeps an empty text as NULL: comparisons with '' test for NULL; an assignment stays.
      {"SELECT GRUPO FROM V_MA_PRECIOSCAB WHERE NOT GRUPO IS NULL AND GRUPO <>'' OR NOTA = ''",
       "SELECT GRUPO FROM V_MA_PRECIOSCAB WHERE NOT GRUPO IS NULL AND GRUPO IS NOT NULL OR NOTA IS NULL"},
      {"UPDATE T SET NOTA = '' WHERE A <> ''", "UPDATE T SET NOTA = '' WHERE A IS NOT NULL"},
      // Functions.
      {"SELECT LEN(DESCRIPCION), SUBSTRING(X,1,2), CAST(N AS BIGINT) FROM X", "SELECT LENGTH(DESCRIPCION), SUBSTR(X,1,2), CAST(N AS NUMBER(19)) FROM X"},
      {"SELECT GETDATE()", "SELECT SYSDATE FROM DUAL"},
      {"SELECT 1 AS X FROM A WHERE 1 = 0 UNION ALL SELECT 1 AS X FROM B WHERE 1 = 0",
       "SELECT 1 AS X FROM A WHERE 1 = 0 UNION ALL SELECT 1 AS X FROM B WHERE 1 = 0"},
      {"len", "LENGTH"},
      {"codigo", "codigo"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(db().ORACLE_Dicc(c.in).toStdString(), std::string(c.out)) << c.in;
  // The connection decides, whatever the connection string says.
  auto t = std::make_unique<RecordingTransport>();
  t->serverKind = ado::ServerKind::SqlServer;
  db().gCnn()->OpenWith(std::move(t), kOracle);
  EXPECT_EQ(db().ORACLE_Dicc("select top 1 [a] from t"), "select top 1 [a] from t");
}

TEST(OracleScript, RunsStatementByStatementInOneTransaction) {
  auto* t = onOracle();
  ScopedMessages m;
  t->answer = [](const QString& s) {
    ado::ExecResult r;
    r.affected = s.startsWith("UPDATE") ? 3 : 1;
    return r;
  };
  QString script = "BEGIN TRANSACTION\r\nUPDATE T SET A = 1\r\nGO\r\nINSERT INTO T VALUES (2)\r\nCOMMIT TRANSACTION";
  long affected = 10;
  db().EjecutaConsultaSQL(script, affected);
  EXPECT_EQ(t->log, QStringList({"<BEGIN>", "UPDATE T SET A = 1", "INSERT INTO T VALUES (2)", "<COMMIT>"}));
  EXPECT_EQ(affected, 14);  // added to what the caller passed

  // Keywords are whole words outside quoted texts.
  t->log.clear();
  QString one = "UPDATE T SET DELETED = 1, NOTA = 'UPDATE pendiente' WHERE ID = 2";
  db().EjecutaConsultaSQL(one, affected);
  EXPECT_EQ(t->log, QStringList({"UPDATE T SET DELETED = 1, NOTA = 'UPDATE pendiente' WHERE ID = 2"}));
  // The texts a statement stores keep their case.
  t->log.clear();
  QString insert = "INSERT INTO T (A, B) VALUES ('Pinza d''Angelo', 'x WHERE y') ";
  db().EjecutaConsultaSQL(insert, affected);
  EXPECT_EQ(t->log, QStringList({"INSERT INTO T (A, B) VALUES ('Pinza d''Angelo', 'x WHERE y')"}));

  // A plain SELECT is no script statement.
  t->log.clear();
  QString select = "SELECT * FROM T";
  long before = affected;
  db().EjecutaConsultaSQL(select, affected);
  EXPECT_TRUE(t->log.isEmpty());
  EXPECT_EQ(affected, before);
}

TEST(OracleScript, FirstFailureEndsTheScriptWithAMessage) {
  auto* t = onOracle();
  ScopedMessages m;
  t->answer = [](const QString& s) -> ado::ExecResult {
    if (s.startsWith("INSERT")) throw OracleError("ORA-00942: table or view does not exist");
    ado::ExecResult r;
    r.affected = 2;
    return r;
  };
  m->answer(ui::vbOK, "ORA-00942");
  QString script = "BEGIN TRANSACTION\r\nUPDATE T SET A = 1\r\nINSERT INTO X VALUES (2)\r\nUPDATE T SET A = 3\r\nCOMMIT TRANSACTION";
  long affected = 0;
  db().EjecutaConsultaSQL(script, affected);
  EXPECT_EQ(affected, 2);
  EXPECT_EQ(t->log, QStringList({"<BEGIN>", "UPDATE T SET A = 1", "INSERT INTO X VALUES (2)"}));
  EXPECT_EQ(m->last().style, 16);
  EXPECT_EQ(m->last().title, "Aviso al operador!!!");
}

TEST(AbrirRecordset, OracleTranslationOnlyWhenAsked) {
  auto* t = onOracle();
  t->answer = [](const QString&) { return RowsAnswer({"A"}, {{basic::Variant("1")}}); };
  QString sql = "SELECT TOP 5 A FROM V_MA_ARTICULOS WHERE X = 1";
  ado::Recordset rs;
  db().AbrirRecordset(sql, rs, 0, 1, -1, false);
  EXPECT_EQ(t->log.last(), "SELECT TOP 5 A FROM SS_V_MA_ARTICULOS WHERE X = 1");
  EXPECT_EQ(sql, "SELECT TOP 5 A FROM SS_V_MA_ARTICULOS WHERE X = 1");
  db().AbrirRecordset(sql, rs, 0, 1, -1, true);
  EXPECT_EQ(t->log.last(), "SELECT A FROM SS_V_MA_ARTICULOS WHERE X = 1 FETCH FIRST 5 ROWS ONLY");
  EXPECT_EQ(sql, "SELECT TOP 5 A FROM SS_V_MA_ARTICULOS WHERE X = 1");  // the translation is not given back
  EXPECT_EQ(rs.State(), ado::adStateOpen);
}

TEST(AbrirRecordset, FailureIsHandledAndTheSubstitutedTextKept) {
  auto* t = onOracle();
  ScopedMessages m;
  t->answer = [](const QString&) -> ado::ExecResult { throw OracleError("ORA-00942: no existe"); };
  m->answer(ui::vbIgnore, "AbrirRecordset");
  QString sql = "SELECT * FROM V_MA_ARTICULOS WHERE X = 1";
  ado::Recordset rs;
  db().AbrirRecordset(sql, rs, 0, 1, -1, false);
  EXPECT_EQ(sql, "SELECT * FROM SS_V_MA_ARTICULOS WHERE X = 1");
  EXPECT_EQ(rs.State(), ado::adStateClosed);
  EXPECT_EQ(m->last().style, ui::vbAbortRetryIgnore | ui::vbCritical);
  // Retry runs the open again.
  int calls = 0;
  t->answer = [&](const QString&) -> ado::ExecResult {
    if (++calls == 1) throw OracleError("ORA-03113: fin de archivo");
    return RowsAnswer({"A"}, {});
  };
  m->answer(ui::vbRetry);
  db().AbrirRecordset(sql, rs, 0, 1, -1, false);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(rs.State(), ado::adStateOpen);
}

TEST(EjecutaConsultaSQL, DeleteSkipsSynonymsUnlessMarkedAndGenericErrorsAreSilent) {
  ResetDb();
  auto t = std::make_unique<RecordingTransport>();
  auto* rec = t.get();
  rec->serverKind = ado::ServerKind::SqlServer;
  const QString cs = "PROVIDER=SQLOLEDB;Server=S;Database =G;UId=u;Pwd=p;";
  db().gCnn()->OpenWith(std::move(t), cs);
  long n = 0;
  QString del = "DELETE FROM V_MA_PRECIOS WHERE IDLISTA = 1";
  db().EjecutaConsultaSQL(del, n);
  EXPECT_EQ(rec->log.last(), "DELETE FROM V_MA_PRECIOS WHERE IDLISTA = 1");
  QString marked = "DELETE FROM @Admin_V_MA_PRECIOS WHERE IDLISTA = 1";
  db().EjecutaConsultaSQL(marked, n);
  EXPECT_EQ(rec->log.last(), "DELETE FROM V_MA_PRECIOS WHERE IDLISTA = 1");
  QString upd = "UPDATE V_MA_PRECIOS SET X = 1";
  db().EjecutaConsultaSQL(upd, n);
  EXPECT_EQ(upd, "UPDATE SS_V_MA_PRECIOS SET X = 1");
  EXPECT_EQ(n, 1);

  ScopedMessages m;
  rec->answer = [](const QString&) -> ado::ExecResult {
    throw ado::TransportError{{{ado::kErrGeneric, "falla genérica", "HY000", 0, {}}}};
  };
  n = 5;
  db().EjecutaConsultaSQL(upd, n);
  EXPECT_EQ(n, 5);  // kept, and no message
}
