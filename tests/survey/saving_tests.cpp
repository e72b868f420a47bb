// Saving, finishing, deleting and printing through the action bar.
#include "SheetFixture.h"
#include "Reporte.h"
#include "RecordingTransport.h"
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <sqlite3.h>

namespace {
const QString A(const char* code) { return QString(code).rightJustified(25, ' '); }
}  // namespace

class Saving : public SheetFixture {
protected:
  // A new sheet with three lines typed on page 1 of list 0001.
  void tresLineas(ScriptedMessages& m) {
    cargarLista(m);
    struct { int fila; const char* col; const char* precio; } precios[] = {
        {1, "COMPULSA1", "10"}, {1, "COMPULSA3", "8"}, {2, "COMPULSA2", "15"},
        {3, "COMPULSA1", "12,50"}, {4, "COMPULSA1", "0"}, {4, "COMPULSA2", "0"}};
    for (const auto& p : precios) {
      teclearPrecio(p.fila, p.col, p.precio);
      tecla(Qt::Key_Return);
    }
  }
  void grabar(ScriptedMessages& m, bool imprimir = false) {
    m.answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
    m.answer(imprimir ? ui::vbYes : ui::vbNo, "Desea Imprimir el Testigo ?");
    boton("GRABAR");
  }
};

TEST_F(Saving, ANewFinishedSheetWritesLinesHeaderAndDraftPrices) {
  ScopedMessages m;
  tresLineas(*m);
  teclearNumero("20");
  w->ChkFinalizar->setChecked(true);
  finalizarEnVistaPrevia();
  grabar(*m);
  EXPECT_TRUE(m->shown()[1].text.contains("\r\n Se actualizara el precio Compulsa del\r\n borrador de precios para los articulos Seleccionados"));
  EXPECT_EQ(m->shown()[1].title, "ATENCIÓN");
  EXPECT_EQ(scalar("SELECT IDLISTA, GRUPO, FINALIZADO, USUARIO, FECHACARGA FROM V_MV_COMPULSA WHERE IDCOMPULSA = 20"),
            "0001||1|OPERADOR|" + basic::ShortDateText(QDate::currentDate()));
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), COMPULSA1, COMPULSA2, COMPULSA3 FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 20 ORDER BY 1"),
            "A0001|10|0|8;A0002|0|15|0;A0003|12,5|0|0");
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), NOMBRE, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1"),
            "A0001|LISTA GENERAL|8;A0002|LISTA GENERAL|15;A0003|LISTA GENERAL|12,5");
  // The sheet starts over with the next number, empty and not to be finished unless ticked again.
  EXPECT_EQ(w->txtFields[0]->text(), "00000021");
  EXPECT_FALSE(w->ChkFinalizar->isChecked());
  EXPECT_FALSE(w->Grabando);
}

// A site whose drafts live in another database: here the table is renamed and reached only through
// the synonym (a view with INSTEAD OF triggers stands for it), as a server's SS_ synonym reaches it.
class SavingThroughSynonym : public Saving {
 protected:
  void SetUp() override {
    sqlite3* d = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(fx.path()).constData(), &d), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(d, "ALTER TABLE V_MA_PRECIOS_BORRADOR RENAME TO ZZ_BORRADOR_CENTRAL", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(d);
    sqlite3_close(d);
    Saving::SetUp();
  }
};

TEST_F(SavingThroughSynonym, AFinishWritesTheDraftsThroughTheirSynonym) {
  ScopedMessages m;
  db().gCnn()->Execute("INSERT INTO SS_V_MA_PRECIOS_BORRADOR (IDLISTA, NOMBRE, IDARTICULO, Precio3) VALUES ('0001', 'LISTA GENERAL', '" +
                       A("A0002") + "', 1)");
  tresLineas(*m);
  teclearNumero("20");
  marcar(w->ChkFinalizar, true);
  finalizarEnVistaPrevia();
  grabar(*m);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'V_MA_PRECIOS_BORRADOR'"), "0");
  // A0002's draft updated, the others inserted.
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), NOMBRE, Precio3 FROM ZZ_BORRADOR_CENTRAL ORDER BY 1"),
            "A0001|LISTA GENERAL|8;A0002|LISTA GENERAL|15;A0003|LISTA GENERAL|12,5");
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000020 grabada y finalizada.");
}

