// Editing the prices with the in-cell editor, as an operator types.
#include "SheetFixture.h"
#include <QItemSelectionModel>

namespace {
QLineEdit* editor(frmCompulsa* w) { return w->VxDbGrid1->txtEdit; }
}  // namespace

class Editing : public SheetFixture {
protected:
  void SetUp() override {
    SheetFixture::SetUp();
    ScopedMessages m;
    cargarLista(*m);  // list 0001: 41 articles on 3 pages
    view()->setFocus();
  }
  QWidget* view() { return grid()->view(); }
  // The editor's text selected with the keys and deleted.
  void borrarEditor() {
    tecla(Qt::Key_End);
    tecla(Qt::Key_Home, Qt::ShiftModifier);
    tecla(Qt::Key_Delete);
  }
  // The cell clicked, as the mouse does.
  void ir(int r, int c) { clicCelda(r, c); }
  // The editor opened on the current cell by a double click, with the cell's text.
  void abrirEditor() {
    const QRect rc = grid()->view()->visualRect(grid()->view()->model()->index(grid()->Row() - 1, grid()->Col() - 1));
    QTest::mouseDClick(w->windowHandle(), Qt::LeftButton, {}, grid()->view()->viewport()->mapTo(w, rc.center()));
  }
};

TEST_F(Editing, TypingOrDoubleClickOpensTheEditorOnPriceCells) {
  ir(2, 5);
  escribir("15");
  tecla(Qt::Key_Return);
  ir(2, 5);
  tecla(Qt::Key_7);
  ASSERT_TRUE(editor(w)->isVisible());
  EXPECT_EQ(editor(w)->text(), "7");
  EXPECT_EQ(editor(w)->geometry(), grid()->CellRectPixels());
  tecla(Qt::Key_Escape);  // discards the entry
  EXPECT_FALSE(editor(w)->isVisible());
  EXPECT_EQ(cell(2, 5), "15");
  // A double click starts with the cell's text and the caret at its end.
  abrirEditor();
  EXPECT_EQ(editor(w)->text(), "15");
  EXPECT_EQ(editor(w)->cursorPosition(), 2);
  escribir(",5");
  tecla(Qt::Key_Return);
  EXPECT_EQ(cell(2, 5), "15,5");
  EXPECT_EQ(grid()->Col(), 6);  // Enter moves right
  // On a column that is not a price the key only moves on.
  ir(3, 2);
  tecla(Qt::Key_A);
  EXPECT_FALSE(editor(w)->isVisible());
  EXPECT_EQ(grid()->Col(), 3);
}

// Enter never makes a row without an article: past a page's last row it goes on to the next
// page, and on the sheet's last row it stays.
TEST_F(Editing, EnterOnTheLastPriceGoesToTheNextRowOrPageAndAddsNoRow) {
  ScopedMessages m;
  ir(4, 7);
  tecla(Qt::Key_9);
  tecla(Qt::Key_Return);
  EXPECT_EQ(cell(4, 7), "9");
  EXPECT_EQ(grid()->Row(), 5);
  EXPECT_EQ(grid()->Col(), 5);
  // The last row of an earlier page: the next page's first row.
  ir(20, 7);
  tecla(Qt::Key_1);
  tecla(Qt::Key_Return);
  EXPECT_EQ(w->VxDbGrid1->PaginaActual(), 2);
  EXPECT_EQ(grid()->Row(), 1);
  EXPECT_EQ(grid()->Col(), 5);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0021");
  // The last row of the last page: the cursor stays, the entry taken, no row added, and the
  // operator is told on the status line, so that the next price is not typed over this one.
  const QString ultimaFila = "Es la última fila de la compulsa: el cursor no baja más.";
  clic(w->VxDbGrid1->cmdUltimo);
  const QString ultimo = cell(1, 1).trimmed();
  ir(1, 7);
  tecla(Qt::Key_2);
  tecla(Qt::Key_Return);
  EXPECT_EQ(grid()->Rows(), 2);
  EXPECT_EQ(grid()->Row(), 1);
  EXPECT_FALSE(editor(w)->isVisible());
  EXPECT_EQ(cell(1, 7), "2");
  EXPECT_EQ(w->lblEstado->text(), ultimaFila);
  // The next entry takes the word away.
  ir(1, 5);
  tecla(Qt::Key_4);
  EXPECT_EQ(w->lblEstado->text(), "");
  tecla(Qt::Key_Escape);
  // "Proxima Fila" on the last row of the last page: the same.
  w->chkRetorno->setChecked(true);
  ir(1, 6);
  tecla(Qt::Key_3);
  tecla(Qt::Key_Return);
  EXPECT_EQ(grid()->Rows(), 2);
  EXPECT_EQ(grid()->Row(), 1);
  EXPECT_EQ(grid()->Col(), 6);
  EXPECT_EQ(cell(1, 6), "3");
  EXPECT_EQ(w->lblEstado->text(), ultimaFila);
  // No message box took the next key: F6 saves at once.
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0004|0|0|9;A0020|0|0|1;" + ultimo + "|0|3|2");
}

