/*
 * Tests of the session layer: the @Key=value; parameter string, the configuration table, the error
 * log and exit record, the query masks file and the connection settings. OnFixture opens a fresh
 * fixture database as the process-wide connection and appends every statement it is sent to
 * `sent`, so a test checks both the result and the SQL behind it. Session and database state are
 * process-wide, so they are reset before and after each test.
 */
#include "DB_Dll.h"
#include "MascaraConsulta.h"
#include "IniFile.h"
#include "Registry.h"
#include "ScriptedMessages.h"
#include "Sesion.h"
#include "TestDb.h"
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
class OnFixture : public ::testing::Test {
protected:
  // The observer is set only after opening, so `sent` holds just the statements the test itself
  // causes.
  void SetUp() override {
    ResetDb();
    ResetSesion();
    db().gCnn() = fx.open();
    db().gCnn()->setObserver([this](const QString& s) { sent << s; });
  }
  void TearDown() override {
    ResetDb();
    ResetSesion();
  }
  // Reads through the global connection, so its SELECT is recorded in `sent` too; rows come back
  // in RowsText form.
  QString scalar(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, db().gCnn());
    return RowsText(rs);
  }
  TestDb fx;
  QStringList sent;
};
}  // namespace

TEST(ParameterString, KeysAreWholeAnyCaseAndEndAtTheirSemicolon) {
  struct Case { const char* s; const char* key; const char* value; } cases[] = {
      {"@Server=SRV01;@DbName=GESTION;", "@Server", "SRV01"},
      {"@SERVER=SRV01;", "@Server", "SRV01"},
      {"@DbName= GESTION ;", "@DbName", "GESTION"},
      {"@UsuarioLogeado=JUAN;@Usuario=sa;", "@Usuario", "sa"},  // the whole key, in any order
      {"@UsuarioLogeado=JUAN;@Usuario=sa;", "@UsuarioLogeado", "JUAN"},
      {"@Usuario=sa;@Password=ab=c;", "@Password", "ab=c"},     // only the separating "=" goes
      {"@Server=SRV01;@DbName=GESTION", "@DbName", ""},         // no ";" after the last item
      {"@Server=SRV01;", "@DbName", ""},
      {"@Menu=3;@Server = tcp/SRV01:1433 ;@Caja=1;", "@Server", "tcp/SRV01:1433"},
  };
  for (auto& c : cases) EXPECT_EQ(ValorDeParametro(c.s, c.key).toStdString(), std::string(c.value)) << c.s << " " << c.key;
}

// Worked case: "a/b/c:1" loses everything up to the first '/' and from the ':' on, leaving "b/c".
TEST(ParameterString, ServerHostPart) {
  struct Case { const char* in; const char* out; } cases[] = {
      {"SRV01", "SRV01"}, {"tcp/SRV01:1433", "SRV01"}, {"SRV01:1433", "SRV01"}, {"", ""}, {"a/b/c:1", "b/c"}};
  for (auto& c : cases) EXPECT_EQ(ServidorDeParametro(c.in).toStdString(), std::string(c.out));
}

// A blank table name falls back to TA_CONFIGURACION. A missing key reads as one blank and a Null
// value as empty. Keys match trimmed and in any case, and the quoted key is looked up in what was
// already read, so its quote never reaches SQL.
TEST_F(OnFixture, ReadsConfigurationValues) {
  sesion().TablaConfiguracion = " ";
  EXPECT_EQ(LeerConfiguracion("NOEXISTE"), " ");
  EXPECT_EQ(sesion().TablaConfiguracion, "TA_CONFIGURACION");  // used, and kept
  EXPECT_EQ(LeerConfiguracion("VALORNULO"), "");
  EXPECT_EQ(LeerConfiguracion(" TRES "), "3");
  EXPECT_EQ(LeerConfiguracion("tres"), "3");  // keys in any case
  EXPECT_EQ(LeerConfiguracion("O'HIGGINS"), " ");
  // The table is read whole, once: each key is no round trip to the server.
  EXPECT_EQ(sent.filter("CONFIGURACION", Qt::CaseInsensitive), QStringList{"SELECT CLAVE, VALOR FROM TA_CONFIGURACION"});
}

// OPERADOR's unit 2 comes back padded to four characters, while a user with no unit gets 1.
TEST_F(OnFixture, LoadsTheSuitesSettings) {
  sesion().UsuarioLogeado = "OPERADOR";
  CargarConfiguracion("/ruta/");
  const Sesion& s = sesion();
  EXPECT_EQ(s.TablaConfiguracion, "ta_configuracion");
  EXPECT_TRUE(s.MostrarStockenConsultas);
  EXPECT_EQ(s.RutaTareas, "/ruta/VXDOCTareas.vdx");
  EXPECT_EQ(s.UnidadNegocio, "   2");
  EXPECT_EQ(s.Periodo, 2026);
  EXPECT_EQ(s.CFondo, 16776960);  // 0 becomes cyan
  EXPECT_EQ(s.CLetra, 0);         // absent stays 0
  EXPECT_TRUE(s.ModuloOrdenDeTrabajo);  // absent is not "NO"

  // Reset so the second load starts from the defaults, not the first load's values.
  ResetSesion();
  sesion().UsuarioLogeado = "SINUNIDAD";
  CargarConfiguracion("/ruta/");
  EXPECT_EQ(sesion().UnidadNegocio, "   1");

  // A missing PERIODO is no number: the load stops there and the error reaches the caller.
  db().gCnn()->Execute("DELETE FROM TA_CONFIGURACION WHERE CLAVE = 'PERIODO'");
  ResetSesion();
  EXPECT_THROW(CargarConfiguracion("/ruta/"), basic::BasicError);
  EXPECT_EQ(sesion().CFondo, 0);  // later keys keep their previous values
}