TEST_F(Saving, TheExactBatchForASmallSheet) {
  ScopedMessages m;
  teclearNumero("21");
  elegirLista("0002");
  cargarLista(*m);
  teclearPrecio(1, "COMPULSA1", "10");
  tecla(Qt::Key_Return);
  teclearEn(w->txtFields[frmCompulsa::kCampoFecha], "12/12/2026");
  sent.clear();
  grabar(*m);
  // One round trip: the batch commits at its end, and any error in it ends it rolled back.
  const QString esperado =
      "SET NOCOUNT ON\rSET XACT_ABORT ON\rBEGIN TRANSACTION \r\r INSERT INTO v_mv_compulsa ( idcompulsa, FECHACARGA, "
      "USUARIO,IDLISTA,GRUPO,FINALIZADO) "
      "VALUES(21,'20261212','OPERADOR','0002',null,'0')\r\n DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=21\r\r\r"
      " IF EXISTS(SELECT * FROM V_MV_Compulsa_Detalle o WITH (UPDLOCK, HOLDLOCK) WHERE o.IDARTICULO='" +
      A("A0001") +
      "' AND o.IDCOMPULSA<>21 AND o.IDCOMPULSA IN (SELECT c.IDCOMPULSA FROM V_MV_COMPULSA c WHERE ISNULL(c.FINALIZADO,0)=0))"
      " THROW 50004, 'El artículo A0001 está en otra compulsa abierta.', 1;\r\n"
      "insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,"
      "COMPULSA1,COMPULSA2,COMPULSA3)  Values( 21,'" +
      A("A0001") + "',10,0,0)\r\rCOMMIT TRANSACTION\r";
  const int i = int(sent.indexOf(esperado));
  ASSERT_GE(i, 0) << sent.join("\n---\n").toStdString();
  EXPECT_FALSE(sent.mid(i + 1).contains("COMMIT TRANSACTION"));
}

// A0005 is also priced by list 0003 of group MAYORISTA: a finish of MINORISTA leaves that list alone.
TEST_F(Saving, GroupTargetWritesOneDraftPerListThatPricesTheArticle) {
  ScopedMessages m;
  teclearNumero("22");
  elegirLista("MINORISTA");
  cargarLista(*m);  // the articles of lists 0001 and 0002
  teclearPrecio(1, "COMPULSA1", "20");  // A0001: in 0001 and 0002
  tecla(Qt::Key_Return);
  ASSERT_EQ(cell(5, columna("IdArticulo")).trimmed(), "A0005");
  teclearPrecio(5, "COMPULSA2", "30");  // A0005: in 0001, 0002 and 0003
  tecla(Qt::Key_Return);
  w->ChkFinalizar->setChecked(true);
  finalizarEnVistaPrevia();
  grabar(*m);
  EXPECT_EQ(scalar("SELECT trim(IDARTICULO), IDLISTA, NOMBRE, GRUPO, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1, 2"),
            "A0001|0001|LISTA GENERAL|MINORISTA|20;A0001|0002|LISTA O'BRIEN|MINORISTA|20;"
            "A0005|0001|LISTA GENERAL|MINORISTA|30;A0005|0002|LISTA O'BRIEN|MINORISTA|30");
  EXPECT_EQ(scalar("SELECT IDLISTA, GRUPO FROM V_MV_COMPULSA WHERE IDCOMPULSA = 22"), "|MINORISTA");
}

TEST_F(Saving, TheSeparatorWritesNoTargetAndNoDrafts) {
  ScopedMessages m;
  tresLineas(*m);
  teclearNumero("23");
  elegirLista("*|*|");
  w->ChkFinalizar->setChecked(true);
  grabar(*m);
  EXPECT_EQ(scalar("SELECT IDLISTA, GRUPO, FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = 23"), "||1");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");
}

