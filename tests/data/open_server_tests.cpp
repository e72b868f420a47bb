// Opening the session connection: connection strings, the access dialog and the retry question.
#include "DB_Dll.h"
#include "Modal.h"
#include "ScriptedMessages.h"
#include "TestDb.h"
#include "frmAcceso.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
class OpenServer : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDb();
    InstallAccessDialog();
  }
  void TearDown() override { ResetDb(); }
};

// Fills the dialog as a person would and presses a button.
void answerDialog(std::function<void(frmAcceso*)> check, const QString& server, const QString& db, bool accept) {
  OnNextModal([=](QDialog* d) {
    auto* f = qobject_cast<frmAcceso*>(d);
    ASSERT_NE(f, nullptr);
    if (check) check(f);
    f->TxtServidor->selectAll();
    QTest::keyClicks(f->TxtServidor, server);
    f->TxtDbName->clear();
    QTest::keyClicks(f->TxtDbName, db);
    if (accept) QTest::keyClick(f->TxtDbName, Qt::Key_Return);  // Aceptar is the default button
    else QTest::keyClick(f, Qt::Key_Escape);
  });
}
// A SQL Server the tests cannot reach, as the session names it.
void servidorSqlServer(const QString& servidor, long timeout) {
  db().gServidor = servidor;
  db().gDbName = "GESTION";
  db().gUsuario = "sa";
  db().gUserPassWord = "x";
  db().gCnn()->ConnectionTimeout = timeout;
}
}  // namespace

TEST_F(OpenServer, BuildsTheSqlServerAndOracleForms) {
  ScopedMessages m;
  m->answer(ui::vbNo, "Desea Intentarlo");  // the server does not answer: give up
  servidorSqlServer("127.0.0.1,1", 3);
  db().gExtended = "App=Compulsa;";
  db().OpenServerADODB(false, 3, "");
  EXPECT_EQ(db().gConnString, "PROVIDER=SQLOLEDB;Server=127.0.0.1,1;Database =GESTION;UId=sa;Pwd=x;App=Compulsa;");
  EXPECT_FALSE(db().gOpenFlag);

  ResetDb();
  m->answer(ui::vbNo);
  db().gProveedor = "OraOLEDB.Oracle.1";
  db().gServidor = "ignorado";
  db().gDbName = "ORCL";
  db().gUsuario = "u";
  db().gUserPassWord = "p";
  db().gExtended = "X=1;";
  db().OpenServerADODB(false, 3, "");
  EXPECT_EQ(db().gConnString, "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
}

TEST_F(OpenServer, AGivenStringIsUsedUnlessTheDialogIsAsked) {
  TestDb fx;
  db().OpenServerADODB(false, 3, fx.connectionString());
  EXPECT_TRUE(db().gOpenFlag);
  EXPECT_EQ(db().gConnString, fx.connectionString());
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
  EXPECT_EQ(db().gCnn()->CursorLocation, 3);
}

TEST_F(OpenServer, DialogAcceptedOpensWithItsValues) {
  TestDb fx;
  answerDialog([](frmAcceso* f) {
    EXPECT_EQ(f->windowTitle(), "Control de Acceso");
    EXPECT_TRUE(f->TxtServidor->text().isEmpty());
    EXPECT_EQ(f->CboPlataformaDB->currentText(), "SQL Server");
    EXPECT_EQ(f->TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(f->bcAceptar->isDefault());
  }, "sqlite", fx.path(), true);
  db().OpenServerADODB(true, 3, "ignored");
  EXPECT_TRUE(db().gOpenFlag);
  EXPECT_EQ(db().gServidor, "sqlite");
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
  EXPECT_EQ(db().gConnString, "PROVIDER=SQLOLEDB;Server=sqlite;Database =" + fx.path() + ";UId=;Pwd=;");
}

TEST_F(OpenServer, DialogCancelledOpensNothing) {
  answerDialog(nullptr, "sqlite", "/nada", false);
  db().OpenServerADODB(true, 3, "");
  EXPECT_FALSE(db().gOpenFlag);
  EXPECT_EQ(db().gCnn()->State(), ado::adStateClosed);
}

TEST_F(OpenServer, FailureAsksToRetryWithTheDialogPrefilled) {
  TestDb fx;
  ScopedMessages m;
  m->answer(ui::vbYes);
  db().gServidor = "sqlite";
  db().gDbName = "/no/existe.db";
  db().gUsuario = "op";
  answerDialog([](frmAcceso* f) {
    EXPECT_EQ(f->TxtDbName->text(), "/no/existe.db");  // the last values
    EXPECT_EQ(f->TxtUserId->text(), "op");
  }, "sqlite", fx.path(), true);
  db().OpenServerADODB(false, 3, "");
  EXPECT_TRUE(db().gOpenFlag);
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
  ASSERT_EQ(m->shown().size(), 1u);
  EXPECT_EQ(m->shown()[0].style, 20);
  EXPECT_EQ(m->shown()[0].title, " Error de Conexion a Base de Datos");
  EXPECT_EQ(m->shown()[0].text,
            "No se pudo conectar con la base de datos /no/existe.db.\r Estado de Sql: 08004\rNumero de Error: -2147467259\rDescripcion:\r  - La base de "
            "datos indicada no existe o el usuario no tiene acceso a ella. ([08004] No se puede abrir la base de datos \"/no/existe.db\": el archivo no "
            "existe.)\rCodigo Nativo: 4060\r - Desea Intentarlo Nuevamente??? ");
}

// A server that takes the connection and never answers: the window says it waits, and the
// failure names its reasons in Spanish, every diagnostic of the driver after them.
TEST_F(OpenServer, ASilentServerIsWaitedForAloudAndEveryReasonIsShown) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(s, 4), 0);  // the kernel accepts; nobody ever answers
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ScopedMessages m;
  m->answer(ui::vbNo, "Desea Intentarlo");
  servidorSqlServer("127.0.0.1," + QString::number(ntohs(a.sin_port)), 2);
  db().OpenServerADODB(false, 3, "");
  close(s);
  EXPECT_FALSE(db().gOpenFlag);
  ASSERT_FALSE(m->esperas().empty());
  EXPECT_TRUE(m->esperas().front().startsWith("Conectando con el servidor 127.0.0.1,")) << m->esperas().front().toStdString();
  EXPECT_TRUE(m->esperas().front().contains("de 2 s como máximo"));
  EXPECT_TRUE(m->esperas().back().isEmpty());  // taken away at the end
  const QString& t = m->shown().at(0).text;
  EXPECT_TRUE(t.contains("Descripcion:\r  - ")) << t.toStdString();
  EXPECT_FALSE(t.contains("clave")) << t.toStdString();

  // An unknown host: the reason, which the driver gives second, is shown first and in Spanish.
  ResetDb();
  m->answer(ui::vbNo, "Descripcion:\r  - No se conoce el nombre del servidor");
  servidorSqlServer("servidor-inexistente.invalid", 2);
  db().OpenServerADODB(false, 3, "");
  EXPECT_TRUE(m->last().text.contains("Unknown host machine name")) << m->last().text.toStdString();
  EXPECT_TRUE(m->last().text.contains("Unable to connect to data source"));
}

