// Typed prices as an operator types them: keys and clicks go to the window, cells are only read.
#include <iostream>
#include "SheetFixture.h"
#include <QColor>
#include <QComboBox>
#include <QToolButton>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <unistd.h>
#include <QTreeWidget>

namespace {
const QString kSheet = "00000009";  // the number a new sheet proposes on the fixture
}  // namespace

class Flow : public SheetFixture {
protected:
  // Every cell of the sheet (all pages) holding the text.
  QStringList donde(const QString& texto) {
    QStringList out;
    const auto filas = w->VxDbGrid1->TodasLasFilas();
    for (size_t r = 1; r < filas.size(); ++r)
      for (int c = 1; c < filas[r].size(); ++c)
        if (filas[r][c] == texto) out << filas[r][1].trimmed() + ":" + filas[0][c];
    return out;
  }
};

// A price typed without Enter, then the grid's content changes: the price stays on its article.
class LeavingTheCell : public Flow, public ::testing::WithParamInterface<const char*> {
protected:
  void leave(const QString& how) {
    VxDbGrid* g = w->VxDbGrid1;
    if (how == "next page") clic(g->cmdSiguiente);
    else if (how == "last page") clic(g->cmdUltimo);
    else if (how == "sort descending") clic(g->ImgOrdenDesc);
    else if (how == "refresh") clic(g->btnActualizar);
    else if (how == "page size") {
      teclearEn(g->CboRegistros, "10");
      tecla(Qt::Key_Return);
    } else if (how == "Tab") {
      tecla(Qt::Key_Tab);
    } else if (how == "Shift+Tab") {
      tecla(Qt::Key_Backtab, Qt::ShiftModifier);
    } else if (how == "Page Down") {
      tecla(Qt::Key_PageDown);
    } else if (how == "Page Up") {
      tecla(Qt::Key_PageUp);
    } else if (how == "Ctrl+Home") {
      tecla(Qt::Key_Home, Qt::ControlModifier);
    } else if (how == "Ctrl+End") {
      tecla(Qt::Key_End, Qt::ControlModifier);
    } else if (how == "click another cell") {
      clicCelda(6, columna("COMPULSA2"));
    } else if (how == "search all pages") {
      clic(g->txtBuscar);
      escribir("A00");
      tecla(Qt::Key_Return);
    }
  }
};

TEST_P(LeavingTheCell, ThePriceIsSavedOnItsArticle) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(3, "COMPULSA1", "123");  // A0003
  ASSERT_TRUE(w->VxDbGrid1->txtEdit->isVisible());
  leave(GetParam());
  if (QString(GetParam()) != "save at once") { EXPECT_EQ(donde("123"), QStringList{"A0003:COMPULSA1"}); }
  EXPECT_TRUE(w->Tolvan1->Habilitado("GRABAR"));
  grabarConF6(*m);  // also straight from the editor
  EXPECT_EQ(lineas(), "A0003|123|0|0");
}
INSTANTIATE_TEST_SUITE_P(Ways, LeavingTheCell,
                         ::testing::Values("next page", "last page", "sort descending", "refresh", "page size",
                                           "search all pages", "save at once", "Tab", "Shift+Tab", "Page Down", "Page Up",
                                           "Ctrl+Home", "Ctrl+End", "click another cell"),
                         [](const auto& i) {
                           std::string n = i.param;
                           for (char& ch : n) if (ch == ' ' || ch == '+') ch = '_';
                           return n;
                         });

// A key that leaves the cell ends the price typed there, and the cursor moves as that key moves
// it: the digits typed next are the next cell's price, never joined to the first.
TEST_F(Flow, KeysThatLeaveTheCellEndThePriceAndMoveOn) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(3, "COMPULSA2", "100");  // A0003
  tecla(Qt::Key_Tab);
  escribir("80");
  tecla(Qt::Key_Return);
  teclearPrecio(5, "COMPULSA2", "5");  // A0005
  tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  escribir("6");
  tecla(Qt::Key_Return);
  teclearPrecio(7, "COMPULSA1", "8");  // A0007, page 1 of 3
  tecla(Qt::Key_PageDown);
  tecla(Qt::Key_PageDown);
  EXPECT_EQ(w->VxDbGrid1->PaginaActual(), 3);
  const QString primera = cell(1, columna("IdArticulo")).trimmed();
  escribir("15");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0003|0|100|80;A0005|6|5|0;A0007|8|0|0;" + primera + "|15|0|0");
}