TEST_F(Saving, AStoredSheetKeepsEveryLineAcrossPages) {
  ScopedMessages m;
  // Sheet 9 with 45 lines, on three pages.
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES (9, '01/06/2026', 'X', '0002', 0)");
  db().gCnn()->Execute("INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) SELECT 9, IDARTICULO, 1 FROM V_MA_ARTICULOS "
                       "WHERE IDARTICULO LIKE '%A%' AND trim(IDARTICULO) NOT IN ('A0042','A0043','A0045') OR trim(IDARTICULO) IN ('B''0001')");
  db().gCnn()->Execute("INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) VALUES (9, '  X1', 2), (9, '  X2', 2), (9, '  X3', 2)");
  ASSERT_EQ(scalar("SELECT COUNT(*) FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9"), "46");
  db().gCnn()->Execute("DELETE FROM MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9 AND trim(IDARTICULO) = 'X3'");
  teclearNumero("9");
  EXPECT_EQ(w->VxDbGrid1->UltimaPagina(), 3);
  clic(w->VxDbGrid1->cmdSiguiente);
  teclearPrecio(1, "COMPULSA2", "33");
  tecla(Qt::Key_Return);
  const QString code = cell(1, 1).trimmed();
  grabar(*m);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9"), "45");
  EXPECT_EQ(scalar("SELECT COMPULSA2 FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9 AND trim(IDARTICULO) = '" + code + "'"), "33");
  EXPECT_EQ(scalar("SELECT USUARIO, FECHACARGA FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "X|01/06/2026");
}

// A stored sheet's save sends what changed: a price changed, a line left without prices, an
// article appended. The stored lines afterwards are the ones on screen, as writing every line again
// stores them (A0042's NULL becomes 0), and the lines nobody touched are not sent.
TEST_F(Saving, AStoredSheetSendsWhatChanged) {
  ScopedMessages m;
  teclearNumero("7");  // A0042 10|12,5|-, A0043 0|8|9, A0045 5|-|-
  teclearPrecio(2, "COMPULSA2", "33");
  tecla(Qt::Key_Return);
  teclearPrecio(3, "COMPULSA1", "0");
  tecla(Qt::Key_Return);
  m->answer(ui::vbYes, "todas los articulos");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente");
  clic(w->CmdOpcion[2]);
  const QString nuevo = cell(4, columna("IdArticulo")).trimmed();
  ASSERT_FALSE(nuevo.isEmpty());
  teclearPrecio(4, "COMPULSA3", "7,25");
  tecla(Qt::Key_Return);
  sent.clear();
  grabar(*m);
  EXPECT_EQ(lineas("7"), nuevo + "|0|0|7,25;A0042|10|12,5|0;A0043|0|33|9");
  const QStringList lote = sent.filter("BEGIN TRANSACTION");
  ASSERT_EQ(lote.size(), 1);
  const struct {
    QString sentencia;
    int veces;
  } esperadas[] = {
      {" DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7\r", 0},
      {" DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=7 AND IDARTICULO IN ('" + A("A0045") + "')", 1},
      {" UPDATE V_MV_Compulsa_Detalle SET COMPULSA1=10,COMPULSA2=12.5,COMPULSA3=0 WHERE IDCOMPULSA=7 AND IDARTICULO='" + A("A0042") + "'", 1},
      {" UPDATE V_MV_Compulsa_Detalle SET COMPULSA1=0,COMPULSA2=33,COMPULSA3=9 WHERE IDCOMPULSA=7 AND IDARTICULO='" + A("A0043") + "'", 1},
      {"insert into V_MV_Compulsa_Detalle ( idcompulsa,IDARTICULO,COMPULSA1,COMPULSA2,COMPULSA3)  Values( 7,'" + A(nuevo.toLatin1()) + "',0,0,7.25)", 1},
      {"insert into V_MV_Compulsa_Detalle", 1},
  };
  for (const auto& e : esperadas) EXPECT_EQ(lote[0].count(e.sentencia), e.veces) << e.sentencia.toStdString() << "\n" << lote[0].toStdString();
  // Saved again untouched: the lines are held to, not sent.
  teclearNumero("7");
  sent.clear();
  grabar(*m);
  EXPECT_EQ(lineas("7"), nuevo + "|0|0|7,25;A0042|10|12,5|0;A0043|0|33|9");
  const QString otra = sent.filter("BEGIN TRANSACTION").value(0);
  EXPECT_FALSE(otra.contains("V_MV_Compulsa_Detalle (")) << otra.toStdString();
  EXPECT_FALSE(otra.contains("UPDATE V_MV_Compulsa_Detalle")) << otra.toStdString();
}

TEST_F(Saving, NoLinesNothingIsWritten) {
  ScopedMessages m;
  cargarLista(*m);
  m->answer(ui::vbYes, "Grabar la Compulsa");
  m->answer(ui::vbOK, "No se detectaron movimientos.\r\nImposible generar La Preparacion.");
  boton("GRABAR");
  EXPECT_EQ(m->last().title, "Aviso al Usuario");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA"), "2");
}

TEST_F(Saving, ANumberTakenMeanwhileIsRolledBackLoggedAndOffered) {
  ScopedMessages m;
  tresLineas(*m);
  // Another operator saves sheet 9 while this one is typed.
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (9, 0)");
  m->answer(ui::vbYes, "Grabar la Compulsa");
  m->answer(ui::vbNo, "El número de compulsa 00000009 fue grabado por otro usuario mientras tanto.\r\n¿Desea grabar esta compulsa con el número 00000010?");
  boton("GRABAR");
  EXPECT_TRUE(w->ErrorValidacion);
  EXPECT_EQ(w->txtFields[0]->text(), "00000009");  // the sheet stays as it was
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9"), "0");
  const QString log = scalar("SELECT error, Descripcion FROM AUX_ERR");
  EXPECT_TRUE(log.startsWith("0|v_mv_compulsa - ACTUALIZARDATOS (ERROR:Infracción de la restricción PRIMARY KEY")) << log.toStdString();
  EXPECT_TRUE(sent.contains("ROLLBACK TRANSACTION"));
  EXPECT_EQ(grid()->TextMatrix(1, 5), "10");
  // Saved again, the offer taken: the lines go to the next free number.
  m->answer(ui::vbYes, "Grabar la Compulsa");
  m->answer(ui::vbYes, "fue grabado por otro usuario");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  boton("GRABAR");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 10"), "3");
  EXPECT_EQ(w->txtFields[0]->text(), "00000011");
}

// Another operator's reader holds the file while this sheet is saved: the save says the database
// is busy, leaves no transaction open and keeps the sheet on screen; once free, it saves.
TEST_F(Saving, ABusyDatabaseRefusesTheSaveInSpanishAndKeepsTheSheet) {
  ScopedMessages m;
  tresLineas(*m);
  // The tool waits one second for a lock instead of fifteen.
  db().gCnn()->Close();
  db().gCnn()->ConnectionTimeout = 1;
  db().gCnn()->Open("");
  auto other = fx.open();
  other->Execute("BEGIN TRANSACTION", nullptr, -1);
  auto lector = std::make_unique<ado::Recordset>();
  lector->Open("SELECT * FROM V_MV_COMPULSA", other, ado::adOpenForwardOnly, ado::adLockReadOnly, -1);
  m->answer(ui::vbYes, "Grabar la Compulsa");
  m->answer(ui::vbRetry, "No se pudo grabar la compulsa 00000009; no se guardó ningún cambio.\r\n"
                         "La base de datos está ocupada por otro usuario");
  m->answer(ui::vbCancel, "No se pudo grabar la compulsa 00000009");
  boton("GRABAR");
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(m->last().style, ui::vbRetryCancel | ui::vbExclamation);
  EXPECT_TRUE(m->last().text.endsWith("(database is locked).\r\nIntente grabar nuevamente en unos momentos.")) << m->last().text.toStdString();
  EXPECT_EQ(grid()->TextMatrix(1, 5), "10");
  EXPECT_EQ(w->txtFields[0]->text(), "00000009");
  lector->Close();
  other->Execute("COMMIT TRANSACTION", nullptr, -1);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9"), "0");
  grabar(*m);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 9"), "3");
}

TEST_F(Saving, ANumberTypedOverAndNotConfirmedIsNeitherSavedNorDeleted) {
  ScopedMessages m;
  teclearNumero("7");  // the open sheet 7, three lines
  teclearEn(w->txtFields[frmCompulsa::kCampoNumero], "8");  // no Enter
  m->answer(ui::vbOK, "El número 8 no es el de la compulsa en pantalla (00000007).");
  boton("GRABAR");
  m->answer(ui::vbOK, "no es el de la compulsa en pantalla");
  boton("BORRAR");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA IN (7, 8)"), "5");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 77"), "0");
}

