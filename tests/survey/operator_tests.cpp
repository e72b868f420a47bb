// The operator's path: nothing typed is lost, moved or half-typed, and no sheet is finished by
// accident or without its draft prices.
#include "SheetFixture.h"
#include <variant>
#include <QKeyEvent>
#include <sqlite3.h>

namespace {
// Another process holding the database file locked, readers included.
class Cerrojo {
public:
  explicit Cerrojo(const QString& path) {
    sqlite3_open(path.toUtf8().constData(), &db_);
    sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
  }
  ~Cerrojo() { soltar(); }
  void soltar() {
    if (!db_) return;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
  }

private:
  sqlite3* db_ = nullptr;
};
}  // namespace

class Operator : public SheetFixture {
protected:
  // Prices typed on page 1 of the loaded list, each ended with Enter.
  void precios(ScriptedMessages& m, std::initializer_list<std::pair<int, const char*>> filaPrecio) {
    cargar(m);
    for (const auto& [fila, precio] : filaPrecio) {
      teclearPrecio(fila, "COMPULSA1", precio);
      tecla(Qt::Key_Return);
    }
  }
};

// A finish that meets a locked file sends nothing, whatever the answer, and keeps the sheet on
// screen; once the database is free it finishes with every draft. A list's finish writes what
// its preview computed and reads nothing more: its batch meets the lock. A group's stops at its
// first read (the lists of the group that price each article), before any batch is sent.
TEST_F(Operator, AFinishThatCannotReadItsDraftsSendsNothing) {
  struct Caso {
    const char* objetivo;
    int respuesta;
    const char* borradores;
  } casos[] = {{"0001", ui::vbCancel, "A0001|0001|10;A0002|0001|20"},
               {"MINORISTA", ui::vbAbort, "A0001|0001|10;A0001|0002|10;A0002|0001|20;A0002|0002|20"}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.objetivo);
    db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR", nullptr, -1);
    ScopedMessages m;
    elegirLista(c.objetivo);
    precios(*m, {{1, "10"}, {2, "20"}});
    marcar(w->ChkFinalizar, true);
    const QString hoja = w->txtFields[0]->text();
    {
      // Another process locks the file once the preview was read and accepted.
      std::unique_ptr<Cerrojo> otro;
      finalizarEnVistaPrevia([&] { otro = std::make_unique<Cerrojo>(fx.path()); });
      m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
      if (c.respuesta == ui::vbCancel) {
        m->answer(ui::vbCancel, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.\r\nLa base de datos está ocupada");
      } else {
        m->answer(c.respuesta, "La base de datos está ocupada");
        m->answer(ui::vbOK, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.");
      }
      tecla(Qt::Key_F6);
    }
    EXPECT_EQ(m->pending(), 0u);
    if (c.respuesta == ui::vbCancel) { EXPECT_EQ(m->last().style, ui::vbRetryCancel | ui::vbExclamation); }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
    EXPECT_EQ(w->txtFields[0]->text(), hoja);
    EXPECT_EQ(cell(2, columna("COMPULSA1")), "20");
    EXPECT_EQ(w->lblEstado->text(), "Compulsa " + hoja + " no grabada.");
    finalizarEnVistaPrevia();
    grabarConF6(*m);
    EXPECT_EQ(scalar("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "1");
    EXPECT_EQ(scalar("SELECT trim(IDARTICULO), IDLISTA, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1, 2"), c.borradores);
    marcar(w->ChkFinalizar, false);
  }
}

// A save that meets a file another process holds locked: one message per try, offering to retry;
// nothing written, the sheet kept; saved again once the file is free, it is saved.
TEST_F(Operator, ASaveAgainstALockedFileSaysSoOnceAndWritesNothing) {
  ScopedMessages m;
  precios(*m, {{1, "10"}, {2, "20"}});
  const QString hoja = w->txtFields[0]->text();
  auto otro = std::make_unique<Cerrojo>(fx.path());
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbRetry, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.\r\nLa base de datos está ocupada");
  m->answer(ui::vbCancel, "No se pudo grabar la compulsa " + hoja + "; no se guardó ningún cambio.\r\nLa base de datos está ocupada");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->pending(), 0u);
  EXPECT_EQ(m->last().style, ui::vbRetryCancel | ui::vbExclamation);
  EXPECT_EQ(w->lblEstado->text(), "Compulsa " + hoja + " no grabada.");
  otro.reset();
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "20");
  grabarConF6(*m);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA_DETALLE WHERE IDCOMPULSA = " + hoja), "2");
}

// The save's question counts the lines with a price and those left out; finishing says what it
// writes, and Enter answers No.
TEST_F(Operator, TheFinishingQuestionCountsTheLinesAndDefaultsToNo) {
  ScopedMessages m;
  precios(*m, {{1, "10"}, {2, "20"}, {3, "0"}});
  marcar(w->ChkFinalizar, true);
  finalizarEnVistaPrevia();
  m->answer(ui::vbNo, "¿Está seguro que desea Grabar la Compulsa: ");
  tecla(Qt::Key_F6);
  EXPECT_TRUE(m->last().text.contains("Se escribirán precios de borrador para 2 líneas en la lista 0001.")) << m->last().text.toStdString();
  EXPECT_TRUE(m->last().text.contains("Se grabarán 2 líneas con precio; 39 artículos sin precio no se guardan.")) << m->last().text.toStdString();
  EXPECT_EQ(m->last().style, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "0");
  // Not finishing: the question as it was, Yes the default.
  marcar(w->ChkFinalizar, false);
  m->answer(ui::vbNo, "¿Está seguro que desea Grabar la Compulsa: ");
  tecla(Qt::Key_F6);
  EXPECT_EQ(m->last().style, ui::vbQuestion | ui::vbYesNo);
}

// A price typed on a column that is not a price goes whole to the row's first price.
TEST_F(Operator, APriceTypedOnAnotherColumnGoesWholeToTheFirstPrice) {
  struct Caso {
    const char* columna;
    const char* tecleado;
    const char* guardado;
  } casos[] = {{"MARCA", "1500", "1500"}, {"DESCRIPCION", "7,5", "7,5"}, {"IdArticulo", "3", "3"}};
  ScopedMessages m;
  cargar(*m);
  int fila = 1;
  for (const Caso& c : casos) {
    if (fila == 3) ++fila;  // A0003 left without a price
    clicCelda(fila, columna(c.columna));
    escribir(c.tecleado);
    tecla(Qt::Key_Return);
    EXPECT_EQ(cell(fila, columna("COMPULSA1")), c.guardado) << c.columna;
    ++fila;
  }
  // A letter still only moves on.
  clicCelda(fila, columna("MARCA"));
  escribir("x");
  EXPECT_FALSE(w->VxDbGrid1->txtEdit->isVisible());
  EXPECT_EQ(grid()->Col(), columna("MARCA") + 1);
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0001|1500|0|0;A0002|7,5|0|0;A0004|3|0|0");
}

// F3 (the lookup) in the grid takes the price being typed; there is no lookup for a price.
TEST_F(Operator, F3InTheGridKeepsThePrice) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(2, "COMPULSA2", "123");
  tecla(Qt::Key_F3);
  EXPECT_EQ(cell(2, columna("COMPULSA2")), "123");
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0002|0|123|0");
}

