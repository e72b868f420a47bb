// "Deshacer finalización": the drafts a finish wrote go back to what they replaced, the sheet is
// open again, and the history shows who wrote what.
#include "Deshacer.h"
#include "DeshacerFinalizacion.h"
#include "OracleSobreSqlite.h"
#include "SheetFixture.h"
#include "VentanaHistorial.h"
#include <QProcess>
#include <QTableWidget>
#include <QThread>
#include <sqlite3.h>
#include <iostream>

namespace {
QString articulo(int n) { return QString("'                    A%1'").arg(n, 4, 10, QChar('0')); }
}  // namespace

class Deshacer : public SheetFixture {
protected:
  // The logged user (OPERADOR) is among those the configuration allows, before the window starts.
  Deshacer() {
    fx.open()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES (' compulsa_deshacer_usuarios ', 'JEFE; operador ')");
  }
  // A new sheet of list 0001 with these prices in COMPULSA1 (row, price), finished; its number.
  QString finalizar(ScriptedMessages& m, const std::vector<std::pair<int, QString>>& precios) {
    elegirLista("0001");
    cargar(m);
    for (const auto& [fila, p] : precios) {
      teclearPrecio(fila, "COMPULSA1", p);
      tecla(Qt::Key_Return);
    }
    marcar(w->ChkFinalizar, true);
    const QString hoja = w->txtFields[0]->text();
    finalizarEnVistaPrevia();
    grabarConF6(m);
    return hoja;
  }
  // The sheet opened with its number and Enter, then "Deshacer finalización" answered Sí twice.
  void deshacer(ScriptedMessages& m, const QString& hoja) {
    teclearNumero(hoja);
    m.answer(ui::vbYes, "¿Desea deshacer la finalización de la Compulsa " + hoja + "?");
    m.answer(ui::vbYes, "¿Confirma que desea deshacer la finalización?");
    boton("DESHACER");
  }
  QString borradores() {
    return scalar("SELECT trim(IDARTICULO), IDLISTA, Precio1, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY IDLISTA, IDARTICULO");
  }
  QString finalizado(const QString& hoja) { return scalar("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja); }
};

// Finished, a draft changed by another connection, then undone at the window: every other draft
// is back (a value, none where there was none, the row gone where the finish made it), the
// changed one is listed before anything is written and kept; the sheet is open again; F11 shows
// what the finish wrote and the undo did, and who finished and undid the sheet.
TEST_F(Deshacer, FinishThenUndoAtTheWindow) {
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, IDARTICULO, Precio1, Precio3) VALUES ('0001', " + articulo(1) +
                       ", NULL, 80), ('0001', " + articulo(3) + ", 5, NULL), ('0001', " + articulo(4) + ", NULL, 70)");
  ScopedMessages m;
  const QString hoja = finalizar(*m, {{1, "95"}, {2, "276"}, {3, "50"}, {4, "60"}});
  const QString n = QString::number(hoja.toLongLong());
  EXPECT_EQ(borradores(), "A0001|0001||95;A0002|0001||276;A0003|0001|5|50;A0004|0001||60");
  // Each draft's value before the finish (none: no row, or no price in the class), in its transaction.
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), VEZ, CLASE, FILA, ANTERIOR, PRECIO, USUARIO, RESTAURADO FROM V_MV_COMPULSA_BORRADOR "
                   "WHERE IDCOMPULSA = " +
                   n + " ORDER BY IDARTICULO"),
            "A0001|1|3|1|80|95|OPERADOR|;A0002|1|3|0||276|OPERADOR|;A0003|1|3|1||50|OPERADOR|;A0004|1|3|1|70|60|OPERADOR|");
  EXPECT_EQ(scalar("SELECT VEZ, USUARIO, DESHECHA_POR FROM V_MV_COMPULSA_FINALIZACION WHERE IDCOMPULSA = " + n), "1|OPERADOR|");

  // Another workstation changes one of them.
  fx.open()->Execute("UPDATE V_MA_PRECIOS_BORRADOR SET Precio3 = 75 WHERE IDARTICULO = " + articulo(4));

  // Sí, then No: nothing is written.
  teclearNumero(hoja);
  ASSERT_TRUE(w->Finalizada());
  ASSERT_TRUE(w->Tolvan1->Habilitado("DESHACER"));
  m->answer(ui::vbYes, "¿Desea deshacer la finalización de la Compulsa " + hoja + "?");
  m->answer(ui::vbNo, "¿Confirma que desea deshacer la finalización?");
  boton("DESHACER");
  EXPECT_EQ(borradores(), "A0001|0001||95;A0002|0001||276;A0003|0001|5|50;A0004|0001||75");
  EXPECT_EQ(finalizado(n), "1");
  EXPECT_EQ(w->lblEstado->text(), "Finalización de la Compulsa " + hoja + " no deshecha.");

  deshacer(*m, hoja);
  const QString pregunta = m->shown()[m->shown().size() - 2].text;
  EXPECT_TRUE(pregunta.contains("La finalizó OPERADOR el " + QDate::currentDate().toString("dd/MM/yyyy"))) << pregunta.toStdString();
  EXPECT_TRUE(pregunta.contains("3 precios de borrador vuelven al valor que tenían (2 no tenían borrador y quedan sin él)"))
      << pregunta.toStdString();
  EXPECT_TRUE(
      pregunta.endsWith("1 precio de borrador cambió desde la finalización y no se toca:\r\n"
                        "Artículo A0004, lista 0001: la finalización escribió 60,00, hoy 75,00"))
      << pregunta.toStdString();
  EXPECT_EQ(borradores(), "A0001|0001||80;A0003|0001|5|;A0004|0001||75");
  EXPECT_EQ(finalizado(n), "0");
  EXPECT_FALSE(w->Finalizada());
  EXPECT_FALSE(w->Tolvan1->Habilitado("DESHACER"));
  EXPECT_EQ(w->lblEstado->text(),
            "Finalización de la Compulsa " + hoja + " deshecha: 3 borradores restaurados, 1 conservado (cambió desde la finalización).");
  EXPECT_EQ(
      scalar("SELECT trim(IDARTICULO), RESTAURADO, ACTUAL FROM V_MV_COMPULSA_BORRADOR WHERE IDCOMPULSA = " + n + " ORDER BY IDARTICULO"),
      "A0001|1|;A0002|1|;A0003|1|;A0004|0|75");
  EXPECT_EQ(
      scalar("SELECT DESHECHA_POR, COUNT(DESHECHA) FROM V_MV_COMPULSA_FINALIZACION WHERE IDCOMPULSA = " + n + " GROUP BY DESHECHA_POR"),
      "OPERADOR|1");

  // The history of A0001 on the reopened sheet.
  clicCelda(1, columna("DESCRIPCION"));
  tecla(Qt::Key_F11);
  auto* v = w->findChild<VentanaHistorial*>("VentanaHistorial");
  ASSERT_NE(v, nullptr);
  QStringList filas;
  for (int r = 0; r < v->tblBorradores->rowCount(); ++r) {
    QStringList c;
    for (int k = 1; k < v->tblBorradores->columnCount(); ++k) c << v->tblBorradores->item(r, k)->text();
    filas << c.join("|");
  }
  EXPECT_EQ(filas, QStringList({hoja + "|0001|Deshizo: volvió a 80,00|OPERADOR|El menor de los precios relevados, sin tope",
                                hoja + "|0001|Finalizó: 95,00 (antes 80,00)|OPERADOR|El menor de los precios relevados, sin tope"}));
  const QString registro = v->lblRegistroHoja->text();
  EXPECT_TRUE(registro.startsWith("Compulsa " + hoja + ": finalizada por OPERADOR el ")) << registro.toStdString();
  EXPECT_TRUE(registro.contains(", deshecha por OPERADOR el ")) << registro.toStdString();
}

