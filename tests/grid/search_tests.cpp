/*
 * Drives a loaded grid through its search, sort and column-choosing controls and reads back the
 * filter, order, counts, cells and colours they leave. Searching the current page only paints
 * matching cells, while searching all pages builds a filter, recounts and repages. Each new
 * all-pages search joins the filter with "and", and a search that finds nothing drops it. The menu
 * markers switch modes without sending a statement. The column chooser is driven inside an
 * OnNextModal callback set before the button click that opens it.
 */
#include "GridFixture.h"
#include "Colors.h"
#include "FrmCampos.h"
#include "Modal.h"
#include "ScriptedMessages.h"
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

namespace {
// The back colour a current-page search paints on a matching cell, compared exactly when counting
// painted cells.
const QColor kHighlight(192, 232, 232);
}

TEST_F(GridFixture, CurrentPageSearchPaintsMatchingCells) {
  load(kLista0001);
  // Mode 1 searches only the page on screen; mode 2, used below, searches every page.
  grid->setFind(1);
  grid->CboFiltroCampo->setCurrentIndex(0);  // Todos
  grid->txtBuscar->setText("tornillo 1");
  QTest::keyClick(grid->txtBuscar, Qt::Key_Return);
  int painted = 0;
  // Starting at row 1 and column 1 skips the header row and the ordinal column.
  for (int r = 1; r < rows(); ++r)
    for (int c = 1; c < grid->MsFlexGrid->Cols(); ++c)
      if (grid->MsFlexGrid->BackColorAt(r, c) == kHighlight) ++painted;
  EXPECT_EQ(painted, 8);  // TORNILLO 11 to 19 on page 1, but 15 is a LATEX
  EXPECT_TRUE(grid->txtBuscar->text().isEmpty());
  // A current-page search leaves the loaded count of 41 untouched.
  EXPECT_EQ(grid->TotalRegistros(), 41);  // no statement was run
}

TEST_F(GridFixture, AllPagesSearchFiltersAndRefreshShowsAllAgain) {
  load(kLista0001);
  grid->setFind(2);
  grid->CboFiltroCampo->setCurrentIndex(grid->CboFiltroCampo->findText("DESCRIPCION"));
  grid->txtBuscar->setText("latex");
  grid->Buscar();
  EXPECT_EQ(grid->TotalRegistros(), 8);  // A0005, A0010, ... A0040
  EXPECT_EQ(grid->Filtro(), " CONVERT(NVARCHAR(MAX),[DESCRIPCION]) LIKE '%latex%'");
  grid->txtBuscar->setText("4");
  grid->Buscar();
  // The second search is appended with "and", so it narrows the 8 LATEX rows rather than replacing
  // them.
  EXPECT_EQ(grid->Filtro(), " CONVERT(NVARCHAR(MAX),[DESCRIPCION]) LIKE '%latex%' and  CONVERT(NVARCHAR(MAX),[DESCRIPCION]) LIKE '%4%'");
  EXPECT_EQ(grid->TotalRegistros(), 1);  // LATEX 40; LATEX 45 is not in the list
  // A search that finds nothing drops the filter.
  grid->txtBuscar->setText("O'Higgins");
  grid->Buscar();
  EXPECT_EQ(grid->TotalRegistros(), 0);
  EXPECT_TRUE(grid->Filtro().isEmpty());
  grid->Toolbar1Click("ACTUALIZAR");
  EXPECT_EQ(grid->TotalRegistros(), 41);
  // 41 rows at 20 a page need 3 pages.
  EXPECT_EQ(grid->UltimaPagina(), 3);
  // An empty search asks for the text; an empty answer recounts.
  ScopedMessages m;
  // The scripted prompt, identified by the field it names, is answered with empty text.
  m->input("", "Campo seleccionado: DESCRIPCION");
  grid->Buscar();
  EXPECT_EQ(grid->TotalRegistros(), 41);
}

TEST_F(GridFixture, DateColumnsAreSearchedAsDates) {
  load("SELECT IDCOMPULSA, FECHACARGA FROM V_MV_COMPULSA", "IDCOMPULSA");
  // "|1|" marks FECHACARGA, counting columns from 0, as a date, so its filter compares with "="
  // instead of LIKE.
  EXPECT_EQ(grid->ColumnasFecha(), "|1|");
  grid->setFind(2);
  grid->CboFiltroCampo->setCurrentIndex(grid->CboFiltroCampo->findText("FECHACARGA"));
  grid->txtBuscar->setText("05/03/2026");
  grid->Buscar();
  EXPECT_EQ(grid->Filtro(), " CONVERT(SMALLDATETIME,[FECHACARGA]) = '05/03/2026'");
  EXPECT_EQ(grid->TotalRegistros(), 1);
  EXPECT_EQ(cell(1, 1), "7");
}

TEST_F(GridFixture, MenuMarkersMoveWithoutReloading) {
  load(kLista0001);
  // Statements sent so far; the final check proves the menu clicks send none.
  const int before = int(sent.size());
  EXPECT_TRUE(grid->mnuBuscarTodas->text().startsWith("» "));
  grid->MenuClick(grid->mnuBuscarTodas);  // already marked: nothing
  EXPECT_EQ(grid->Find(), 2);
  grid->MenuClick(grid->mnuBuscarActual);
  EXPECT_EQ(grid->Find(), 1);
  EXPECT_EQ(grid->mnuBuscarActual->text(), "» Buscar en Página Actual");
  EXPECT_EQ(grid->mnuBuscarTodas->text(), "  Buscar en todas las Páginas");
  grid->MenuClick(grid->mnuOrdenMultiple);
  EXPECT_EQ(grid->Order(), 2);
  EXPECT_EQ(int(sent.size()), before);
}