TEST_F(Saving, DeletingAndRefusalsOnAFinishedSheet) {
  ScopedMessages m;
  boton("BORRAR");  // a new sheet: nothing
  teclearNumero("7");
  m->answer(ui::vbNo, "Esta seguro que desea eliminar la Compulsa?");
  boton("BORRAR");
  EXPECT_EQ(m->last().style, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 7"), "1");
  m->answer(ui::vbYes, "Esta seguro que desea eliminar la Compulsa?");
  boton("BORRAR");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 7"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = 7"), "0");
  EXPECT_TRUE(w->EsNueva);
  EXPECT_FALSE(w->Grabando);

  teclearNumero("8");
  m->answer(ui::vbOK, "No puede eliminar una compulsa finalizada!!!");
  QString borrar = "BORRAR";
  w->Tolvan1_click(borrar);
  m->answer(ui::vbOK, "La Compulsa 00000008\r\nSe encuentra Finalizada.\r\nImposible Guardar!");
  QString grabar = "grabar";
  w->Tolvan1_click(grabar);
  EXPECT_EQ(m->last().title, "Imposible Guardar");
}

namespace {
// What a reader of the PDF sees: its text laid out as on the page, and its page count.
QString textoPdf(const QString& pdf) {
  QProcess p;
  p.start("pdftotext", {"-layout", pdf, "-"});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput());
}
int paginasPdf(const QString& pdf) {
  QProcess p;
  p.start("pdfinfo", {pdf});
  p.waitForFinished();
  static const QRegularExpression re(R"(Pages:\s+(\d+))");
  return re.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}
}  // namespace

