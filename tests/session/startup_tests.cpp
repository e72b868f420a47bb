// Start-up from the parameter string, with the connection dialog driven as a person would.
#include "DB_Dll.h"
#include "Demo.h"
#include "Kordo2.h"
#include "Modal.h"
#include "ScriptedMessages.h"
#include "Sesion.h"
#include "TestDb.h"
#include "frmAcceso.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
class Startup : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDb();
    ResetSesion();
    kordo2::ResetAll();
    InstallAccessDialog();
    masks = kordo2::utilities().FolderPath(QCoreApplication::applicationDirPath()) + "consultas.vdx";
    QFile::remove(masks);
  }
  void TearDown() override {
    ResetDb();
    ResetSesion();
    QFile::remove(masks);
  }
  QString masks;
};
}  // namespace

TEST_F(Startup, OpensTheDemoStyleParameterStringAndLoadsConfiguration) {
  TestDb fx;
  ASSERT_TRUE(ConectarSesion("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=u;@Password=p=1;@UsuarioLogeado=OPERADOR;"));
  EXPECT_TRUE(db().gOpenFlag);
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
  EXPECT_EQ(db().gCnn()->CommandTimeout, 360);
  EXPECT_EQ(db().gCnn()->DefaultDatabase(), fx.path());
  EXPECT_EQ(db().gUserPassWord, "p=1");
  EXPECT_EQ(sesion().CadenaDSN, "DSN=" + fx.path() + "; UID=u; PWD=p=1");
  EXPECT_EQ(sesion().UsuarioLogeado, "OPERADOR");
  EXPECT_EQ(sesion().UnidadNegocio, "   2");
  EXPECT_EQ(sesion().FlatToolbars, 1);  // no settings file: the default
  EXPECT_TRUE(ajustesConsultas().gUsarMascarasConsultas);
  EXPECT_EQ(ajustesConsultas().gRutaMascaraConsultas, masks);
  EXPECT_EQ(QFile(masks).size(), 9616);
  EXPECT_EQ(kordo2::reportPrinter().ReportFolder(), sesion().RutaPrograma);
}

TEST_F(Startup, EmptyCommandLineShowsTheDialogAndCancellingEnds) {
  OnNextModal([](QDialog* d) {
    auto* f = qobject_cast<frmAcceso*>(d);
    ASSERT_NE(f, nullptr);
    for (QLineEdit* e : {f->TxtUserId, f->TxtUserPassword, f->TxtDbName, f->TxtServidor}) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(f->CboPlataformaDB->currentText(), "SQL Server");
    QTest::mouseClick(f->bcCancelar, Qt::LeftButton);
  });
  EXPECT_FALSE(ConectarSesion(""));
  EXPECT_FALSE(db().gOpenFlag);
  EXPECT_FALSE(QFile::exists(masks));  // nothing after the connection ran
}