// The platform picked in the dialog is the one used: Oracle, failed, then SQL Server again.
TEST_F(OpenServer, ThePlatformShownIsThePlatformUsed) {
  TestDb fx;
  ScopedMessages m;
  struct Dialog : AccessDialog {
    std::vector<int>* shown;
    int answer;
    QString db;
    bool Show(AccessValues& v) override {
      shown->push_back(v.Plataforma);
      v.Plataforma = answer;
      v.Servidor = "sqlite";
      v.DbName = db;
      return true;
    }
  };
  std::vector<int> shown;
  int call = 0;
  SetAccessDialogFactory([&]() -> std::unique_ptr<AccessDialog> {
    auto d = std::make_unique<Dialog>();
    d->shown = &shown;
    d->answer = call++ == 0 ? 1 : 0;  // ORACLE first, then SQL Server
    d->db = fx.path();
    return d;
  });
  m->answer(ui::vbYes, "Desea Intentarlo");  // no Oracle here: try again
  db().OpenServerADODB(true, 3, "");
  EXPECT_EQ(shown, (std::vector<int>{0, 1}));  // the second time the dialog shows the platform left
  EXPECT_TRUE(db().gOpenFlag);
  EXPECT_EQ(db().gProveedor, "SQLOLEDB");
  EXPECT_EQ(db().gCnn()->State(), ado::adStateOpen);
  EXPECT_EQ(db().gCnn()->Kind(), ado::ServerKind::Embedded);
}

TEST(ServerVersion, OlderThan2012IsRefusedWithAPlainReason) {
  EXPECT_TRUE(AvisoVersionServidor("10.50.6000.34").contains("anterior a SQL Server 2012"));
  EXPECT_TRUE(AvisoVersionServidor("9.00.5000.00").contains("versión 9.00.5000.00"));
  for (const char* v : {"11.0.2100.60", "16.0.1000.6", "", "desconocida"}) EXPECT_EQ(AvisoVersionServidor(v), "") << v;
  // Oracle: 12.1 at least (its row limiting).
  EXPECT_TRUE(AvisoVersionOracle("11.2.0.4.0").contains("anterior a Oracle 12c (versión 12.1)"));
  EXPECT_TRUE(AvisoVersionOracle("10.2.0.1.0").contains("versión 10.2.0.1.0"));
  for (const char* v : {"12.1.0.2.0", "12.2.0.1.0", "19.0.0.0.0", "23.0.0.0.0", "", "desconocida"}) EXPECT_EQ(AvisoVersionOracle(v), "") << v;
}