TEST_F(Saving, TheWitnessReportRendersTheSheet) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath("testigo.pdf");
  reporte::SalidaPdf(pdf);
  teclearNumero("7");
  sent.clear();
  boton("REPORTE");
  reporte::SalidaPdf({});
  const QString t = textoPdf(pdf);
  for (const char* s : {"COMERCIAL PRUEBA", "Rosario", "00000007", "05/03/2026", "Lista 0001 - LISTA GENERAL", "TORNILLO 42",
                        "12,50", "Cantidad de artículos: 3", "Abierta (no finalizada)", "ABIERTA: no finalizada", "Presentación", "Precio 1",
                        "Página 1 de 1", "Firma del responsable"})
    EXPECT_TRUE(t.contains(s)) << s << "\n" << t.toStdString();
  EXPECT_EQ(paginasPdf(pdf), 1);
}

// The report's data come typed from the store: the company, the header and each line's prices as
// amounts; the report lays them out with each line's lowest price. A sheet not stored reads none.
TEST_F(Saving, TheReportsDataComeTypedFromTheStore) {
  const std::optional<compulsa::Testigo> t = compulsa::LeerTestigo(7);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->empresa, "COMERCIAL PRUEBA");
  EXPECT_EQ(t->direccion, "Mitre 100 1");
  EXPECT_EQ(t->localidad, "Rosario");
  EXPECT_EQ(t->fecha.date(), QDate(2026, 3, 5));
  EXPECT_EQ(t->usuario, "OPERADOR");
  EXPECT_EQ(t->idLista, "0001");
  EXPECT_EQ(t->nombreLista, "LISTA GENERAL");
  EXPECT_FALSE(t->finalizada);
  ASSERT_EQ(t->lineas.size(), 3u);
  EXPECT_EQ(t->lineas[0].codigo.trimmed(), "A0042");
  EXPECT_EQ(t->lineas[0].precios, (std::array<basic::Currency, compulsa::kNumPrecios>{basic::Currency::fromRaw(100000),
                                                                                      basic::Currency::fromRaw(125000), {}}));
  const reporte::Informe inf = reporte::InformeDe(*t);
  EXPECT_EQ(inf.destino, "Lista 0001 - LISTA GENERAL");
  EXPECT_EQ(inf.filas[0].back(), "10,00");
  EXPECT_EQ(inf.filas[1].back(), "8,00");  // A0043's 0 is no price
  EXPECT_EQ(inf.filas[1][size_t(reporte::kDescriptivas)], "");
  EXPECT_FALSE(compulsa::LeerTestigo(999));
}