// Two finishes of one article: undoing the older leaves the newer's draft in force (listed as
// changed since), and the newer sheet finished.
TEST_F(Deshacer, UndoingAnOlderFinishKeepsTheNewer) {
  ScopedMessages m;
  const QString vieja = finalizar(*m, {{1, "95"}});
  const QString nueva = finalizar(*m, {{1, "99"}});
  deshacer(*m, vieja);
  EXPECT_TRUE(m->shown()[m->shown().size() - 2].text.contains("Artículo A0001, lista 0001: la finalización escribió 95,00, hoy 99,00"));
  EXPECT_EQ(borradores(), "A0001|0001||99");
  EXPECT_EQ(finalizado(vieja), "0");
  EXPECT_EQ(finalizado(nueva), "1");
}

// Who may undo: the configuration's users, trimmed and in any case; nobody when it is empty.
TEST(DeshacerUsuarios, OnlyTheConfiguredUsers) {
  const struct {
    const char* valor;
    const char* usuario;
    bool puede;
  } casos[] = {
      {"", "OPERADOR", false},   {" ", "OPERADOR", false},  {"operador", "OPERADOR", true}, {" JEFE ; Operador ", "operador", true},
      {"JEFE,ANA", "ANA", true}, {"JEFE,ANA", "AN", false}, {"JUANA", "JUAN", false},       {"JUAN", "", false},
      {";;", "", false},
  };
  for (const auto& c : casos) EXPECT_EQ(compulsa::PuedeDeshacer(c.valor, c.usuario), c.puede) << c.valor << " / " << c.usuario;
}