TEST_F(GridFixture, SortImagesOrderThePageAndPaintTheHeader) {
  load(kLista0001);
  grid->MsFlexGrid->setCol(2);
  // The descending sort applies to the column under the cursor, column 2 here.
  QTest::mouseClick(grid->ImgOrdenDesc, Qt::LeftButton);
  EXPECT_EQ(grid->OrderBy(), " Order by [DESCRIPCION] Desc ");
  EXPECT_EQ(grid->StatusBar1->currentMessage(), " Orden: DESCRIPCION descendente");
  EXPECT_EQ(cell(1, 2), "TORNILLO 41");
  EXPECT_EQ(grid->MsFlexGrid->BackColorAt(0, 2), QColor(238, 214, 238));
  // The cursor on another column, the next page continues the same order.
  const QString ultimaDeLaPrimera = cell(grid->MsFlexGrid->Rows() - 1, 2);
  grid->MsFlexGrid->setCol(1);
  QTest::mouseClick(grid->cmdSiguiente, Qt::LeftButton);
  EXPECT_EQ(grid->OrderBy(), " Order by [DESCRIPCION] Desc ");
  EXPECT_LT(cell(1, 2), ultimaDeLaPrimera);
  QTest::mouseClick(grid->ImgOrdenN, Qt::LeftButton);
  EXPECT_EQ(grid->OrderBy(), "");
  // Clearing the order keeps the page, so row 1 is the first row of page 2.
  EXPECT_EQ(cell(1, 1).trimmed(), "A0021");  // page 2 in the natural order
}

TEST_F(GridFixture, ColumnChooserChoosesAndOrders) {
  load("SELECT IDRUBRO, DESCRIPCION FROM V_TA_RUBROS", "IDRUBRO", 20);
  grid->setColumnas(true);
  grid->LoadVxDBGrid();
  EXPECT_TRUE(grid->cmdColumnas->isVisible());
  // First opening: every column but the key, none selected. Choose DESCRIPCION, then IDRUBRO.
  OnNextModal([](QDialog* d) {
    auto* f = qobject_cast<FrmCampos*>(d);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->LstCampos->count(), 2);
    EXPECT_EQ(f->LstCampos->item(0)->text(), "IDRUBRO");
    EXPECT_EQ(f->LstCampos->currentRow(), 0);
    EXPECT_TRUE(f->LstCampos->selectedItems().isEmpty());
    // NoUpdate moves the current row without selecting it, so ImgSubir moves DESCRIPCION up while
    // the selection stays empty.
    f->LstCampos->setCurrentRow(1, QItemSelectionModel::NoUpdate);
    QTest::mouseClick(f->ImgSubir, Qt::LeftButton);
    EXPECT_EQ(f->LstCampos->item(0)->text(), "DESCRIPCION");
    QTest::mouseClick(f->ImgSubir, Qt::LeftButton);  // at the top: nothing
    f->LstCampos->item(0)->setSelected(true);
    f->LstCampos->item(1)->setSelected(true);
    QTest::mouseClick(f->cmdAplicar, Qt::LeftButton);
  });
  QTest::mouseClick(grid->cmdColumnas, Qt::LeftButton);
  // The chosen columns come in list order with the key appended, and OrdinalSel holds their
  // positions.
  EXPECT_EQ(grid->CamposSel(), "[DESCRIPCION], [IDRUBRO], [IDRUBRO]");
  EXPECT_EQ(grid->OrdinalSel(), "0|1|");
  EXPECT_EQ(cell(0, 1), "DESCRIPCION");
  EXPECT_EQ(grid->OrdenSent(), 0);
  // Reopening lists the chosen ones first, selected; closing changes nothing.
  OnNextModal([](QDialog* d) {
    auto* f = qobject_cast<FrmCampos*>(d);
    EXPECT_EQ(f->LstCampos->item(0)->text(), "DESCRIPCION");
    EXPECT_EQ(f->LstCampos->selectedItems().size(), 2);
    QTest::mouseClick(f->ImgCancelar, Qt::LeftButton);
  });
  const int before = int(sent.size());
  QTest::mouseClick(grid->cmdColumnas, Qt::LeftButton);
  // Cancelling the chooser sends no statement and leaves the selection as it was.
  EXPECT_EQ(int(sent.size()), before);
  EXPECT_EQ(grid->CamposSel(), "[DESCRIPCION], [IDRUBRO], [IDRUBRO]");
  // "Todas" shows every column again.
  OnNextModal([](QDialog* d) { QTest::mouseClick(qobject_cast<FrmCampos*>(d)->cmdTodos, Qt::LeftButton); });
  QTest::mouseClick(grid->cmdColumnas, Qt::LeftButton);
  EXPECT_TRUE(grid->CamposSel().isEmpty());
  EXPECT_EQ(cell(0, 1), "IDRUBRO");
  EXPECT_EQ(grid->CboFiltroCampo->count(), 3);
}