// Opening a stored sheet over typed prices asks first; No keeps the prices and the number.
TEST_F(Operator, OpeningAnotherSheetAsksBeforeDroppingTypedPrices) {
  ScopedMessages m;
  precios(*m, {{1, "10"}});
  teclearPrecio(2, "COMPULSA1", "11");  // still in the editor
  m->answer(ui::vbNo, "Hay precios sin grabar. ¿Desea abrir la compulsa 00000007 igualmente?");
  teclearNumero("7");
  EXPECT_EQ(w->txtFields[0]->text(), "00000009");
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "10");
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0001|10|0|0;A0002|11|0|0");
  // Nothing typed: no question.
  teclearNumero("7");
  EXPECT_EQ(w->txtFields[0]->text(), "00000007");
}

// "Proxima Fila" with five rows a page: seven prices typed down land on the first seven articles,
// across the page break, and all are saved.
TEST_F(Operator, ProximaFilaCrossesThePageAndAddsNoRow) {
  ScopedMessages m;
  cargar(*m);
  teclearEn(w->VxDbGrid1->CboRegistros, "5");
  tecla(Qt::Key_Return);
  clic(w->chkRetorno);
  ASSERT_TRUE(w->chkRetorno->isChecked());
  clicCelda(1, columna("COMPULSA2"));
  for (int i = 1; i <= 7; ++i) {
    escribir(QString::number(i * 11));
    tecla(Qt::Key_Return);
  }
  EXPECT_EQ(w->VxDbGrid1->PaginaActual(), 2);
  EXPECT_EQ(grid()->Rows(), 6);
  EXPECT_TRUE(w->lblConPrecio->text().contains("Con precio: 7 de 41")) << w->lblConPrecio->text().toStdString();
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0001|0|11|0;A0002|0|22|0;A0003|0|33|0;A0004|0|44|0;A0005|0|55|0;A0006|0|66|0;A0007|0|77|0");
}