// A user the configuration does not name sees no undo; one removed since the start-up is refused
// at the click; a finish made before finishes were recorded cannot be undone. Nothing changes.
TEST_F(Deshacer, AUserNotAllowedIsRefused) {
  db().gCnn()->Execute("DELETE FROM TA_CONFIGURACION WHERE UPPER(LTRIM(RTRIM(CLAVE))) = 'COMPULSA_DESHACER_USUARIOS'");
  ScopedMessages m;
  teclearNumero("8");
  ASSERT_TRUE(w->Finalizada());
  m->answer(ui::vbOK, "El usuario OPERADOR no está autorizado a deshacer finalizaciones");
  boton("DESHACER");
  EXPECT_EQ(finalizado("8"), "1");

  db().gCnn()->Execute("INSERT INTO TA_CONFIGURACION (CLAVE, VALOR) VALUES ('COMPULSA_DESHACER_USUARIOS', 'OPERADOR')");
  m->answer(ui::vbOK, "La Compulsa 00000008 se finalizó sin registrar los precios de borrador que reemplazó");
  boton("DESHACER");
  EXPECT_EQ(finalizado("8"), "1");
}

class DeshacerNadie : public SheetFixture {};

TEST_F(DeshacerNadie, NoUndoOnTheBar) {
  ScopedMessages m;
  teclearNumero("8");
  ASSERT_TRUE(w->Finalizada());
  EXPECT_FALSE(w->Tolvan1->Boton("DESHACER")->isVisible());
  EXPECT_FALSE(w->Tolvan1->Habilitado("DESHACER"));
}

// The undo of another workstation, started by the test below in a process of its own: it says
// when it is connected, waits for the word to go on, and undoes the sheet.
TEST(DeshacerPuesto, Deshace) {
  if (!qEnvironmentVariableIsSet("COMPULSA_DESHACER_DB")) GTEST_SKIP() << "a workstation of Deshacer.AKillDuringTheUndoLeavesAllOrNothing";
  ResetProcessState();
  ScopedMessages m;
  ASSERT_TRUE(ConectarSesion("@Server=sqlite;@DbName=" + qEnvironmentVariable("COMPULSA_DESHACER_DB") +
                             ";@Usuario=sa;@Password=x;@UsuarioLogeado=OPERADOR;"));
  m->answer(ui::vbYes, "¿Desea deshacer la finalización");
  m->answer(ui::vbYes, "¿Confirma que desea deshacer la finalización?");
  std::cout << "LISTO" << std::endl;
  std::string sigue;
  std::getline(std::cin, sigue);
  compulsa::DeshacerFinalizacion(qEnvironmentVariableIntValue("COMPULSA_DESHACER_HOJA"), "OPERADOR").Ejecutar();
}

