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

TEST(OracleDicc, Translations) {
  onOracle();
  struct Case { const char* in; const char* out; } cases[] = {
      {"SELECT TOP 10 IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS ORDER BY DESCRIPCION",
       "SELECT  IDARTICULO, DESCRIPCION FROM V_MA_ARTICULOS WHERE ROWNUM <= 10 ORDER BY DESCRIPCION"},
      {"SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL",
       "SELECT  RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 AND ROWNUM <= 1000 ORDER BY RAZON_SOCIAL"},
      {"SELECT TOP 5 RUBRO, COUNT(*) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 GROUP BY RUBRO ORDER BY RUBRO",
       "SELECT  RUBRO, COUNT(*) FROM V_MA_ARTICULOS WHERE SUSPENDIDO = 0 AND ROWNUM <= 5 GROUP BY RUBRO ORDER BY RUBRO"},
      {"select * from V_MV_COMPULSA where FECHACARGA >= '01/01/2024' and descripcion like '%abc%'",
       "SELECT * FROM V_MV_COMPULSA WHERE TO_DATE(TO_CHAR(FECHACARGA,'DD/MM/YYYY'),'DD/MM/YYYY') >= '01/01/2024' AND DESCRIPCION LIKE '%ABC%'"},
      {"SELECT * FROM [MI TABLA] WHERE [FECHA DESDE] = '01/01/2024'",
       "SELECT * FROM \"MI TABLA\" WHERE TO_DATE(TO_CHAR(\"FECHA DESDE\",'DD/MM/YYYY'),'DD/MM/YYYY') = '01/01/2024'"},
      // A two-character operator is never split.
      {"SELECT * FROM T WHERE FECHA>='01/01/2024'", "SELECT * FROM T WHERE FECHA>= '01/01/2024'"},
      {"SELECT * FROM T WHERE A<>1", "SELECT * FROM T WHERE A<> 1"},
      // An unclosed quote ends at the end of the condition.
      {"SELECT * FROM T WHERE A = 'abc", "SELECT * FROM T WHERE A = 'ABC"},
      {"SELECT LEN(DESCRIPCION) FROM X", "SELECT LENGTH(DESCRIPCION) FROM X"},
      {"SELECT MAX(LEN(X)) FROM Y", "SELECT MAX(LEN(X)) FROM Y"},
      {"len", "LENGTH"},
      {"codigo", "CODIGO"},
      {"", ""},
      {"SELECT  A,   B FROM T", "SELECT  A,   B FROM T"},
  };
  for (auto& c : cases) EXPECT_EQ(db().ORACLE_Dicc(c.in).toStdString(), std::string(c.out)) << c.in;
  // The connection decides, whatever the connection string says.
  auto t = std::make_unique<RecordingTransport>();
  t->serverKind = ado::ServerKind::SqlServer;
  db().gCnn()->OpenWith(std::move(t), kOracle);
  EXPECT_EQ(db().ORACLE_Dicc("select top 1 [a] from t"), "SELECT TOP 1 [A] FROM T");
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
  // The texts a statement stores keep their case; its conditions are compared in capitals.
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
  EXPECT_EQ(t->log.last(), "SELECT  A FROM SS_V_MA_ARTICULOS WHERE X = 1 AND ROWNUM <= 5");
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