// Delete clears the price under the cursor, without a word; Backspace and Enter open the editor
// with the cell's text. A key's code is never typed as text.
TEST_F(Editing, DeleteClearsThePriceBackspaceAndEnterEditIt) {
  ScopedMessages m;
  ir(2, 5);
  escribir("15");
  tecla(Qt::Key_Return);
  ir(3, 5);
  escribir("7");
  tecla(Qt::Key_Return);
  ir(2, 5);
  tecla(Qt::Key_Delete);
  EXPECT_FALSE(editor(w)->isVisible());
  EXPECT_EQ(cell(2, 5), "");
  EXPECT_EQ(cell(3, 5), "7");
  // On a column that is no price, Delete clears nothing.
  ir(2, 1);
  const QString codigo = cell(2, 1);
  tecla(Qt::Key_Delete);
  EXPECT_EQ(cell(2, 1), codigo);
  for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Return}) {
    ir(3, 5);
    tecla(k);
    ASSERT_TRUE(editor(w)->isVisible()) << k;
    EXPECT_EQ(editor(w)->text(), "7") << k;
    tecla(Qt::Key_Escape);
  }
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0003|7|0|0");
}

TEST_F(Editing, PriceValidationKeepsTheEditorOpen) {
  ScopedMessages m;
  struct Case { const char* text; const char* message; } bad[] = {
      {"-1", "La cantidad no puede ser menor a 0."}, {"abc", "Debe Ingresar un Valor Numérico."}};
  for (auto& c : bad) {
    ir(5, 5);
    abrirEditor();
    borrarEditor();
    escribir(c.text);
    m->answer(ui::vbOK, c.message);
    tecla(Qt::Key_Return);
    EXPECT_TRUE(editor(w)->isVisible()) << c.text;
    EXPECT_EQ(editor(w)->text(), c.text);
    tecla(Qt::Key_Escape);
  }
  for (const char* ok : {"", "0", "12,5"}) {
    ir(5, 5);
    abrirEditor();
    borrarEditor();
    escribir(ok);
    tecla(Qt::Key_Return);
    EXPECT_FALSE(editor(w)->isVisible()) << ok;
    EXPECT_EQ(cell(5, 5), ok);
  }
}

TEST_F(Editing, UpDownInsertAndAFinishedSheet) {
  ScopedMessages m;
  ir(3, 6);
  abrirEditor();
  escribir("4");
  tecla(Qt::Key_Down);
  EXPECT_EQ(cell(3, 6), "4");
  EXPECT_EQ(grid()->Row(), 4);
  EXPECT_EQ(grid()->Col(), 6);  // the column stays: the next digits go under the price just typed
  ir(1, 6);
  abrirEditor();
  tecla(Qt::Key_Up);
  EXPECT_EQ(grid()->Row(), 1);  // never into the header
  // Insert: on column 1 nothing; on an earlier page the message; on the last page a numbered row.
  ir(2, 1);
  tecla(Qt::Key_Insert);
  EXPECT_EQ(grid()->Rows(), 21);
  ir(2, 3);
  m->answer(ui::vbOK, "deberá moverse al final");
  tecla(Qt::Key_Insert);
  clic(w->VxDbGrid1->cmdUltimo);
  ir(1, 3);
  tecla(Qt::Key_Insert);
  EXPECT_EQ(grid()->Rows(), 3);
  EXPECT_EQ(cell(2, 0), "42");
  // A finished sheet opens no editor; opening it gives up the typed price, when the operator says so.
  m->answer(ui::vbYes, "Hay precios sin grabar. ¿Desea abrir la compulsa 00000008 igualmente?");
  teclearNumero("8");
  view()->setFocus();
  ir(1, 5);
  tecla(Qt::Key_5);
  EXPECT_FALSE(editor(w)->isVisible());
  EXPECT_EQ(cell(1, 5), "100");
}

TEST_F(Editing, CompletarCopiesTheFirstCellDownTheSelection) {
  ScopedMessages m;
  ir(2, 6);
  escribir("7,25");
  tecla(Qt::Key_Return);
  ir(2, 6);
  // Shift+Down four times selects five rows.
  for (int i = 0; i < 4; ++i) tecla(Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(grid()->Row(), 6);
  m->answer(ui::vbYes, "Esta opcion copia el contenido");
  m->answer(ui::vbOK, "Proceso Finalizado!!!");
  clic(w->cmdCompletar);
  for (int r = 2; r <= 6; ++r) EXPECT_EQ(cell(r, 6), "7,25") << r;
  EXPECT_EQ(cell(7, 6), "");
  EXPECT_EQ(grid()->Row(), 2);
  EXPECT_EQ(m->shown()[0].title, "Atención!");
  // Answered No: nothing.
  m->answer(ui::vbNo, "Esta opcion copia el contenido");
  clic(w->cmdCompletar);
}