// Completar from an empty cell asks before clearing typed prices; the counter follows.
TEST_F(Operator, CompletarFromAnEmptyCellAsksBeforeClearing) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(10, "COMPULSA1", "777");
  tecla(Qt::Key_Return);
  clicCelda(7, columna("COMPULSA1"));
  for (int i = 0; i < 3; ++i) tecla(Qt::Key_Down, Qt::ShiftModifier);
  m->answer(ui::vbYes, "Esta opcion copia el contenido");
  m->answer(ui::vbNo, "La primera celda seleccionada está vacía: se borrarán 1 precio escrito.");
  clic(w->cmdCompletar);
  EXPECT_EQ(cell(10, columna("COMPULSA1")), "777");
  EXPECT_EQ(m->last().style & ui::vbDefaultButton2, ui::vbDefaultButton2);
  m->answer(ui::vbYes, "Esta opcion copia el contenido");
  m->answer(ui::vbYes, "se borrarán 1 precio escrito");
  m->answer(ui::vbOK, "Proceso Finalizado!!!");
  clic(w->cmdCompletar);
  EXPECT_EQ(cell(10, columna("COMPULSA1")), "");
  EXPECT_TRUE(w->lblConPrecio->text().contains("Con precio: 0 de 41"));
}

// Keys typed faster than the window answers (a fast typist, a barcode wedge) wait in the queue
// and land, whole and in order, on the cells they were typed for.
TEST_F(Operator, KeysTypedAheadLandInOrderOnTheirCells) {
  ScopedMessages m;
  cargar(*m);
  clic(w->chkRetorno);
  clicCelda(19, columna("COMPULSA1"));
  QWindow* win = w->windowHandle();
  auto poner = [&](Qt::Key k, const QString& t) {
    QCoreApplication::postEvent(win, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, t));
    QCoreApplication::postEvent(win, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, t));
  };
  // All keys queued before any is handled.
  for (const char* p : {"11", "22", "33", "44"}) {
    for (const char ch : QString(p).toLatin1()) poner(Qt::Key(ch), QString(QChar(ch)));
    poner(Qt::Key_Return, "\r");
  }
  QCoreApplication::processEvents();
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0019|11|0|0;A0020|22|0|0;A0021|33|0|0;A0022|44|0|0");
}

