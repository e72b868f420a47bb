// Table helpers against the fixture database, with the statements checked as sent.
#include "DB_Dll.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include <gtest/gtest.h>

namespace {
// Each test starts from a reset shared db() wired to the fixture database, and collects every
// statement text its connection reports, so a case can compare the exact SQL a helper sent.
class TableHelpers : public ::testing::Test {
protected:
  // The reset comes first so nothing an earlier test left on db() carries over. The observer is
  // attached to the connection object just assigned, so it only sees statements sent through that
  // connection.
  void SetUp() override {
    ResetDb();
    db().gCnn() = fixture_.open();
    db().gConnString = fixture_.connectionString();
    db().gCnn()->setObserver([this](const QString& s) { sent << s; });
  }
  // Teardown resets db() again, because the observer installed in SetUp captures this fixture and
  // must not outlive it.
  void TearDown() override { ResetDb(); }
  TestDb fixture_;
  // Statement texts in the order they were sent. Tests clear it before a call when only that
  // call's statements should be counted.
  QStringList sent;
};
}  // namespace

// The cases show how the type argument shapes the WHERE. Type 8 compares LTRIM(RTRIM(field)) with
// the value trimmed and its quotes doubled. Types 3 and 2 compare numerically on the value's
// leading digits, so "7abc" becomes 7. With no field, the condition alone is the filter; a
// condition that already starts with WHERE is appended as it stands, which leaves two spaces.
// V_MA_ARTICULOS with a condition is sent as SS_V_MA_ARTICULOS.
TEST_F(TableHelpers, ExisteEnTablaStatementsAndResults) {
  struct Case { const char* tabla; const char* valor; const char* campo; basic::Variant tipo; const char* cond; const char* sql; bool found; } cases[] = {
      {"V_TA_RUBROS", " 10 ", "IDRUBRO", basic::Variant(qint64(8)), "",
       "SELECT * FROM V_TA_RUBROS WHERE LTRIM(RTRIM(IDRUBRO)) ='10'", true},
      {"V_MA_PRECIOSCAB", "LISTA O'BRIEN", "nombre", basic::Variant(qint64(8)), "",
       "SELECT * FROM V_MA_PRECIOSCAB WHERE LTRIM(RTRIM(nombre)) ='LISTA O''BRIEN'", true},
      {"V_MV_COMPULSA", "7abc", "IDCOMPULSA", basic::Variant(qint64(3)), "", "SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA = 7", true},
      {"V_MV_COMPULSA", "9", "IDCOMPULSA", basic::Variant(qint64(2)), "", "SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9", false},
      {"V_MV_COMPULSA", "", "", basic::Variant(), "IDCOMPULSA = 8", "SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA = 8", true},
      {"V_MV_COMPULSA", "", "", basic::Variant(), " WHERE IDCOMPULSA = 8", "SELECT * FROM V_MV_COMPULSA  WHERE IDCOMPULSA = 8", true},
      {"V_MA_ARTICULOS", "", "", basic::Variant(), "IDARTICULO = 'x'", "SELECT * FROM SS_V_MA_ARTICULOS WHERE IDARTICULO = 'x'", false},
  };
  for (auto& c : cases) {
    sent.clear();
    // found reports whether the statement returned a row; 9 finds none in the fixture.
    EXPECT_EQ(db().ExisteEnTabla(c.tabla, c.valor, c.campo, nullptr, c.tipo, c.cond), c.found) << c.sql;
    // Exactly one statement per call: no count or second query comes before the SELECT.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toStdString(), std::string(c.sql));
  }
  // With the caller's recordset it stays open on the row found.
  ado::Recordset rs;
  // Cursor and lock are set before the call so the test can check that the helper opens the
  // caller's recordset with them kept.
  rs.CursorType = ado::adOpenDynamic;
  rs.LockType = ado::adLockOptimistic;
  // The condition does the filtering here, and its padded key must match the stored value as
  // written. The row it reaches has IDCOMPULSA 7.
  EXPECT_TRUE(db().ExisteEnTabla("VT_MV_COMPULSA_abierto", "A0042", "IDARTICULO", &rs, basic::Variant(qint64(8)),
                                 "IDARTICULO= '                    A0042'"));
  EXPECT_EQ(rs.State(), ado::adStateOpen);
  EXPECT_EQ(rs.Fields("IDCOMPULSA").Value().toDouble(), 7);
  EXPECT_EQ(rs.LockType, ado::adLockOptimistic);
}

// A failing statement does not throw out of ExisteEnTabla. The operator is asked, and with abort
// as the answer the call returns false.
TEST_F(TableHelpers, ExisteEnTablaErrorsAskTheOperator) {
  ScopedMessages m;
  // The scripted answer is tied to the prompt that names the missing table.
  m->answer(ui::vbAbort, "NO_EXISTE");
  EXPECT_FALSE(db().ExisteEnTabla("NO_EXISTE", "1", "X", nullptr, basic::Variant(qint64(8)), ""));
  // Style and title are checked as they were passed to the message box.
  EXPECT_EQ(m->last().style, 18);
  EXPECT_EQ(m->last().title, "Aviso al Operador");
}