// Replacing the grid (another list, another stored sheet) never carries the price to another article.
TEST_F(Flow, APriceLeftInTheEditorNeverMovesToAnotherGrid) {
  {
    ScopedMessages m;
    cargar(*m);
    teclearPrecio(3, "COMPULSA1", "123");
    cargar(*m);
    EXPECT_TRUE(donde("123").isEmpty());
    EXPECT_FALSE(w->VxDbGrid1->txtEdit->isVisible());
  }
  {
    ScopedMessages m;
    cargar(*m);
    teclearPrecio(3, "COMPULSA1", "123");
    m->answer(ui::vbYes, "Hay precios sin grabar. ¿Desea abrir la compulsa 00000007 igualmente?");
    teclearEn(w->txtFields[0], "7");
    tecla(Qt::Key_Return);
    EXPECT_EQ(w->txtFields[0]->text(), "00000007");
    EXPECT_TRUE(donde("123").isEmpty());
    EXPECT_EQ(lineas("7"), "A0042|10|12,5|;A0043|0|8|9;A0045|5||");
  }
}

// Prices over three pages, a search that finds nothing, refresh, save: every price is stored.
TEST_F(Flow, ASearchThatFindsNothingLosesNoPrice) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(2, "COMPULSA1", "11");
  tecla(Qt::Key_Return);
  teclearPrecio(5, "COMPULSA3", "12");
  tecla(Qt::Key_Return);
  clic(w->VxDbGrid1->cmdSiguiente);
  teclearPrecio(1, "COMPULSA2", "21");
  tecla(Qt::Key_Return);
  clic(w->VxDbGrid1->cmdSiguiente);
  teclearPrecio(1, "COMPULSA1", "41");  // left in the editor
  clic(w->VxDbGrid1->txtBuscar);
  escribir("zzzz");
  tecla(Qt::Key_Return);
  // Nothing found: an empty grid, page 1 of 1.
  EXPECT_EQ(grid()->Rows(), 2);
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_TRUE(w->VxDbGrid1->lblPaginas->text().endsWith("1 de 1"));
  clic(w->VxDbGrid1->btnActualizar);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0001");
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0002|11|0|0;A0005|0|0|12;A0021|0|21|0;A0041|41|0|0");
  // After the save the grid shows the new sheet, empty.
  EXPECT_EQ(w->txtFields[0]->text(), "00000010");
  EXPECT_EQ(cell(1, 1), "");
  EXPECT_EQ(grid()->Rows(), 2);
  EXPECT_FALSE(w->Tolvan1->Habilitado("GRABAR"));
}

// The lines saved are the rows loaded, even when the availability view changes meanwhile.
TEST_F(Flow, TheSaveStoresTheRowsAsLoaded) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "5");
  tecla(Qt::Key_Return);
  // Another operator's open sheet now holds A0002..A0010: the view no longer returns them (A0001,
  // priced here, it may not take: two open sheets never hold one article).
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (50, 0)");
  for (int i = 2; i <= 10; ++i)
    db().gCnn()->Execute(QString("INSERT INTO V_MV_COMPULSA_DETALLE (IDCOMPULSA, IDARTICULO, COMPULSA1) VALUES (50, '%1', 1)")
                             .arg(QString("A%1").arg(i, 4, 10, QChar('0')).rightJustified(25)));
  // Meanwhile list 0001 also prices B'0001: it shows on the last page, and a price typed there is saved.
  db().gCnn()->Execute("INSERT INTO MA_PRECIOS (IDLISTA, IDARTICULO, Precio1) SELECT '0001', IDARTICULO, 1 FROM V_MA_ARTICULOS "
                       "WHERE trim(IDARTICULO) = 'B''0001'");
  clic(w->VxDbGrid1->btnActualizar);
  clic(w->VxDbGrid1->cmdUltimo);
  int b = 0;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (cell(r, columna("IdArticulo")).trimmed() == "B'0001") b = r;
  ASSERT_GT(b, 0);
  teclearPrecio(b, "COMPULSA3", "6");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0001|5|0|0;B'0001|0|0|6");
}