// 43 lines with long descriptions: the description column takes the room the others leave,
// wraps at word boundaries, rows are never split, and two A4 pages hold them.
TEST_F(Saving, ALongReportKeepsItsDescriptionsReadable) {
  db().gCnn()->Execute("UPDATE V_MA_ARTICULOS SET DESCRIPCION = 'TORNILLO AUTOPERFORANTE CABEZA HEXAGONAL ' + LTRIM(RTRIM(IDARTICULO)) + "
                       "' ZINCADO PARA CHAPA Y PERFILES DE ACERO GALVANIZADO'");
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FECHACARGA, USUARIO, IDLISTA, FINALIZADO) VALUES (30, '01/06/2026', 'X', '0001', 1)");
  db().gCnn()->Execute("UPDATE V_TA_TIPOARTICULO SET DESCRIPCION = 'BLACK+DECKER HERRAMIENTAS PROFESIONALES'");
  // As a save stores them: an empty price is 0.
  db().gCnn()->Execute("INSERT INTO MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1, COMPULSA2, COMPULSA3) SELECT 30, IDARTICULO, 7264669.5, 99, 0 "
                       "FROM V_MA_ARTICULOS WHERE trim(IDARTICULO) BETWEEN 'A0001' AND 'A0043'");
  reporte::Informe inf;
  ASSERT_TRUE(reporte::LeerInforme(30, &inf));
  ASSERT_EQ(inf.filas.size(), 43u);
  QTemporaryDir dir;
  const QString pdf = dir.filePath("largo.pdf");
  ASSERT_TRUE(reporte::GuardarPdf(inf, pdf));
  if (qEnvironmentVariableIsSet("COMPULSA_GUARDAR_PDF")) QFile::copy(pdf, qEnvironmentVariable("COMPULSA_GUARDAR_PDF"));
  EXPECT_LE(paginasPdf(pdf), 3);
  EXPECT_GE(paginasPdf(pdf), 2);
  const QString t = textoPdf(pdf);
  // Words whole on their lines: the description's words and the codes are never cut.
  for (const char* s : {"TORNILLO AUTOPERFORANTE", "ZINCADO", "GALVANIZADO", "A0043", "7264669,50", "Cantidad de artículos: 43"})
    EXPECT_TRUE(t.contains(s)) << s;
  EXPECT_FALSE(t.contains(QRegularExpression(R"(\bTORNIL\b|\bAUTOPER\b)"))) << t.toStdString();
  // The description column is the widest, and at least its minimum.
  const QFont f("DejaVu Sans");
  QFont ff = f;
  ff.setPixelSize(8);
  const QFontMetricsF fm(ff);
  const auto w = reporte::AnchosColumnas(inf, [&](const QString& s, bool) { return fm.horizontalAdvance(s); }, 540);
  EXPECT_GE(w[1], reporte::kMinimoDescripcion);
  for (int c = 0; c < 8; ++c)
    if (c != 1) { EXPECT_LT(w[size_t(c)], w[1]) << c; }
  // Every row is whole on one page: each page's last code is followed by its whole description.
  EXPECT_EQ(t.count("GALVANIZADO"), 43);
  // The brand wraps instead of being cut; an empty (stored 0) price prints blank.
  const int marcas = int(t.count("PROFESIONALES"));
  EXPECT_EQ(marcas, int(scalar("SELECT COUNT(*) FROM V_MA_ARTICULOS a JOIN V_TA_TIPOARTICULO t ON t.IDTIPO = a.TIPO "
                                   "WHERE trim(a.IDARTICULO) BETWEEN 'A0001' AND 'A0043'").toInt()));
  EXPECT_GT(marcas, 0);
  EXPECT_FALSE(t.contains("…"));
  EXPECT_FALSE(t.contains("0,00"));
  // Every page names the sheet and its state; the last one has the signature.
  const int paginas = paginasPdf(pdf);
  EXPECT_EQ(t.count("Compulsa N° 00000030 del 01/06/2026 — Lista 0001 - LISTA GENERAL"), paginas);
  EXPECT_EQ(t.count("Finalizada"), paginas + 1);  // and the first page's header
  const QString ultima = t.section('\f', paginas - 1, paginas - 1);
  EXPECT_TRUE(ultima.contains("Firma del responsable")) << ultima.toStdString();
  EXPECT_TRUE(ultima.contains("Cantidad de artículos: 43"));
}