// A date that is no day is refused in its field and at the save; dd/mm/yy is taken as dd/mm/yyyy.
TEST_F(Operator, TheLoadDateIsChecked) {
  ScopedMessages m;
  precios(*m, {{1, "10"}});
  QLineEdit* fecha = w->txtFields[frmCompulsa::kCampoFecha];
  m->answer(ui::vbOK, "La fecha de carga \"31/02/2026\" no es válida.");
  teclearEn(fecha, "31/02/2026");
  tecla(Qt::Key_Return);
  EXPECT_TRUE(fecha->hasFocus());
  // Left by the mouse with the bad date: the save refuses it and writes nothing.
  teclearEn(fecha, "abc");
  m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
  m->answer(ui::vbOK, "La fecha de carga \"abc\" no es válida.");
  boton("GRABAR");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "0");
  teclearEn(fecha, "5/3/26");
  tecla(Qt::Key_Return);
  EXPECT_EQ(fecha->text(), "05/03/2026");
  grabarConF6(*m);
  EXPECT_EQ(scalar("SELECT FECHACARGA FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "05/03/2026");
}

// What the grid shows: a stored empty price is blank and never flagged; the key column stays
// hidden after a search that finds nothing.
TEST_F(Operator, BlankPricesShowBlankAndTheKeyColumnStaysHidden) {
  ScopedMessages m;
  teclearNumero("7");  // lines A0042 10|12,5|empty, A0043 0|8|9, A0045 5|empty|empty
  ui::FlexGrid* g = grid();
  const int c1 = columna("COMPULSA1"), c3 = columna("COMPULSA3");
  QTableView* v = g->view();
  auto mostrado = [&](int r, int c) { return v->model()->index(r - 1, c - 1).data(Qt::DisplayRole).toString(); };
  auto color = [&](int r, int c) { return v->model()->index(r - 1, c - 1).data(Qt::BackgroundRole); };
  EXPECT_EQ(mostrado(1, c1), "10,00");
  EXPECT_EQ(mostrado(1, c3), "");
  EXPECT_EQ(mostrado(2, c1), "");
  EXPECT_FALSE(color(2, c1).isValid());
  EXPECT_FALSE(color(1, c3).isValid());
  const int clave = g->Cols() - 1;
  EXPECT_EQ(g->ColWidth(clave), 0);
  clic(w->VxDbGrid1->txtBuscar);
  escribir("zzzz");
  tecla(Qt::Key_Return);
  EXPECT_EQ(g->ColWidth(g->Cols() - 1), 0);
  EXPECT_TRUE(v->isColumnHidden(g->Cols() - 2) || v->columnWidth(g->Cols() - 2) == 0);
}

// The number field focused at start-up: a click on it, then a number, replaces the proposal.
TEST_F(Operator, AClickOnTheFocusedNumberFieldSelectsIt) {
  QLineEdit* n = w->txtFields[frmCompulsa::kCampoNumero];
  QCoreApplication::processEvents();
  ASSERT_TRUE(n->hasFocus());  // where the window puts it at start-up
  clic(n);
  escribir("7");
  tecla(Qt::Key_Return);
  EXPECT_EQ(n->text(), "00000007");
  // Entered by the mouse the field is selected too; a second click places the caret as usual.
  clic(n);
  QCoreApplication::processEvents();
  EXPECT_TRUE(n->hasSelectedText());
  clic(n);
  EXPECT_FALSE(n->hasSelectedText());
}

// Ctrl+Tab, and Tab past the last cell, leave the grid with the price taken; from there the
// keyboard reaches Proxima Fila and Completar.
TEST_F(Operator, TheKeyboardLeavesTheGrid) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(2, "COMPULSA1", "5");
  tecla(Qt::Key_Tab, Qt::ControlModifier);
  QWidget* foco = QApplication::focusWidget();
  ASSERT_TRUE(foco);
  EXPECT_FALSE(grid()->isAncestorOf(foco));
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "5");
  // Tab on from there reaches Proxima Fila and Completar.
  QStringList vistos;
  for (int i = 0; i < 12 && !vistos.contains("cmdCompletar"); ++i) {
    tecla(Qt::Key_Tab);
    vistos << QApplication::focusWidget()->objectName();
  }
  EXPECT_TRUE(vistos.contains("chkRetorno")) << vistos.join(",").toStdString();
  EXPECT_TRUE(vistos.contains("cmdCompletar")) << vistos.join(",").toStdString();
  // Plain Tab inside the grid still moves between cells.
  clicCelda(1, columna("COMPULSA1"));
  tecla(Qt::Key_Tab);
  EXPECT_TRUE(grid()->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(grid()->Col(), columna("COMPULSA2"));
  // Shift+Tab before the first cell leaves backwards.
  clicCelda(1, 1);
  tecla(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_FALSE(grid()->isAncestorOf(QApplication::focusWidget()));
}

// The filter frame folds after a load, unfolds on Nuevo, and stays as the user left it.
TEST_F(Operator, TheFiltersFoldAndTheWindowFitsALaptop) {
  ScopedMessages m;
  EXPECT_FALSE(w->Plegado->Plegados());
  const int alto = w->VxDbGrid1->height();
  cargar(*m);
  EXPECT_TRUE(w->Plegado->Plegados());
  EXPECT_FALSE(w->Frame1->isVisible());
  EXPECT_GT(w->VxDbGrid1->height(), alto);
  clic(w->Plegado->Titulo());
  EXPECT_TRUE(w->Frame1->isVisible());
  tecla(Qt::Key_F, Qt::AltModifier);  // a button's mnemonic clicks it a moment later
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->Plegado->Plegados(); }, 1000));
  // A new window of the same user starts folded; Nuevo unfolds.
  {
    FiltrosPlegables otro(new QWidget, "frmCompulsa/FiltrosPlegados");
    EXPECT_TRUE(otro.Plegados());
  }
  tecla(Qt::Key_F2);
  EXPECT_FALSE(w->Plegado->Plegados());
  // 1366×768 less a panel and the title bar: the window's least height fits, folded or not.
  EXPECT_LE(w->minimumSizeHint().height(), 768 - 40 - 30);
  EXPECT_LE(w->minimumSizeHint().width(), 1366);
}