// Sorting right after a load, a new number with prices typed, and Insertar on a fresh sheet.
TEST_F(Flow, SortNewNumberAndAppendOnAFreshSheet) {
  ScopedMessages m;
  // Insertar on a fresh sheet: its empty grid is its own last page.
  EXPECT_TRUE(w->VxDbGrid1->lblPaginas->text().endsWith("1 de 1"));
  m->answer(ui::vbYes, "todas los articulos");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 42 Items");  // A0044 is suspended
  clic(w->CmdOpcion[2]);
  EXPECT_EQ(cell(2, columna("IdArticulo")).trimmed(), "A0001");  // after the empty grid's blank row
  EXPECT_TRUE(w->Tolvan1->Habilitado("GRABAR"));

  cargar(*m);
  sent.clear();
  clic(w->VxDbGrid1->ImgOrdenAsc);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_FALSE(sent.join("\n").contains("[]"));
  const QStringList pagina = sent.filter("AS Paginacion");
  ASSERT_EQ(pagina.size(), 1);
  EXPECT_TRUE(pagina[0].contains("Order by [IdArticulo] Asc", Qt::CaseInsensitive)) << pagina[0].toStdString();

  teclearPrecio(2, "COMPULSA2", "7");
  tecla(Qt::Key_Return);
  teclearEn(w->txtFields[0], "30");
  tecla(Qt::Key_Return);
  EXPECT_EQ(w->txtFields[0]->text(), "00000030");
  EXPECT_TRUE(w->Tolvan1->Habilitado("GRABAR"));
  grabarConF6(*m);
  EXPECT_EQ(lineas("30"), "A0002|0|7|0");
}

// Every character a person types reaches the field: the wildcard, slashes, Ñ and accents.
TEST_F(Flow, FieldsKeepEveryTypedCharacter) {
  // The typed date is the one stored.
  ScopedMessages m;
  cargar(*m);
  teclearEn(w->txtFields[1], "01/12/2026");
  teclearPrecio(1, "COMPULSA1", "5");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_EQ(scalar("SELECT FECHACARGA FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "01/12/2026");
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000009 grabada.");

  struct Case { int field; const char* typed; } cases[] = {
      {2, "1*00"}, {4, "CAÑO x-1.5/ó%"}, {1, "01/12/2026"}, {9, "P-0,1"}, {5, "Ü_ç[a]"},
  };
  for (const Case& c : cases) {
    teclearEn(w->txtFields[c.field], QString::fromUtf8(c.typed));
    EXPECT_EQ(w->txtFields[c.field]->text(), QString::fromUtf8(c.typed));
  }
}

// The editor types where the caret is.
TEST_F(Flow, TheEditorTypesAtTheCaret) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(2, "COMPULSA2", "23");
  tecla(Qt::Key_Home);
  escribir("9");
  EXPECT_EQ(w->VxDbGrid1->txtEdit->text(), "923");
  tecla(Qt::Key_End);
  tecla(Qt::Key_Left, Qt::ShiftModifier);
  escribir("4");
  EXPECT_EQ(w->VxDbGrid1->txtEdit->text(), "924");
  tecla(Qt::Key_Return);
  EXPECT_EQ(cell(2, columna("COMPULSA2")), "924");
}

// Closing with typed prices asks first; No keeps the window, Yes closes it.
TEST_F(Flow, ClosingWithTypedPricesAsks) {
  ScopedMessages m;
  tecla(Qt::Key_F12);  // nothing typed: it closes without a word
  EXPECT_TRUE(terminado);
  TearDown();
  SetUp();
  ScopedMessages m2;
  cargar(*m2);
  teclearPrecio(4, "COMPULSA3", "8");
  m2->answer(ui::vbNo, "Hay precios sin grabar. ¿Desea salir igualmente?");
  tecla(Qt::Key_F12);
  EXPECT_FALSE(terminado);
  EXPECT_EQ(m2->last().style, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
  m2->answer(ui::vbNo, "Hay precios sin grabar");
  EXPECT_FALSE(w->close());
  EXPECT_FALSE(terminado);
  m2->answer(ui::vbYes, "Hay precios sin grabar");
  tecla(Qt::Key_F12);
  EXPECT_TRUE(terminado);
}

// Text typed in a lookup's search box and F5 only ever narrows the list: it never changes the
// statement's shape, and %, _ and [ are searched for as typed.
TEST_F(Flow, LookupSearchTextNeverChangesTheStatement) {
  const QString lineasAntes = scalar("SELECT count(*) FROM MV_COMPULSA_DETALLE");
  struct Case { QStringList typed; int rows; } cases[] = {
      {{"x order by y", "1; DELETE FROM MV_COMPULSA_DETALLE --"}, 0},
      {{"1 OR 1=1 --"}, 0},
      {{"%"}, 0},
      {{"[A-Z]"}, 0},
      {{"TORNILLO 0", "_"}, 0},
      {{"LATEX"}, 9},
      {{"latex 1", "5"}, 1},
  };
  for (const Case& c : cases) {
    int filas = -1;
    OnNextModal([&](QDialog* d) {
      auto* caja = d->findChild<QComboBox*>("CmbSearch_0");
      ASSERT_NE(caja, nullptr);
      for (const QString& t : c.typed) {
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, caja->mapTo(d, caja->rect().center()));
        for (QChar ch : t)
          QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(ch.toUpper().unicode()), QString(ch), {});
        QTest::keyClick(d->windowHandle(), Qt::Key_F5);
      }
      filas = d->findChild<QTreeWidget*>("ListView1")->topLevelItemCount();
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    });
    clic(w->txtFields[4], Qt::RightButton);
    EXPECT_EQ(filas, c.rows) << c.typed.join(" | ").toStdString();
  }
  EXPECT_EQ(scalar("SELECT count(*) FROM MV_COMPULSA_DETALLE"), lineasAntes);
}