// The first statement RegistrarError sends is a top-1 SELECT on AUX_ERR. The 300-character
// description is stored as 250, and Proceso reads session_tests.
TEST_F(OnFixture, ErrorLogCutsTheDescription) {
  db().gUsuario = "sa";
  RegistrarError("SELECT 1", 7, QString(300, 'x'));
  EXPECT_EQ(sent.first(), "select  top 1 * from AUX_ERR");
  const QString row = scalar("SELECT Proceso, error, LEN(Descripcion), Sql, Usuario FROM AUX_ERR");
  EXPECT_EQ(row, "session_tests|7|250|SELECT 1|sa");
  // The date is stored as text in the dd/mm/yy hh:mm form that FormatoFechaHora returns.
  EXPECT_TRUE(QRegularExpression(R"(^\d\d/\d\d/\d\d \d\d:\d\d$)").match(scalar("SELECT Fecha FROM AUX_ERR")).hasMatch());
}

TEST_F(OnFixture, ExitRecordStatement) {
  db().gCnn()->Execute("INSERT INTO CONTROL_ACCESO (ID, USUARIO) VALUES (0, 'x')");
  // Cleared so that only RegistrarEgreso's statement is counted.
  sent.clear();
  RegistrarEgreso();
  ASSERT_EQ(sent.size(), 1);
  // The time is written to the minute with seconds 00, touching only rows of ID 0 that still have
  // no EGRESO.
  EXPECT_TRUE(QRegularExpression(R"(^UPDATE CONTROL_ACCESO  SET EGRESO = '\d{4}-\d\d-\d\dT\d\d:\d\d:00' WHERE EGRESO IS NULL AND  ID = 0$)")
                  .match(sent[0]).hasMatch()) << sent[0].toStdString();
  EXPECT_NE(scalar("SELECT EGRESO FROM CONTROL_ACCESO WHERE ID = 0"), "");
}

// Each 1202-byte record holds the title in 0-99, the table in 100-199, the fields in 200-699, 500
// blanks in 700-1199 and a CRLF; eight records make 9616 bytes. Index 2 is the suppliers mask.
TEST(MasksFile, EightDefaultRecordsOf1202Bytes) {
  QTemporaryDir dir;
  ResetSesion();
  ajustesConsultas().gRutaMascaraConsultas = dir.filePath("consultas.vdx");
  CrearMascarasConsultas();
  QFile f(dir.filePath("consultas.vdx"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray all = f.readAll();
  ASSERT_EQ(all.size(), 9616);
  const QByteArray r3 = all.mid(2 * 1202, 1202);
  EXPECT_EQ(r3.mid(0, 100).trimmed(), "PROVEEDORES");
  EXPECT_EQ(r3.mid(100, 100).trimmed(), "VT_PROVEEDORES");
  EXPECT_EQ(r3.mid(200, 500).trimmed(), "|RAZON_SOCIAL|CODIGO|");
  EXPECT_EQ(r3.mid(700, 500), QByteArray(500, ' '));
  EXPECT_EQ(r3.mid(1200, 2), "\r\n");
  EXPECT_EQ(MascaraConsulta::Decodificar(all.mid(6 * 1202, 1202)).Tabla.trimmed(), "V_TA_TECNICOS");
  EXPECT_EQ(MascaraConsulta::Decodificar(all.mid(7 * 1202, 1202)).Titulo.trimmed(), "MANTENIMIENTOS");
  ResetSesion();
}

// Returns the index of the first entry from `start` on that is equal ignoring case. "abc " keeps
// its blank, so "ABC" at 2 matches, while a start past the match or past the end gives -1.
TEST(SmallFunctions, PositionInList) {
  const QStringList l{"0001", "abc ", "ABC", "x"};
  EXPECT_EQ(PosicionEnLista(l, "abc", 0), 2);  // case ignored, blanks count
  EXPECT_EQ(PosicionEnLista(l, "0001", 1), -1);
  EXPECT_EQ(PosicionEnLista(l, "x", 9), -1);
  EXPECT_EQ(FormatoFechaHora(), "dd/mm/yy hh:mm");
}

// The connections' settings come from the settings file through the session: drivers and trace.
TEST(ConnectionSettings, ReadFromTheSettingsFile) {
  // Section and key names match in any case. TrazaSQL is on for "1" and "si", and a trace shows as
  // a file ending in TrazaSQL.log.
  struct Case { const char* ini; const char* sqlServer; const char* oracle; bool traza; } cases[] = {
      {"", "FreeTDS", "Oracle", false},
      {"[odbc]\ndriversqlserver=ODBC Driver 18 for SQL Server\n[Diagnostico]\nTrazaSQL=1\n", "ODBC Driver 18 for SQL Server", "Oracle", true},
      {"[ODBC]\nDriverOracle=OracleODBC-21\n[DIAGNOSTICO]\ntrazasql=si\n", "FreeTDS", "OracleODBC-21", true},
      {"[Diagnostico]\nTrazaSQL=0\n", "FreeTDS", "Oracle", false},
  };
  for (const Case& c : cases) {
    QTemporaryDir cfg;
    QFile ini(cfg.filePath("CN000pr.INI"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(c.ini);
    ini.close();
    kordo2::IniFile::SetSearchFolders({cfg.path()});
    const ado::Settings a = AjustesDeConexion();
    EXPECT_EQ(a.driverSqlServer, c.sqlServer) << c.ini;
    EXPECT_EQ(a.driverOracle, c.oracle) << c.ini;
    EXPECT_EQ(a.traceFile.endsWith("TrazaSQL.log"), c.traza) << c.ini;
  }
  // Cleared so that later tests do not search a folder that no longer exists.
  kordo2::IniFile::SetSearchFolders({});
}