// A description filter holding " as " is the operator's text, not the statement's alias.
TEST_F(Operator, AFilterWithAsLoadsAndPages) {
  ScopedMessages m;
  teclearEn(w->txtFields[frmCompulsa::kPrimerFiltro + 2], "LATEX as MARCA*");
  m->answer(ui::vbYes, "reemplazara la grilla");
  m->answer(ui::vbOK, "Ningún artículo de la lista cumple los filtros indicados.");
  clic(w->cmdFiltrar);
  EXPECT_EQ(cell(1, 1).trimmed(), "");
  EXPECT_FALSE(w->Tolvan1->Habilitado("GRABAR"));
  EXPECT_FALSE(w->Plegado->Plegados());  // the filters stay in sight, to be changed
  teclearEn(w->txtFields[frmCompulsa::kPrimerFiltro + 2], "LATEX*");
  cargar(*m);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0005");
  clic(w->VxDbGrid1->ImgOrdenDesc);  // the page statement sorts by a column with the filter in place
  EXPECT_FALSE(cell(1, 1).trimmed().isEmpty());
}

// Another process holds the file while a stored sheet is opened: one message, with Reintentar;
// given up, the sheet is neither opened nor started as new; once free, Reintentar opens it.
TEST_F(Operator, OpeningAStoredSheetOnALockedFileAsksOnce) {
  ScopedMessages m;
  const QString propuesto = w->txtFields[0]->text();
  {
    Cerrojo otro(fx.path());
    m->answer(ui::vbCancel, "No se pudo leer la compulsa 00000007: la base de datos está ocupada por otro usuario.");
    teclearNumero("7");
    EXPECT_EQ(m->last().style, ui::vbRetryCancel | ui::vbExclamation);
    EXPECT_EQ(w->txtFields[0]->text(), propuesto);
    EXPECT_FALSE(w->Existente);
  }
  teclearNumero("7");
  EXPECT_TRUE(w->Existente);
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "10");
}