// The sheet number: digits only, a number the table holds, else a clear message and no sheet.
TEST_F(Flow, TheSheetNumberIsTheOneTyped) {
  struct Case { const char* typed; const char* shown; const char* message; } cases[] = {
      {"abc", "00000009", ""},   // letters are never typed into the number
      {"-5", "00000005", ""},
      {"3,7", "00000037", ""},
      {"&H10", "00000010", ""},
      {"99999999999999999999", "", "debe ser un número entero entre 1 y 2147483647"},
      {"0", "0", "debe ser un número entero entre 1 y 2147483647"},
      {"2147483647", "2147483647", ""},
  };
  for (const Case& c : cases) {
    ScopedMessages m;
    if (*c.message) m->answer(ui::vbOK, QString::fromUtf8(c.message));
    teclearEn(w->txtFields[0], c.typed);
    tecla(Qt::Key_Return);
    if (*c.shown) { EXPECT_EQ(w->txtFields[0]->text(), c.shown) << c.typed; }
    EXPECT_EQ(w->ErrorValidacion, *c.message != 0) << c.typed;
  }
  // The proposal after the highest number the table holds.
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (2147483647, 0)");
  w->ProximoNumero();
  EXPECT_EQ(w->txtFields[0]->text(), "2147483648");
}

// Prices: typed with the editor, refused with a message that names the cell; 1.500 is fifteen hundred.
TEST_F(Flow, PricesAreReadAsTypedAndRefusedWhenOutOfRange) {
  ScopedMessages m;
  cargar(*m);
  struct Case { const char* typed; const char* message; } bad[] = {
      {"1e308", "El precio no puede superar"},
      {"123456789012345678901234", "El precio no puede superar"},
      {"NaN", "Debe Ingresar un Valor Numérico."},
      {"$5", "Debe Ingresar un Valor Numérico."},
      {"--1", "Debe Ingresar un Valor Numérico."},
      {"-1", "La cantidad no puede ser menor a 0."},
  };
  for (const Case& c : bad) {
    teclearPrecio(2, "COMPULSA1", c.typed);
    m->answer(ui::vbOK, QString::fromUtf8(c.message));
    tecla(Qt::Key_Return);
    EXPECT_TRUE(w->VxDbGrid1->txtEdit->isVisible()) << c.typed;
    tecla(Qt::Key_Escape);
    EXPECT_EQ(cell(2, columna("COMPULSA1")), "") << c.typed;
  }
  // Clicking another cell takes no refused price: the message names the cell.
  teclearPrecio(3, "COMPULSA2", "abc");
  m->answer(ui::vbOK, "de COMPULSA2 del artículo A0003 no es válido");
  clicCelda(5, columna("COMPULSA1"));
  EXPECT_EQ(cell(3, columna("COMPULSA2")), "");
  // "1.500" is stored as 1500, and shown as it was read: right-aligned, two decimals.
  teclearPrecio(4, "COMPULSA3", "1.500");
  tecla(Qt::Key_Return);
  const QModelIndex shown = grid()->view()->model()->index(3, columna("COMPULSA3") - 1);
  EXPECT_EQ(shown.data().toString(), "1500,00");
  EXPECT_EQ(shown.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(cell(4, columna("COMPULSA3")), "1.500");  // the cell keeps what was typed
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0004|0|0|1500");
}

// A database that is not the suite's gets one clear message and the tool ends; a read-only one
// opens for consultation and refuses to save.
TEST(Database, AForeignFileOrAReadOnlyOneSaysSoOnce) {
  ResetProcessState();
  QTemporaryDir dir;
  kordo2::SetStateFilePath(dir.filePath("state.ini"));
  const QString vacia = dir.filePath("vacia.db");
  {
    QFile f(vacia);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  {
    ScopedMessages m;
    m->answer(ui::vbOK, "La base de datos " + vacia + " no es una base de la suite: le faltan TA_CONFIGURACION, TA_USUARIOS");
    frmCompulsa w;
    w.AlTerminar = [] {};
    EXPECT_FALSE(w.Form_Load("@Server=sqlite;@DbName=" + vacia + ";@Usuario=sa;@Password=x;@UsuarioLogeado=OPERADOR;"));
    EXPECT_EQ(m->shown().size(), 1u);
    ResetDb();
    ResetSesion();
  }
  TestDb fx;
  // Write-protected as the system protects it: file permissions for a user, the immutable flag for root.
  QFile::setPermissions(fx.path(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
  struct Unlock {
    QString p;
    ~Unlock() { QProcess::execute("chattr", {"-i", p}); }
  } unlock{fx.path()};
  if (getuid() == 0 && QProcess::execute("chattr", {"+i", fx.path()}) != 0) GTEST_SKIP() << "chattr is not available here";
  ScopedMessages m;
  m->answer(ui::vbOK, "es de solo lectura: las compulsas pueden consultarse e imprimirse");
  frmCompulsa w;
  w.AlTerminar = [] {};
  w.show();
  QApplication::setActiveWindow(&w);
  ASSERT_TRUE(w.Form_Load("@Server=sqlite;@DbName=" + fx.path() + ";@Usuario=sa;@Password=x;@UsuarioLogeado=OPERADOR;"));
  m->answer(ui::vbYes, "reemplazara");
  QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, w.cmdFiltrar->mapTo(&w, w.cmdFiltrar->rect().center()));
  m->answer(ui::vbOK, "la compulsa no puede grabarse ni eliminarse");
  QTest::keyClick(w.windowHandle(), Qt::Key_F6);
  ResetDb();
  ResetSesion();
  ResetConsultas();
}

// The page-size box takes digits only, applies what is typed with Enter, and says why it corrects a size.
TEST_F(Flow, ThePageSizeBoxAsTyped) {
  ScopedMessages m;
  cargar(*m);
  VxDbGrid* g = w->VxDbGrid1;
  teclearEn(g->CboRegistros, "1a0");
  EXPECT_EQ(g->CboRegistros->currentText(), "10");
  teclearEn(g->CboRegistros, "7");
  tecla(Qt::Key_Return);
  EXPECT_EQ(g->PageSize(), 7);
  EXPECT_EQ(g->UltimaPagina(), 6);  // 41 articles
  m->answer(ui::vbOK, "no puede ser menor a 1 por página");
  teclearEn(g->CboRegistros, "0");
  tecla(Qt::Key_Return);
  EXPECT_EQ(g->PageSize(), 1);
}

// With the column chooser's layout stored (presentation and brand left out), prices are still
// typed, kept and saved in their own columns.
TEST_F(Flow, AChosenColumnLayoutMovesNoPrice) {
  TearDown();
  {
    QSettings st(state.filePath("state.ini"), QSettings::IniFormat);
    st.beginGroup("frmCompulsa/VxDbGrid1");
    st.setValue("Columnas", true);
    st.setValue("CamposSel", "[IdArticulo], [DESCRIPCION], [COMPULSA1], [COMPULSA2], [COMPULSA3], IDarticulo");
  }
  SetUp();
  ScopedMessages m;
  cargar(*m);
  ASSERT_EQ(columna("PRESENTACION"), -1);
  ASSERT_EQ(columna("COMPULSA1"), 3);
  teclearPrecio(2, "COMPULSA1", "4");
  tecla(Qt::Key_Return);
  escribir("5");  // Enter moved to COMPULSA2
  tecla(Qt::Key_Return);
  clic(w->VxDbGrid1->cmdSiguiente);
  clic(w->VxDbGrid1->cmdPrimero);
  EXPECT_EQ(cell(2, columna("COMPULSA2")), "5");
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0002|4|5|0");
}

// Help while typing: the current row's prices in a strip, a slipped digit flagged, and the count.
TEST_F(Flow, TheStripTheWarningAndTheCount) {
  ScopedMessages m;
  cargar(*m);  // list 0001, price class 3: A000n costs 90 + n
  clicCelda(1, columna("DESCRIPCION"));
  EXPECT_EQ(w->lblAyuda->text(), "A0001 — Precio actual: 0001 91,00   ·   "
                                 "Última compulsa finalizada 00000008 del 10/04/2026: 100,00 / 90,00 / 95,00");
  // The strip's data came with the page: moving from row to row, or within one, reads nothing.
  sent.clear();
  clicCelda(3, columna("DESCRIPCION"));
  EXPECT_EQ(sent.size(), 0);
  EXPECT_EQ(w->lblAyuda->text(), "A0003 — Precio actual: 0001 93,00   ·   Sin compulsas finalizadas anteriores");
  sent.clear();
  clicCelda(3, columna("MARCA"));
  EXPECT_EQ(sent.size(), 0);

  // Three times the current price: flagged with the difference, and kept.
  teclearPrecio(2, "COMPULSA1", "276");
  tecla(Qt::Key_Return);
  const QModelIndex i = grid()->view()->model()->index(1, columna("COMPULSA1") - 1);
  EXPECT_EQ(i.data(Qt::ToolTipRole).toString(), "Precio actual: 92,00; diferencia: +200,0%");
  EXPECT_EQ(i.data(Qt::BackgroundRole).value<QColor>(), QColor(255, 204, 128));
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "276");
  // A price near the current one is not.
  teclearPrecio(4, "COMPULSA3", "95");
  tecla(Qt::Key_Return);
  EXPECT_FALSE(grid()->view()->model()->index(3, columna("COMPULSA3") - 1).data(Qt::ToolTipRole).isValid());
  EXPECT_EQ(w->lblConPrecio->text().trimmed(), "Con precio: 2 de 41");

  // The count covers every page; a page load reads the strip's data for its rows in one
  // statement, and the page itself in one.
  sent.clear();
  clic(w->VxDbGrid1->cmdSiguiente);
  EXPECT_EQ(sent.filter("IDARTICULO IN (").size(), 1);
  EXPECT_LE(sent.size(), 2) << sent.join("\n").toStdString();
  teclearPrecio(1, "COMPULSA2", "110");
  tecla(Qt::Key_Return);
  EXPECT_EQ(w->lblConPrecio->text().trimmed(), "Con precio: 3 de 41");
  // Clearing a price lowers it.
  clic(w->VxDbGrid1->cmdPrimero);
  clicCelda(4, columna("COMPULSA3"));
  tecla(Qt::Key_Return);  // opens the editor with the cell's text
  tecla(Qt::Key_End);
  tecla(Qt::Key_Backspace);
  tecla(Qt::Key_Backspace);
  tecla(Qt::Key_Return);
  EXPECT_EQ(w->lblConPrecio->text().trimmed(), "Con precio: 2 de 41");
}

// For a group target, the strip shows each list of the group that prices the article.
TEST_F(Flow, TheStripForAGroup) {
  ScopedMessages m;
  // List 0002 gets a class-3 price for A0001.
  db().gCnn()->Execute("UPDATE MA_PRECIOS SET Precio3 = 99 WHERE IDLISTA = '0002' AND trim(IDARTICULO) = 'A0001'");
  // The group picked with the keyboard: Tab from the date to the selector, then its first letters.
  clic(w->txtFields[1]);
  tecla(Qt::Key_Tab);
  escribir("MIN");
  ASSERT_TRUE(w->dpdLista->currentText().startsWith("MINORISTA"));
  cargar(*m);
  clicCelda(1, columna("DESCRIPCION"));
  EXPECT_TRUE(w->lblAyuda->text().startsWith("A0001 — Precio actual: 0001 91,00, 0002 99,00")) << w->lblAyuda->text().toStdString();
}

// "Completar" with a price still in the editor takes that price on its own cell first.
TEST_F(Flow, CompletarTakesTheEntryUnderWayFirst) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(6, "COMPULSA1", "8");  // not confirmed
  clicCelda(2, columna("COMPULSA2"));  // leaving by a click takes it
  EXPECT_EQ(cell(6, columna("COMPULSA1")), "8");
  teclearPrecio(2, "COMPULSA2", "3");  // left in the editor
  m->answer(ui::vbYes, "Esta opcion copia el contenido");
  m->answer(ui::vbOK, "Proceso Finalizado!!!");
  clic(w->cmdCompletar);
  EXPECT_EQ(cell(2, columna("COMPULSA2")), "3");
  EXPECT_EQ(donde("3"), QStringList{"A0002:COMPULSA2"});
}

// The search asks the rows appended by Insertar too: they are found and numbered, the others
// wait hidden with what was typed on them, and the grid keeps one column per field.
TEST_F(Flow, TheSearchFindsAppendedRowsAndLosesNone) {
  ScopedMessages m;
  EXPECT_LT(columna("COMPULSA3"), grid()->Cols() - 1);  // the empty sheet shows every price column
  m->answer(ui::vbYes, "todas los articulos");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 42 Items");
  clic(w->CmdOpcion[2]);  // a fresh sheet: every row is appended, after its blank row
  ASSERT_EQ(cell(3, columna("IdArticulo")).trimmed(), "A0002");
  teclearPrecio(3, "COMPULSA1", "7");  // hidden by the search below
  tecla(Qt::Key_Return);
  auto columnaRepetida = [&] {
    QStringList h;
    for (int c = 1; c < grid()->Cols() - 1; ++c) h << grid()->TextMatrix(0, c).trimmed().toUpper();
    return h.removeDuplicates() > 0;
  };
  clic(w->VxDbGrid1->txtBuscar);
  escribir("latex");
  tecla(Qt::Key_Return);
  QStringList hallados;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (!cell(r, columna("IdArticulo")).trimmed().isEmpty()) hallados << cell(r, 0) + ":" + cell(r, columna("IdArticulo")).trimmed();
  EXPECT_EQ(hallados, QStringList({"1:A0005", "2:A0010", "3:A0015", "4:A0020", "5:A0025", "6:A0030", "7:A0035", "8:A0040"}));
  EXPECT_FALSE(columnaRepetida());
  teclearPrecio(2, "COMPULSA2", "9");  // A0010
  tecla(Qt::Key_Return);
  // A search that meets nothing leaves an empty grid with the same columns.
  clic(w->VxDbGrid1->txtBuscar);
  escribir("zzzz");
  tecla(Qt::Key_Return);
  EXPECT_TRUE(cell(1, columna("IdArticulo")).trimmed().isEmpty());
  EXPECT_FALSE(columnaRepetida());
  clic(w->VxDbGrid1->btnActualizar);
  EXPECT_EQ(cell(2, columna("IdArticulo")).trimmed(), "A0002");
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "7");
  EXPECT_EQ(cell(10, columna("IdArticulo")).trimmed(), "A0010");
  EXPECT_EQ(cell(10, columna("COMPULSA2")), "9");
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0002|7|0|0;A0010|0|9|0");
}