// Another workstation's process is killed in the middle of its undo's transaction (its changes
// made, its commit waiting for a reader): the file keeps the finish whole, and the undo then
// runs whole.
TEST_F(Deshacer, AKillDuringTheUndoLeavesAllOrNothing) {
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, IDARTICULO, Precio3) VALUES ('0001', " + articulo(1) + ", 80)");
  ScopedMessages m;
  const QString hoja = finalizar(*m, {{1, "95"}, {2, "276"}});
  const QString n = QString::number(hoja.toLongLong());
  const QString finalizada = borradores();
  ASSERT_EQ(finalizada, "A0001|0001||95;A0002|0001||276");

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("COMPULSA_DESHACER_DB", fx.path());
  env.insert("COMPULSA_DESHACER_HOJA", n);
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DeshacerPuesto.Deshace"});
  ASSERT_TRUE(p.waitForStarted());
  QByteArray salida;
  while (!salida.contains("LISTO") && p.waitForReadyRead(20000)) salida += p.readAll();
  ASSERT_TRUE(salida.contains("LISTO")) << salida.toStdString();

  // A reader holds the file: the undo's commit waits, its journal written.
  sqlite3* lector = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(fx.path()).constData(), &lector), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(lector, "BEGIN; SELECT COUNT(*) FROM V_MV_COMPULSA;", nullptr, nullptr, nullptr), SQLITE_OK);
  p.write("SIGUE\n");
  ASSERT_TRUE(p.waitForBytesWritten(5000));
  const QString diario = fx.path() + "-journal";
  for (int i = 0; i < 400 && !(QFile::exists(diario) && QFileInfo(diario).size() > 0); ++i) QThread::msleep(5);
  ASSERT_TRUE(QFile::exists(diario)) << "the undo never began writing: " << (salida + p.readAll()).toStdString();
  QThread::msleep(100);
  ASSERT_EQ(p.state(), QProcess::Running) << "the undo ended by itself";
  p.kill();
  p.waitForFinished();
  sqlite3_exec(lector, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_close(lector);

  // Nothing of the undo: the finish stands whole.
  EXPECT_EQ(borradores(), finalizada);
  EXPECT_EQ(finalizado(n), "1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_BORRADOR WHERE IDCOMPULSA = " + n + " AND RESTAURADO IS NOT NULL"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_FINALIZACION WHERE IDCOMPULSA = " + n + " AND DESHECHA IS NOT NULL"), "0");

  // And the undo, sent again, runs whole.
  deshacer(*m, hoja);
  EXPECT_EQ(borradores(), "A0001|0001||80");
  EXPECT_EQ(finalizado(n), "0");
}

// On Oracle the finish's records and the undo go as PL/SQL blocks of one transaction, and no read
// speaks SQL Server's words.
TEST_F(Deshacer, OnOracleTheFinishAndTheUndoArePlsql) {
  db().gCnn()->Execute(
      "INSERT INTO V_MV_COMPULSA_FINALIZACION (IDCOMPULSA, VEZ, USUARIO, FECHA) VALUES (8, 1, 'ANA', '2026-04-10 10:00:00')");
  db().gCnn()->Execute(
      "INSERT INTO V_MV_COMPULSA_BORRADOR (IDCOMPULSA, VEZ, IDLISTA, IDARTICULO, CLASE, FILA, ANTERIOR, PRECIO) VALUES (8, 1, "
      "'0001', " +
      articulo(1) + ", 3, 1, 80, 90), (8, 1, '0001', " + articulo(2) + ", 3, 0, NULL, 50)");
  db().gCnn()->Execute("INSERT INTO V_MA_PRECIOS_BORRADOR (IDLISTA, IDARTICULO, Precio3) VALUES ('0001', " + articulo(1) +
                       ", 90), ('0001', " + articulo(2) + ", 55)");
  auto* oracle = new OracleSobreSqlite(fx.path());
  auto cn = std::make_shared<ado::Connection>();
  cn->OpenWith(std::unique_ptr<ado::Transport>(oracle), "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;");
  cn->setObserver([this](const QString& s) { sent << s; });
  db().gCnn() = cn;
  ScopedMessages m;
  finalizar(*m, {{1, "95"}});
  const QString fin = oracle->bloques.join("\n");
  EXPECT_TRUE(
      fin.contains(" INSERT INTO V_MV_COMPULSA_FINALIZACION (IDCOMPULSA,VEZ,USUARIO,FECHA) SELECT 9,NVL(MAX(VEZ),0)+1,'OPERADOR',SYSDATE"))
      << fin.toStdString();
  // What each draft held is recorded from the block's arrays, its row locked, before the MERGE writes it.
  EXPECT_TRUE(fin.contains(" FOR i IN 1..ba.COUNT LOOP FOR r IN (SELECT 1 AS X FROM SS_V_MA_PRECIOS_BORRADOR WHERE IDARTICULO=ba(i) AND "
                           "IDLISTA=bl(i) FOR UPDATE) LOOP NULL; END LOOP; END LOOP;\r\n FORALL i IN 1..ba.COUNT INSERT INTO V_MV_COMPULSA_BORRADOR"))
      << fin.toStdString();
  EXPECT_TRUE(fin.contains(" ba t_txt := t_txt(" + articulo(1) + ");")) << fin.toStdString();
  EXPECT_LT(fin.indexOf("INSERT INTO V_MV_COMPULSA_BORRADOR"), fin.indexOf("MERGE INTO SS_V_MA_PRECIOS_BORRADOR"));

  // The undo of sheet 8, as the window asks for it.
  oracle->bloques.clear();
  m->answer(ui::vbYes, "¿Desea deshacer la finalización de la Compulsa 00000008?");
  m->answer(ui::vbYes, "¿Confirma que desea deshacer la finalización?");
  EXPECT_EQ(compulsa::DeshacerFinalizacion(8, "OPERADOR").Ejecutar().final, compulsa::DeshacerFinalizacion::Final::Deshecha);
  const QString pregunta = m->shown()[m->shown().size() - 2].text;
  EXPECT_TRUE(pregunta.contains("La finalizó ANA el 10/04/2026 10:00.")) << pregunta.toStdString();
  EXPECT_TRUE(pregunta.contains("Artículo A0002, lista 0001: la finalización escribió 50,00, hoy 55,00")) << pregunta.toStdString();
  const QString undo = oracle->bloques.join("\n");
  EXPECT_TRUE(undo.contains(" FOR r IN (SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=8 FOR UPDATE) LOOP")) << undo.toStdString();
  EXPECT_TRUE(
      undo.contains(" UPDATE SS_V_MA_PRECIOS_BORRADOR SET Precio3=(SELECT ANTERIOR FROM V_MV_COMPULSA_BORRADOR WHERE IDCOMPULSA=8 AND "
                    "VEZ=1 AND IDLISTA='0001' AND IDARTICULO=" +
                    articulo(1) + ") WHERE IDLISTA='0001' AND IDARTICULO=" + articulo(1) +
                    " AND Precio3=(SELECT PRECIO FROM V_MV_COMPULSA_BORRADOR WHERE IDCOMPULSA=8 AND VEZ=1 AND IDLISTA='0001' AND "
                    "IDARTICULO=" +
                    articulo(1) + ");\r\n IF SQL%ROWCOUNT = 0 THEN RAISE_APPLICATION_ERROR(-20007, "))
      << undo.toStdString();
  for (const QString& s : oracle->log) EXPECT_EQ(OracleSobreSqlite::soloSqlServer(s), "") << s.toStdString();
}
