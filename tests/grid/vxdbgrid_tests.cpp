#include "GridFixture.h"
#include "ScriptedMessages.h"
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

TEST_F(GridFixture, LoadsTheFirstPageWithItsOwnStatements) {
  load(kLista0001);
  // The columns by a discovery that reads no row, the count by the server, then the first page.
  ASSERT_EQ(sent.size(), 3);
  EXPECT_EQ(sent[0],
            "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  from VT_MV_COMPULSA_DISPONIBLES  "
            "WHERE (idlista='0001') AND 1=0");
  EXPECT_EQ(sent[1], "SELECT COUNT(*) AS Total from VT_MV_COMPULSA_DISPONIBLES  where idlista='0001'");
  EXPECT_EQ(
      sent[2].toStdString(),
      std::string("SELECT  [IdArticulo], [DESCRIPCION], [PRESENTACION], [MARCA], [COMPULSA1], [COMPULSA2], [COMPULSA3], IDarticulo "
                  " FROM (SELECT TOP 20 *  FROM VT_MV_COMPULSA_DISPONIBLES WHERE IDarticulo NOT IN (SELECT TOP 0 IDarticulo FROM "
                  "VT_MV_COMPULSA_DISPONIBLES where idlista='0001'   Order by IDarticulo )  and idlista='0001'   Order by IDarticulo ) "
                  "AS Paginacion where idlista='0001'   Order by IDarticulo "));
  EXPECT_EQ(grid->TotalRegistros(), 41);
  EXPECT_EQ(grid->UltimaPagina(), 3);
  EXPECT_EQ(grid->cboPagSelect->count(), 3);
  EXPECT_EQ(rows(), 21);
  EXPECT_EQ(cell(0, 1), "IdArticulo");
  EXPECT_EQ(cell(1, 1).trimmed(), "A0001");
  EXPECT_EQ(cell(20, 0), "20");
  EXPECT_EQ(grid->MsFlexGrid->ColWidth(grid->MsFlexGrid->Cols() - 1), 0);  // the key column stays hidden
  EXPECT_EQ(grid->lblPaginas->text(), "        Página        1 de 3");
  EXPECT_TRUE(grid->isEnabled());
  EXPECT_EQ(grid->CboFiltroCampo->count(), 8);  // "Todos" and seven columns
}