// DatosTabla returns one column of the first matching row. The table name goes out in the case it
// was passed, and a statement without a condition ends in a trailing space. A Null column and a
// missing row both come back as an empty string. A numeric key joins the extra condition with AND.
TEST_F(TableHelpers, DatosTablaReadsOneColumn) {
  EXPECT_EQ(db().DatosTabla("v_mA_precioscab", "0002", "NOMBRE", "idlista", basic::Variant(qint64(8)), "").toString(), "LISTA O'BRIEN");
  EXPECT_EQ(sent.last(), "SELECT * FROM v_mA_precioscab WHERE LTRIM(RTRIM(idlista)) ='0002' ");
  EXPECT_EQ(db().DatosTabla("ta_usuarios", "SINUNIDAD", "UNegocio", "nombre", basic::Variant(qint64(8)), "").toString(), "");
  EXPECT_EQ(db().DatosTabla("ta_usuarios", "NADIE", "UNegocio", "nombre", basic::Variant(qint64(8)), "").toString(), "");
  EXPECT_EQ(db().DatosTabla("V_MV_COMPULSA", "8", "GRUPO", "IDCOMPULSA", basic::Variant(qint64(3)), "FINALIZADO = 1").toString(), "MAYORISTA");
  EXPECT_EQ(sent.last(), "SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA = 8 AND FINALIZADO = 1");
}

// The condition is trimmed and prefixed with WHERE, so " FINALIZADO = 1 " yields a single-spaced
// clause. A blank condition on BuscaUltimoCodigo sends the same statement as BuscaMaximo.
TEST_F(TableHelpers, MaximumMinimumAndLastCode) {
  EXPECT_EQ(db().BuscaMaximo("V_MV_COMPULSA", "IDCOMPULSA").toDouble(), 8);
  EXPECT_EQ(sent.last(), "SELECT MAX(IDCOMPULSA) AS MAYOR FROM V_MV_COMPULSA");
  EXPECT_EQ(db().BuscaMinimo("V_MV_COMPULSA", "IDCOMPULSA", {}, QString(" FINALIZADO = 1 ")).toDouble(), 8);
  EXPECT_EQ(sent.last(), "SELECT MIN(IDCOMPULSA) AS MENOR FROM V_MV_COMPULSA WHERE FINALIZADO = 1");
  // AUX_ERR gives a row whose maximum is Null, so the result is a non-empty variant that converts
  // to 0.
  const basic::Variant empty = db().BuscaMaximo("AUX_ERR", "ID");
  EXPECT_FALSE(empty.isEmpty());
  EXPECT_EQ(empty.toDouble(), 0);  // a row with a Null maximum
  EXPECT_EQ(db().BuscaUltimoCodigo("V_MV_COMPULSA", "IDCOMPULSA", 0, "  ").toDouble(), 8);
  EXPECT_EQ(sent.last(), "SELECT MAX(IDCOMPULSA) AS MAYOR FROM V_MV_COMPULSA");
  // Errors reach the caller.
  EXPECT_THROW(db().BuscaMaximo("NO_EXISTE", "X"), basic::BasicError);
}

// ExisteTablaDB tolerates a trailing space and a different case. VerCampoDB adds a missing column
// as Null with a default constraint named DF_<table>_<column>. For a table that does not exist it
// still returns true and sends no ALTER.
TEST_F(TableHelpers, SchemaChecksAndAddingAColumn) {
  EXPECT_TRUE(db().ExisteTablaDB("v_ta_rubros "));
  EXPECT_FALSE(db().ExisteTablaDB("NO_EXISTE"));
  EXPECT_TRUE(db().ExisteCampoDB("V_TA_RUBROS", "descripcion"));
  EXPECT_FALSE(db().ExisteCampoDB("V_TA_RUBROS", "NUEVO"));
  EXPECT_TRUE(db().VerCampoDB("V_TA_RUBROS", "NUEVO", true, "NVARCHAR(10)", true, basic::Variant("'x'")));
  EXPECT_EQ(sent.last(), "ALTER TABLE dbo.V_TA_RUBROS ADD NUEVO NVARCHAR(10) Null  CONSTRAINT DF_V_TA_RUBROS_NUEVO DEFAULT ('x')");
  EXPECT_TRUE(db().ExisteCampoDB("V_TA_RUBROS", "NUEVO"));
  sent.clear();
  EXPECT_TRUE(db().VerCampoDB("NO_EXISTE", "NUEVO", true, "INT", true));
  EXPECT_FALSE(sent.join(' ').contains("ALTER"));
}