// On Oracle the save goes as PL/SQL blocks in one transaction: the header's row locked and the
// guards first, drafts by MERGE; a failing block rolls every one back and the sheet stays.
TEST_F(Saving, OnOracleTheFinishRunsAsPlsqlBlocksInOneTransaction) {
  ScopedMessages m;
  teclearNumero("22");
  cargarLista(*m);
  teclearPrecio(1, "COMPULSA1", "10");
  tecla(Qt::Key_Return);
  teclearPrecio(2, "COMPULSA2", "15");
  tecla(Qt::Key_Return);
  w->ChkFinalizar->setChecked(true);
  finalizarEnVistaPrevia();  // the preview reads the SQLite file; the save then speaks to Oracle
  auto* t = new RecordingTransport;
  auto sqlite = db().gCnn();
  auto oracle = std::make_shared<ado::Connection>();
  oracle->OpenWith(std::unique_ptr<ado::Transport>(t), "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;");
  bool falla = true;
  t->answer = [&](const QString& s) -> ado::ExecResult {
    if (falla && s.contains("MERGE INTO")) throw OracleError("ORA-01400: cannot insert NULL", 1400);
    ado::ExecResult r;
    r.affected = 1;
    return r;
  };
  db().gCnn() = oracle;
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "ORA-01400");
  boton("GRABAR");
  ASSERT_GE(t->log.size(), 4) << t->log.join("\n---\n").toStdString();
  EXPECT_EQ(t->log.filter("<ROLLBACK>").size(), 1);
  EXPECT_TRUE(t->log.filter("<COMMIT>").isEmpty());
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000022 no grabada.");

  falla = false;
  t->log.clear();
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
  finalizarEnVistaPrevia();
  boton("GRABAR");
  db().gCnn() = sqlite;
  const int inicio = int(t->log.indexOf("<BEGIN>"));
  ASSERT_GE(inicio, 0) << t->log.join("\n---\n").toStdString();
  const QStringList lote = t->log.mid(inicio, t->log.indexOf("<COMMIT>") - inicio + 1);
  ASSERT_EQ(lote.size(), 4) << lote.join("\n---\n").toStdString();
  EXPECT_TRUE(lote[1].startsWith("DECLARE"));
  EXPECT_TRUE(lote[1].contains(" INSERT INTO V_MV_COMPULSA (IDCOMPULSA,FECHACARGA,USUARIO,IDLISTA,GRUPO,FINALIZADO) VALUES(22,TO_DATE('" +
                               QDate::currentDate().toString("yyyyMMdd") + "','YYYYMMDD'),'OPERADOR','0001',NULL,'1');"));
  // The two lines and their drafts as arrays, written by one INSERT and one MERGE.
  EXPECT_EQ(lote[2].count("FORALL i IN 1..a.COUNT INSERT INTO V_MV_COMPULSA_DETALLE"), 1);
  EXPECT_EQ(lote[2].count("FORALL i IN 1..ba.COUNT MERGE INTO SS_V_MA_PRECIOS_BORRADOR"), 1);
  EXPECT_TRUE(lote[2].contains(" bp t_num := t_num(10,15);")) << lote[2].toStdString();
  EXPECT_TRUE(lote[2].contains("WHEN MATCHED THEN UPDATE SET b.PRECIO3=bp(i)"));  // the fixture's price class
  for (const QString& x : lote)
    for (const char* tsql : {"XACT_ABORT", "THROW", "BEGIN TRANSACTION", "IF EXISTS", "HOLDLOCK"})
      EXPECT_FALSE(x.contains(tsql, Qt::CaseInsensitive)) << tsql;
  EXPECT_EQ(lote.last(), "<COMMIT>");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 22"), "0");  // nothing reached the SQLite file
}

// Seven-digit prices and a brand of one long word: the table still fits the page's width.
TEST(ReportWidths, TheTableAlwaysFitsThePage) {
  reporte::Informe inf;
  inf.titulos = QStringList{"Código", "Descripción", "Presentación", "Marca", "Precio 1", "Precio 2", "Precio 3", "Menor"};
  inf.filas.push_back({"101008", "MARTILLO CARPINTERO N° 8", "rollo 100 m", "BLACK+DECKER", "7264669,50", "7564243,50", "7264669,50", "7264669,50"});
  const reporte::Medida medir = [](const QString& s, bool b) { return s.size() * (b ? 5.2 : 4.8); };
  for (double ancho : {540.0, 527.0}) {  // A4 with the margins the report uses
    const auto w = reporte::AnchosColumnas(inf, medir, ancho);
    double total = 0;
    for (double x : w) total += x;
    EXPECT_LE(total, ancho + 0.01) << ancho;
  }
}