// What each action sends: a load, a page, a search and a sort read a count and a page; the whole
// statement is read once, by the first action that needs every row; counting after an entry and a
// value written to a row of another page send nothing.
TEST_F(GridFixture, EachActionReadsWhatItShows) {
  grid->ConteoCodigo = "IdArticulo";
  grid->ConteoCondicion = "[COMPULSA1] <> 0";
  const QString desde = "from VT_MV_COMPULSA_DISPONIBLES  where idlista='0001'";
  auto contar = [&](int* total) {
    int con = 0;
    grid->ContarFilas(
        "IdArticulo", {"COMPULSA1"}, [](const QStringList& v) { return !v.value(0).isEmpty() && v.value(0) != "0"; }, &con, total);
    return con;
  };
  QStringList columna;
  auto pagina = [](const QString& s) { return s.contains("AS Paginacion") ? QString("pagina") : s; };
  struct Caso {
    const char* accion;
    std::function<void()> hacer;
    QStringList enviadas;  // a page statement as "pagina"
  };
  const std::vector<Caso> casos = {
      {"cargar",
       [&] { load(kLista0001); },
       {"SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  from VT_MV_COMPULSA_DISPONIBLES  "
        "WHERE (idlista='0001') AND 1=0",
        "SELECT COUNT(*) AS Total, SUM(CASE WHEN LTRIM(RTRIM([IdArticulo])) <> '' THEN 1 ELSE 0 END) AS Suma1, SUM(CASE WHEN "
        "LTRIM(RTRIM([IdArticulo])) <> '' AND ([COMPULSA1] <> 0) THEN 1 ELSE 0 END) AS Suma2 FROM (" +
            QString(kLista0001) + ") AS Conteo",
        "pagina"}},
      {"contar",
       [&] {
         int total = 0;
         EXPECT_EQ(contar(&total), 0);
         EXPECT_EQ(total, 41);
       },
       {}},
      {"escribir y contar",
       [&] {
         grid->MsFlexGrid->setTextMatrix(3, 5, "12,5");
         int total = 0;
         EXPECT_EQ(contar(&total), 1);
         EXPECT_EQ(total, 41);
       },
       {}},
      {"siguiente", [&] { QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton); }, {"pagina"}},
      {"contar en otra pagina",
       [&] {
         int total = 0;
         EXPECT_EQ(contar(&total), 1);
       },
       {}},
      {"buscar",
       [&] {
         grid->setFind(2);
         grid->CboFiltroCampo->setCurrentIndex(grid->CboFiltroCampo->findText("IdArticulo"));
         grid->txtBuscar->setText("A000");
         grid->Buscar();
       },
       {"SELECT COUNT(*) AS Total " + desde + "  and  CONVERT(NVARCHAR(MAX),[IdArticulo]) LIKE '%A000%'", "pagina"}},
      {"actualizar",
       [&] { QTest::mouseClick(grid->btnActualizar, Qt::LeftButton); },
       {"SELECT COUNT(*) AS Total, SUM(CASE WHEN LTRIM(RTRIM([IdArticulo])) <> '' THEN 1 ELSE 0 END) AS Suma1, SUM(CASE WHEN "
        "LTRIM(RTRIM([IdArticulo])) <> '' AND ([COMPULSA1] <> 0) THEN 1 ELSE 0 END) AS Suma2 FROM (" +
            QString(kLista0001) + ") AS Conteo",
        "pagina"}},
      {"ordenar", [&] { QTest::mouseClick(grid->ImgOrdenDesc, Qt::LeftButton); }, {"pagina"}},
      {"una columna",
       [&] {
         columna = grid->Columna("COMPULSA1");
         EXPECT_EQ(columna.value(2), "12,5");
       },
       {"SELECT [COMPULSA1], IDarticulo FROM VT_MV_COMPULSA_DISPONIBLES where idlista='0001'  Order by IDarticulo "}},
      {"todas las filas", [&] { EXPECT_EQ(grid->TodasLasFilas().size(), 42u); }, {QString(kLista0001) + "  Order by IDarticulo "}},
      {"otra vez, y la columna de todas",
       [&] {
         grid->TodasLasFilas();
         EXPECT_EQ(grid->Columna("COMPULSA1"), columna);
       },
       {}},
      {"un valor en otra pagina",
       [&] {
         EXPECT_TRUE(grid->FijarValor("IdArticulo", "A0040", "COMPULSA1", "3"));
         int total = 0;
         EXPECT_EQ(contar(&total), 2);
         EXPECT_EQ(total, 41);
       },
       {}},
  };
  for (const Caso& c : casos) {
    sent.clear();
    c.hacer();
    QStringList enviadas;
    for (const QString& s : sent) enviadas << pagina(s);
    EXPECT_EQ(enviadas, c.enviadas) << c.accion;
  }
}

TEST_F(GridFixture, PagesWithButtonsAndKeys) {
  load(kLista0001);
  QTest::mouseClick(grid->cmdAnterior, Qt::LeftButton);  // nothing on page 1
  EXPECT_EQ(grid->PaginaActual(), 1);
  QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton);
  EXPECT_EQ(grid->PaginaActual(), 2);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0021");
  EXPECT_EQ(cell(1, 0), "21");
  QTest::mouseClick(grid->cmdUltimo, Qt::LeftButton);
  EXPECT_EQ(grid->PaginaActual(), 3);
  EXPECT_EQ(rows(), 2);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0041");
  QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton);  // nothing past the last
  EXPECT_EQ(grid->PaginaActual(), 3);
  QTest::mouseClick(grid->cmdPrimero, Qt::LeftButton);
  EXPECT_EQ(grid->PaginaActual(), 1);

  QWidget* view = grid->MsFlexGrid->view();
  view->setFocus();
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(grid->PaginaActual(), 2);
  QTest::keyClick(view, Qt::Key_PageUp);
  EXPECT_EQ(grid->PaginaActual(), 1);
  // Down twice on the last row moves to the next page.
  grid->MsFlexGrid->setRow(20);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(grid->PaginaActual(), 1);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(grid->PaginaActual(), 2);
  // Up twice on the first row goes back.
  grid->MsFlexGrid->setRow(1);
  QTest::keyClick(view, Qt::Key_Up);
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(grid->PaginaActual(), 1);
  // A host that swallows Page Down stops the paging.
  grid->MSFlexGridKeyDown = [](int& k, int&) { if (k == 34) k = 0; };
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_EQ(grid->PaginaActual(), 1);
}