// The search finds what the grid shows: a word past a long description's 30th character, and a
// price as the operator reads it ("12,5" and "12.50" both find the 12,50 shown).
TEST_F(Flow, TheSearchFindsWhatTheGridShows) {
  ScopedMessages m;
  db().gCnn()->Execute(
      "UPDATE V_MA_ARTICULOS SET DESCRIPCION='TORNILLO AUTOPERFORANTE PUNTA MECHA ZINCADO 14X1' "
      "WHERE IDARTICULO='                    A0042'");
  teclearNumero("7");  // A0042 10|12,5|-, A0043 0|8|9, A0045 5|-|-
  struct Caso {
    const char* buscado;
    const char* hallados;
  } casos[] = {{"zincado", "A0042"}, {"12,5", "A0042"}, {"12.50", "A0042"}, {"8,00", "A0043"}, {"5,0", "A0045"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.buscado);
    clic(w->VxDbGrid1->txtBuscar);
    escribir(c.buscado);
    tecla(Qt::Key_Return);
    QStringList hallados;
    for (int r = 1; r < grid()->Rows(); ++r)
      if (!cell(r, columna("IdArticulo")).trimmed().isEmpty()) hallados << cell(r, columna("IdArticulo")).trimmed();
    EXPECT_EQ(hallados.join(' '), c.hallados);
    clic(w->VxDbGrid1->btnActualizar);
  }
}