// Keys that move after a price: the next digits land under it, never in another column.
TEST_F(Operator, KeysAfterAPriceKeepItsColumn) {
  struct Caso {
    const char* nombre;
    std::vector<std::variant<Qt::Key, const char*>> teclas;  // from row 2, COMPULSA2
    const char* esperado;  // rows 1..3: COMPULSA1/COMPULSA2
  } casos[] = {
      {"Down", {"7", Qt::Key_Down, "8", Qt::Key_Return}, "/;/7;/8"},
      {"Up", {"7", Qt::Key_Up, "6", Qt::Key_Return}, "/6;/7;/"},
      {"Enter with Proxima Fila", {"7", Qt::Key_Return, "8", Qt::Key_Return}, "/;/7;/8"},
  };
  ScopedMessages m;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    cargar(*m);
    marcar(w->chkRetorno, std::string(c.nombre) == "Enter with Proxima Fila");
    clicCelda(2, columna("COMPULSA2"));
    for (const auto& t : c.teclas) {
      if (std::holds_alternative<Qt::Key>(t)) tecla(std::get<Qt::Key>(t));
      else escribir(std::get<const char*>(t));
    }
    QStringList filas;
    for (int r = 1; r <= 3; ++r) filas << cell(r, columna("COMPULSA1")) + "/" + cell(r, columna("COMPULSA2"));
    EXPECT_EQ(filas.join(';'), c.esperado);
  }
}

// F2 keeps the lines and says so; Borrar and Cancelar leave an empty sheet; the finishing tick
// never carries over to another sheet.
TEST_F(Operator, NewKeepsTheLinesDeleteAndCancelEmptyTheSheet) {
  ScopedMessages m;
  teclearNumero("7");
  marcar(w->ChkFinalizar, true);
  tecla(Qt::Key_F2);
  EXPECT_EQ(w->lblEstado->text(), "Nueva Compulsa con las 3 líneas de la 00000007.");
  EXPECT_EQ(cell(1, columna("IdArticulo")).trimmed(), "A0042");
  EXPECT_FALSE(w->ChkFinalizar->isChecked());
  teclearNumero("7");
  EXPECT_FALSE(w->ChkFinalizar->isChecked());
  m->answer(ui::vbYes, "Esta seguro que desea eliminar la Compulsa?");
  tecla(Qt::Key_F7);
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000007 eliminada.");
  EXPECT_EQ(cell(1, columna("IdArticulo")).trimmed(), "");
  EXPECT_FALSE(w->Plegado->Plegados());
  // An Insertar after the delete appends to an empty sheet, not to the deleted lines.
  EXPECT_EQ(lineas("7"), "");
}

// A row without an article takes no price; a price the column cannot hold is refused; one fifty
// times the current price asks.
TEST_F(Operator, PricesThatCannotBeKept) {
  ScopedMessages m;
  cargar(*m);
  clic(w->VxDbGrid1->cmdUltimo);
  clicCelda(1, columna("DESCRIPCION"));
  tecla(Qt::Key_Insert);  // a row with no article, as Insert adds on the last page
  const int vacia = grid()->Rows() - 1;
  m->answer(ui::vbOK, "no tiene artículo: no se le puede escribir un precio.");
  teclearPrecio(vacia, "COMPULSA1", "5");
  EXPECT_EQ(cell(vacia, columna("COMPULSA1")), "");
  EXPECT_FALSE(w->VxDbGrid1->txtEdit->isVisible());

  clic(w->VxDbGrid1->cmdPrimero);
  m->answer(ui::vbOK, "El precio no puede superar 999999999,99.");
  teclearPrecio(1, "COMPULSA1", "99999999999");
  tecla(Qt::Key_Return);
  tecla(Qt::Key_Escape);
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "");
  m->answer(ui::vbNo, "del precio actual.\r\n¿Es correcto?");
  teclearPrecio(2, "COMPULSA1", "99999");
  tecla(Qt::Key_Return);
  EXPECT_EQ(cell(2, columna("COMPULSA1")), "");
  m->answer(ui::vbYes, "del precio actual.\r\n¿Es correcto?");
  teclearPrecio(3, "COMPULSA1", "99999");
  tecla(Qt::Key_Return);
  EXPECT_EQ(cell(3, columna("COMPULSA1")), "99999");
}