TEST_F(GridFixture, PageSizeBoxCorrectsAndRepages) {
  load(kLista0001);
  ScopedMessages m;
  QLineEdit* box = grid->CboRegistros->lineEdit();
  box->clear();
  QTest::keyClicks(box, "a0");
  EXPECT_EQ(box->text(), "0");  // letters never show
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "0");  // nor does Backspace take anything away
  QTest::keyClick(box, Qt::Key_Home);
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(box->text(), "");   // Delete does
  QTest::keyClicks(box, "0");
  m->answer(ui::vbOK, "menor a 1");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(grid->PageSize(), 1);
  EXPECT_EQ(grid->UltimaPagina(), 41);
  EXPECT_EQ(m->last().title, "Aviso al Usuario");
  box->clear();
  QTest::keyClicks(box, "2500");
  m->answer(ui::vbOK, "superar los 2000");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(grid->PageSize(), 2000);
  EXPECT_EQ(grid->UltimaPagina(), 1);
  EXPECT_EQ(rows(), 42);
  box->clear();
  QTest::keyClicks(box, "40");
  QTest::keyClick(box, Qt::Key_Return);
  EXPECT_EQ(grid->UltimaPagina(), 2);
  // Choosing from the list repages too.
  grid->CboRegistros->setCurrentIndex(grid->CboRegistros->findText("10"));
  emit grid->CboRegistros->activated(grid->CboRegistros->currentIndex());
  EXPECT_EQ(grid->PageSize(), 10);
  EXPECT_EQ(grid->UltimaPagina(), 5);
}

TEST_F(GridFixture, UnknownColumnFallsBackToTheWholeStatement) {
  ScopedMessages m;
  m->answer(ui::vbIgnore, "NOEXISTE");  // the page statement fails and is reported
  load(kLista0001, "NOEXISTE");
  EXPECT_EQ(rows(), 42);  // every row at once
  EXPECT_EQ(db().gCnn()->errors().Count(), 0);
}

TEST_F(GridFixture, JoinAndGroupByAreRefused) {
  ScopedMessages m;
  load(kLista0001);
  const int before = rows();
  m->answer(ui::vbOK, "''JOIN''");
  grid->setSql("SELECT A.X FROM A JOIN B ON A.ID = B.ID GROUP BY A.X");
  grid->LoadVxDBGrid();
  m->answer(ui::vbOK, "''GROUP BY''");
  grid->setSql("SELECT RUBRO FROM V_MA_ARTICULOS group by RUBRO");
  grid->LoadVxDBGrid();
  EXPECT_EQ(m->last().style, ui::vbInformation);
  EXPECT_EQ(m->last().title, "Aviso al Usuario");
  EXPECT_EQ(rows(), before);
  EXPECT_EQ(grid->TotalRegistros(), 41);
}

TEST_F(GridFixture, EmptyResultShowsHeadersAndOnePage) {
  load("SELECT IDRUBRO, DESCRIPCION FROM V_TA_RUBROS WHERE IDRUBRO = 'nada'", "IDRUBRO");
  EXPECT_EQ(grid->TotalRegistros(), 0);
  EXPECT_EQ(grid->cboPagSelect->count(), 1);
  EXPECT_EQ(grid->UltimaPagina(), 1);
  EXPECT_EQ(cell(0, 1), "IDRUBRO");
  EXPECT_EQ(rows(), 2);
}

TEST_F(GridFixture, PropertiesRoundTripWithoutDefaults) {
  QTemporaryDir dir;
  ui::PropertyBag bag(dir.filePath("state.ini"), "frm/VxDbGrid1");
  grid->setSql("SELECT A FROM T");
  grid->setSql("SELECT A FROM T");
  EXPECT_EQ(grid->Sql(), "SELECT A FROM T ");  // one blank, however often it is written
  grid->setPrimaryKey("IDarticulo");
  grid->setPageSize(20);
  grid->setOrdenSent(1);
  grid->WriteProperties(bag);
  const QStringList keys = bag.StoredKeys();
  for (const char* k : {"Find", "Order", "AlignCommandBar", "AlignFilterBar"}) EXPECT_FALSE(keys.contains(k)) << k;
  EXPECT_TRUE(keys.contains("PageSize"));

  VxDbGrid other;
  other.ReadProperties(bag);
  EXPECT_EQ(other.Sql(), "SELECT A FROM T ");
  EXPECT_EQ(other.PrimaryKey(), "IDarticulo");
  EXPECT_EQ(other.PageSize(), 20);
  EXPECT_EQ(other.Find(), 2);
  EXPECT_EQ(other.Order(), 1);
  EXPECT_EQ(other.OrdenSent(), 1);
  EXPECT_TRUE(other.mnuBuscarTodas->text().startsWith("» "));

  // Writing the connection string while the shared connection is open changes nothing.
  const QString antes = db().gConnString;
  grid->setConString("PROVIDER=SQLOLEDB;Server=otro;");
  EXPECT_EQ(grid->ConString(), antes);

  ui::PropertyBag empty(dir.filePath("none.ini"), "frm/VxDbGrid1");
  VxDbGrid fresh;
  EXPECT_FALSE(fresh.AnchoColFijo());
  fresh.ReadProperties(empty);
  EXPECT_TRUE(fresh.AnchoColFijo());  // absent on reading means fixed widths
  EXPECT_EQ(fresh.PageSize(), 5);
}