TEST_F(Startup, HashServerGoesToOracleWithoutTheDialog) {
  ScopedMessages m;
  m->answer(ui::vbNo, "Desea Intentarlo");  // no Oracle driver here: give up
  EXPECT_FALSE(ConectarSesion("@Server=#ORCL;@Usuario=u;@Password=p;"));
  EXPECT_EQ(db().gConnString, "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
  EXPECT_EQ(db().gServidor, "ORCL");
}

TEST_F(Startup, HashAloneAsksForTheConnection) {
  TestDb fx;
  OnNextModal([&](QDialog* d) {
    auto* f = qobject_cast<frmAcceso*>(d);
    QTest::keyClicks(f->TxtServidor, "sqlite");
    f->TxtDbName->clear();
    QTest::keyClicks(f->TxtDbName, fx.path());
    QTest::keyClick(f->TxtServidor, Qt::Key_Return);
  });
  EXPECT_TRUE(ConectarSesion("@Server=#;@DbName=x;"));
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
}

// --demo: the demo database is made once in the user's folder from the installed scripts and kept
// afterwards with what was saved on it.
TEST(Demo, MadeOnceFromTheScriptsAndKept) {
  QTemporaryDir d;
  const QString datos = d.filePath("datos/compulsa");
  const demo::Demo a = demo::Preparar(datos, {d.filePath("no_existe"), COMPULSA_DB_FUENTE}, "ana");
  ASSERT_TRUE(a.error.isEmpty()) << a.error.toStdString();
  EXPECT_EQ(a.parametros, "@Server=sqlite;@DbName=" + datos + "/compulsa_demo.db;@Usuario=demo;@Password=demo;@UsuarioLogeado=ANA;");
  {
    auto cn = std::make_shared<ado::Connection>();
    cn->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database=" + a.archivo + ";");
    long n = 0;
    cn->Execute("DELETE FROM V_MV_COMPULSA WHERE IDCOMPULSA = 2", &n, -1);
    EXPECT_EQ(n, 1);
    cn->Close();
  }
  const demo::Demo b = demo::Preparar(datos, {COMPULSA_DB_FUENTE}, "ana");
  EXPECT_TRUE(b.error.isEmpty());
  auto cn = std::make_shared<ado::Connection>();
  cn->Open("PROVIDER=SQLOLEDB;Server=sqlite;Database=" + b.archivo + ";");
  auto rs = cn->Execute("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 2", nullptr, -1);
  EXPECT_EQ(rs->Fields(0).Value().toString(), "0");  // kept as it was left
  EXPECT_TRUE(demo::Preparar(d.filePath("otra"), {d.filePath("no_existe")}, "ana").error.contains("No se encontraron los guiones"));
}

// An embedded database made before the drafts were written through their synonym gets the
// triggers that let the synonym's view be written.
TEST_F(Startup, AnOlderEmbeddedDatabaseGetsTheSynonymsTriggers) {
  TestDb fx(
      {"DROP TABLE V_MV_COMPULSA_REGLA; DROP TRIGGER SS_V_MA_PRECIOS_BORRADOR_INS; DROP TRIGGER SS_V_MA_PRECIOS_BORRADOR_UPD;"
       "DROP TRIGGER SS_V_MA_PRECIOS_BORRADOR_DEL;"});
  ScopedMessages m;
  ASSERT_TRUE(ConectarSesion("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=u;@Password=p;@UsuarioLogeado=OPERADOR;"));
  EXPECT_EQ(m->pending(), 0u);
  ado::Recordset rs;
  rs.Open("SELECT COUNT(*) FROM V_MV_COMPULSA_REGLA", db().gCnn());
  EXPECT_EQ(RowsText(rs), "0");
  db().gCnn()->Execute("INSERT INTO SS_V_MA_PRECIOS_BORRADOR (IDLISTA, IDARTICULO, Precio3) VALUES ('0001', 'A', 1)");
  db().gCnn()->Execute("UPDATE SS_V_MA_PRECIOS_BORRADOR SET Precio3 = 2 WHERE IDLISTA = '0001' AND IDARTICULO = 'A'");
  ado::Recordset b;
  b.Open("SELECT Precio3 FROM V_MA_PRECIOS_BORRADOR WHERE IDARTICULO = 'A'", db().gCnn());
  EXPECT_EQ(RowsText(b), "2");
}

// An embedded database made before a finish could be undone gets the tables where each finish
// records itself and the drafts it replaced.
TEST_F(Startup, AnOlderEmbeddedDatabaseGetsTheUndoTables) {
  TestDb fx({"DROP TABLE V_MV_COMPULSA_FINALIZACION; DROP TABLE V_MV_COMPULSA_BORRADOR;"});
  ScopedMessages m;
  ASSERT_TRUE(ConectarSesion("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=u;@Password=p;@UsuarioLogeado=OPERADOR;"));
  EXPECT_EQ(m->pending(), 0u);
  ado::Recordset rs;
  rs.Open("SELECT (SELECT COUNT(*) FROM V_MV_COMPULSA_FINALIZACION), (SELECT COUNT(*) FROM V_MV_COMPULSA_BORRADOR WHERE IDARTICULO = 'A')",
          db().gCnn());
  EXPECT_EQ(RowsText(rs), "0|0");
}

// An embedded database made before the price rules, or before their finishes were dated, starts,
// and gets the table where each finish records its rule and the column of when it ran; the rules
// recorded before keep their rows, undated.
TEST_F(Startup, AnOlderEmbeddedDatabaseGetsTheRulesTable) {
  struct Caso {
    QStringList antes;
    const char* filas;
  } casos[] = {
      {{"DROP TABLE V_MV_COMPULSA_REGLA"}, ""},
      {{"DROP TABLE V_MV_COMPULSA_REGLA",
        "CREATE TABLE V_MV_COMPULSA_REGLA (IDCOMPULSA INT NOT NULL, IDLISTA NVARCHAR(4) COLLATE NOCASE NOT NULL, CLAVE NVARCHAR(50), "
        "REGLA NVARCHAR(255), PRIMARY KEY (IDCOMPULSA, IDLISTA))",
        "INSERT INTO V_MV_COMPULSA_REGLA VALUES (8, '0003', 'COMPULSA_REGLA', 'referencia=segundo')"},
       "8|0003|referencia=segundo|"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.filas);
    TestDb fx(c.antes);
    ScopedMessages m;
    ASSERT_TRUE(ConectarSesion("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=u;@Password=p;@UsuarioLogeado=OPERADOR;"));
    EXPECT_EQ(m->pending(), 0u);
    ado::Recordset rs;
    rs.Open("SELECT IDCOMPULSA, IDLISTA, REGLA, FECHA FROM V_MV_COMPULSA_REGLA", db().gCnn());
    EXPECT_EQ(RowsText(rs), c.filas);
    ResetDb();
    ResetSesion();
  }
}