TEST_F(GridFixture, TypedValuesAndAppendedRowsSurvivePageChanges) {
  load(kLista0001);
  ui::FlexGrid* g = grid->MsFlexGrid;
  g->setTextMatrix(3, 5, "12,5");  // A0003
  QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton);
  g->setTextMatrix(1, 6, "7");     // A0021
  QTest::mouseClick(grid->cmdUltimo, Qt::LeftButton);
  // The host appends a row on the last page.
  g->setRows(g->Rows() + 1);
  g->setTextMatrix(2, 1, "B'0001");
  g->setTextMatrix(2, 2, "PINZA D'ANGELO");
  QTest::mouseClick(grid->cmdPrimero, Qt::LeftButton);
  EXPECT_EQ(cell(3, 5), "12,5");
  QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton);
  EXPECT_EQ(cell(1, 6), "7");
  QTest::mouseClick(grid->cmdUltimo, Qt::LeftButton);
  ASSERT_EQ(rows(), 3);
  EXPECT_EQ(cell(2, 2), "PINZA D'ANGELO");
  EXPECT_EQ(cell(2, 0), "42");

  // Every row of the statement, with the edits and the appended row at the end.
  const auto all = grid->TodasLasFilas();
  ASSERT_EQ(all.size(), 43u);
  EXPECT_EQ(all[0][1], "IdArticulo");
  EXPECT_EQ(all[3][1].trimmed(), "A0003");
  EXPECT_EQ(all[3][5], "12,5");
  EXPECT_EQ(all[21][6], "7");
  EXPECT_EQ(all[42][1], "B'0001");
  // Asking again adds nothing twice.
  EXPECT_EQ(grid->TodasLasFilas().size(), 43u);

  // A search narrows the pages; edits still show on their rows.
  grid->setFind(2);
  grid->CboFiltroCampo->setCurrentIndex(grid->CboFiltroCampo->findText("IdArticulo"));
  grid->txtBuscar->setText("A0003");
  grid->Buscar();
  EXPECT_EQ(grid->TotalRegistros(), 1);
  EXPECT_EQ(cell(1, 5), "12,5");

  // A new statement starts with nothing kept.
  load(kLista0001);
  EXPECT_EQ(cell(3, 5), "");
  EXPECT_EQ(grid->TodasLasFilas().size(), 42u);
}

// Rows kept once, then typed on again: each later reading keeps exactly what is on screen, whether
// a typed cell, a blank row filled, an appended row emptied or a cell typed back as it was loaded.
TEST_F(GridFixture, EditsBetweenTwoReadingsOfTheRowsAreKept) {
  load(kLista0001);
  ui::FlexGrid* g = grid->MsFlexGrid;
  QTest::mouseClick(grid->cmdUltimo, Qt::LeftButton);  // A0041 alone
  const QString cargado = cell(1, 5);
  g->setRows(g->Rows() + 3);
  g->setTextMatrix(2, 1, "B1");
  g->setTextMatrix(3, 1, "B2");  // the third appended row stays blank
  ASSERT_EQ(grid->TodasLasFilas().size(), 44u);
  g->setTextMatrix(2, 5, "3");
  g->setTextMatrix(1, 5, "9");
  auto all = grid->TodasLasFilas();
  ASSERT_EQ(all.size(), 44u);
  EXPECT_EQ(all[41][5], "9");
  EXPECT_EQ(all[42][1], "B1");
  EXPECT_EQ(all[42][5], "3");
  g->setTextMatrix(4, 1, "B3");
  g->setTextMatrix(2, 1, "");
  g->setTextMatrix(2, 5, "");
  g->setTextMatrix(1, 5, cargado);
  all = grid->TodasLasFilas();
  ASSERT_EQ(all.size(), 44u);
  EXPECT_EQ(all[41][5], cargado);
  EXPECT_EQ(all[42][1], "B2");
  EXPECT_EQ(all[43][1], "B3");
  // Another page and back: the same rows come back.
  QTest::mouseClick(grid->cmdPrimero, Qt::LeftButton);
  QTest::mouseClick(grid->cmdUltimo, Qt::LeftButton);
  ASSERT_EQ(rows(), 4);
  EXPECT_EQ(cell(2, 1), "B2");
  EXPECT_EQ(cell(3, 1), "B3");
}
