// Loading a list, appending articles by option, and the field lookups.
#include "SheetFixture.h"
#include "Lib_FrmCons3.h"
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Picks the row whose first column starts with `texto` in the list lookup that opens next.
void elegirEnConsulta(const QString& texto) {
  OnNextModal([texto](QDialog* d) {
    auto* l = d->findChild<QTreeWidget*>("ListView1");
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < l->topLevelItemCount(); ++i)
      for (int c = 0; c < l->columnCount(); ++c)
        if (l->topLevelItem(i)->text(c).startsWith(texto)) l->setCurrentItem(l->topLevelItem(i));
    QTest::mouseClick(d->findChild<QPushButton*>("CmdAceptar"), Qt::LeftButton);
  });
}
// "Todos los Articulos" on the last page with the progress window's cancel pressed at once,
// the cancel question answered `respuesta`.
void todosCancelando(frmCompulsa* w, ScriptedMessages& m, int respuesta, const QString& cierre) {
  if (w->Plegado->Plegados())
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->Plegado->Titulo()->mapTo(w, w->Plegado->Titulo()->rect().center()));
  QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->VxDbGrid1->cmdUltimo->mapTo(w, w->VxDbGrid1->cmdUltimo->rect().center()));
  m.answer(ui::vbYes, "todas los articulos");
  QTimer::singleShot(0, [] {
    if (QDialog* d = kordo2::progressWindow().Window()) QTest::mouseClick(d->findChild<QPushButton*>("cmdCancelar"), Qt::LeftButton);
  });
  m.answer(respuesta, "Desea Cancelar el Proceso?");
  m.answer(ui::vbOK, cierre);
  QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, w->CmdOpcion[2]->mapTo(w, w->CmdOpcion[2]->rect().center()));
}
void cancelarConsulta() {
  OnNextModal([](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("CmdCancelar"), Qt::LeftButton); });
}
}  // namespace

TEST_F(SheetFixture, LoadingAListReplacesTheGridWithItsArticles) {
  ScopedMessages m;
  elegirLista("*|*|");
  m->answer(ui::vbOK, "Debe seleccionar una lista o un grupo de listas!");
  clic(w->cmdFiltrar);
  EXPECT_EQ(m->last().style, ui::vbCritical);
  EXPECT_EQ(w->dpdLista->currentIndex(), 0);

  m->answer(ui::vbNo, "reemplazara");
  const QString antes = w->VxDbGrid1->Sql();
  clic(w->cmdFiltrar);
  EXPECT_EQ(w->VxDbGrid1->Sql(), antes);

  teclearEn(w->txtFields[frmCompulsa::kPrimerFiltro + 3], "1");  // Rubro desde
  teclearEn(w->txtFields[frmCompulsa::kPrimerFiltro + 2], "TORNILLO 0*");
  sent.clear();
  cargarLista(*m);
  EXPECT_EQ(w->VxDbGrid1->Sql(),
            "SELECT IdArticulo ,DESCRIPCION,PRESENTACION,MARCA,COMPULSA1,COMPULSA2,COMPULSA3  from VT_MV_COMPULSA_DISPONIBLES  where  "
            "idlista='0001' AND  DESCRIPCIONARTICULO LIKE 'TORNILLO 0%' AND  RUBRO >= '   1' ");
  EXPECT_EQ(w->VxDbGrid1->TotalRegistros(), 8);  // TORNILLO 01-09 without 05
  EXPECT_EQ(w->VxDbGrid1->PaginaActual(), 1);

  // A group.
  for (int i : {4, 5}) w->txtFields[i]->clear();
  elegirLista("MAYORISTA");
  cargarLista(*m);
  EXPECT_TRUE(w->VxDbGrid1->Sql().contains("VT_MV_COMPULSA_DISPONIBLE_GRUPOS  where  grupo ='MAYORISTA'"));
  EXPECT_EQ(w->VxDbGrid1->TotalRegistros(), 11);
}

// On an empty sheet the articles appended follow the blank row, and every row shows its number.
TEST_F(SheetFixture, AppendedToAnEmptySheetEveryRowIsNumbered) {
  ScopedMessages m;
  ASSERT_EQ(grid()->Rows(), 2);
  m->answer(ui::vbYes, "todas los articulos");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente");
  clic(w->CmdOpcion[2]);
  ASSERT_GT(grid()->Rows(), 4);
  for (int r = 1; r < grid()->Rows(); ++r) EXPECT_EQ(cell(r, 0), QString::number(r)) << r;
}

TEST_F(SheetFixture, OptionsAppendOnTheLastPageOnly) {
  ScopedMessages m;
  cargarLista(*m);  // list 0001: 41 articles, page 1 of 3
  m->answer(ui::vbOK, "deberá moverse al final");
  clic(w->CmdOpcion[2]);
  EXPECT_EQ(m->last().title, "Aviso al Usuario");

  clic(w->VxDbGrid1->cmdUltimo);
  m->answer(ui::vbNo, "todas los articulos");
  clic(w->CmdOpcion[2]);
  EXPECT_EQ(grid()->Rows(), 2);  // nothing happened

  // A cancelled lookup does nothing either.
  cancelarConsulta();
  clic(w->CmdOpcion[0]);
  EXPECT_EQ(grid()->Rows(), 2);

  // By category: every paint of list 0001 sits on an earlier page, A0045 in an open sheet.
  elegirEnConsulta("PINTURERIA");
  m->answer(ui::vbOK, "No se han agregado Items");
  clic(w->CmdOpcion[0]);
  EXPECT_EQ(m->last().style, ui::vbCritical);
  EXPECT_EQ(grid()->Rows(), 3);  // A0041 and one more blank row

  // List 0003 (A0005-A0015, one page): the paints it lacks are appended.
  elegirLista("0003");
  cargarLista(*m);
  elegirEnConsulta("PINTURERIA");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 5 Items");
  clic(w->CmdOpcion[0]);
  EXPECT_EQ(m->last().style, ui::vbInformation);
  EXPECT_EQ(grid()->Rows(), 18);  // 11 loaded, five appended and a blank row
  // Appended rows show as loaded ones: the code as stored, the brand, the row's number.
  EXPECT_EQ(cell(12, 1), cell(11, 1).left(20) + "A0020");
  EXPECT_EQ(cell(12, 2), "LATEX 20");
  EXPECT_EQ(cell(12, 3), "x 1 u.");
  EXPECT_EQ(cell(12, 4), "ALBA");
  EXPECT_EQ(cell(12, 0), "12");
  EXPECT_EQ(cell(17, 1), "");

  // By brand: the brand's condition names the articles' own column, the rows show the brand.
  elegirEnConsulta("STANLEY");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente");
  clic(w->CmdOpcion[1]);
  EXPECT_EQ(m->last().style, ui::vbInformation);
  ASSERT_GT(grid()->Rows(), 19);
  for (int r = 18; r < grid()->Rows() - 1; ++r) EXPECT_EQ(cell(r, 4), "STANLEY") << r;
  EXPECT_EQ(cell(grid()->Rows() - 2, 0), QString::number(grid()->Rows() - 2));

  // A supplier without articles.
  elegirEnConsulta("P002");
  db().gCnn()->Execute("UPDATE V_MA_ARTICULOS SET cuentaProveedor = 'P001'");
  m->answer(ui::vbOK, "No existen Items, con los criterios seleccionados");
  clic(w->CmdOpcion[6]);
}

TEST_F(SheetFixture, AllArticlesSkipsDuplicatesAndOpenSheets) {
  ScopedMessages m;
  cargarLista(*m);
  clic(w->VxDbGrid1->cmdUltimo);
  grid()->setTextMatrix(1, 1, " a0041 ");  // letter case and blanks do not hide a duplicate
  m->answer(ui::vbYes, "todas los articulos");
  // 46 articles less the 41 of the list (A0041 typed in another case), A0042, A0043, A0045 in the
  // open sheet 7 and A0044, suspended.
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 1 Items");
  clic(w->CmdOpcion[2]);
  EXPECT_FALSE(kordo2::progressWindow().IsOpen());
  int b = 0;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (cell(r, 1).trimmed() == "B'0001") b = r;
  EXPECT_GT(b, 0);
  EXPECT_EQ(cell(b, 2), "PINZA D'ANGELO");
}

TEST_F(SheetFixture, CancellingTheAppendAsksAndStops) {
  ScopedMessages m;
  cargarLista(*m);
  todosCancelando(w, *m, ui::vbNo, "Se agregaron satisfactoriamente 1 Items");  // No: it goes on
  EXPECT_EQ(m->shown()[2].title, "Atención!");
  cargarLista(*m);
  todosCancelando(w, *m, ui::vbYes, "No se han agregado Items");  // Yes: it stops at once
}

TEST_F(SheetFixture, AnotherSheetBringsItsArticlesNotItsPrices) {
  ScopedMessages m;
  elegirLista("0003");
  cargarLista(*m);
  elegirEnConsulta("8");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 2 Items");  // A0001 and A0002 of sheet 8
  clic(w->CmdOpcion[3]);
  EXPECT_EQ(cell(12, 1).trimmed(), "A0001");
  EXPECT_EQ(cell(12, 2), "TORNILLO 01");
  EXPECT_EQ(cell(12, 5), "");  // its prices stay behind
}

TEST_F(SheetFixture, FieldLookupsWriteTheChosenCode) {
  ScopedMessages m;
  QLineEdit* rubro = w->txtFields[5];
  rubro->setFocus();
  elegirEnConsulta("ELECTRICIDAD");
  QTest::mouseClick(rubro, Qt::RightButton);
  EXPECT_EQ(rubro->text(), "10");
  EXPECT_NE(QApplication::focusWidget(), rubro);  // the lookup ends the entry as Enter does

  QLineEdit* prov = w->txtFields[9];
  elegirEnConsulta("MAYORISTA");
  QTest::mouseClick(prov, Qt::RightButton);
  EXPECT_EQ(prov->text(), "P002");

  // The load date keeps its text.
  const QString fecha = w->txtFields[1]->text();
  clic(w->txtFields[1], Qt::RightButton);
  EXPECT_EQ(w->txtFields[1]->text(), fecha);

  // The number field has no lookup: it is emptied, then validated.
  m->answer(ui::vbOK, "Debe ingresar un Numero!!!");
  clic(w->txtFields[0], Qt::RightButton);
  EXPECT_TRUE(w->txtFields[0]->text().isEmpty());
}

// What the sheet's actions read: a load, a page, a search and a refresh read a count and a page,
// never the whole statement; the count of lines with a price comes with the server's count; a save
// of a listed sheet reads nothing whole; a stored sheet is read whole once, by its finish preview.
TEST_F(SheetFixture, EachActionReadsOnlyWhatItShows) {
  ScopedMessages m;
  QString hoja;  // the grid's statement when the action began
  auto enteras = [&] {
    int n = 0;
    for (const QString& s : sent) n += !hoja.isEmpty() && s.startsWith(hoja) && !s.contains("1=0") ? 1 : 0;
    return n;
  };
  auto conteos = [&] { return int(sent.filter("SELECT COUNT(*) AS Total").size()); };
  auto precio = [&](int fila, const char* col, const char* texto) {
    teclearPrecio(fila, col, texto);
    tecla(Qt::Key_Return);
  };
  struct Caso {
    const char* accion;
    std::function<void()> hacer;
    int conteos, enteras;
    const char* conPrecio;
  };
  const std::vector<Caso> casos = {
      {"Cargar Lista", [&] { cargar(*m); }, 1, 0, "Con precio: 0 de 41"},
      {"un precio en la página 1", [&] { precio(1, "COMPULSA1", "5"); }, 0, 0, "Con precio: 1 de 41"},
      {"la página 3", [&] { clic(w->VxDbGrid1->cmdUltimo); }, 0, 0, "Con precio: 1 de 41"},
      {"un precio en la página 3", [&] { precio(1, "COMPULSA2", "7"); }, 0, 0, "Con precio: 2 de 41"},
      {"la página 1, y borrar su precio",
       [&] {
         clic(w->VxDbGrid1->cmdPrimero);
         precio(1, "COMPULSA1", "0");
       },
       0, 0, "Con precio: 1 de 41"},
      {"otra vez 5", [&] { precio(1, "COMPULSA1", "5"); }, 0, 0, "Con precio: 2 de 41"},
      {"buscar",
       [&] {
         clic(w->VxDbGrid1->txtBuscar);
         escribir("A0041");
         tecla(Qt::Key_Return);
       },
       1, 0, "Con precio: 2 de 41"},
      {"actualizar", [&] { clic(w->VxDbGrid1->btnActualizar); }, 1, 0, "Con precio: 2 de 41"},
      {"grabar (y la hoja vacía)", [&] { grabarConF6(*m); }, 1, 0, ""},
      {"abrir la guardada", [&] { teclearNumero("9"); }, 1, 0, "Con precio: 2 de 2"},
      {"finalizarla",
       [&] {
         marcar(w->ChkFinalizar, true);
         finalizarEnVistaPrevia();
         m->answer(ui::vbYes, "¿Está seguro que desea Grabar la Compulsa: ");
         m->answer(ui::vbNo, "Desea Imprimir el Testigo ?");
         boton("GRABAR");
       },
       1, 1, ""},
  };
  for (const Caso& c : casos) {
    sent.clear();
    hoja = w->VxDbGrid1->Sql().trimmed();
    c.hacer();
    EXPECT_EQ(conteos(), c.conteos) << c.accion;
    EXPECT_EQ(enteras(), c.enteras) << c.accion;
    if (*c.conPrecio) { EXPECT_EQ(w->lblConPrecio->text().trimmed(), c.conPrecio) << c.accion; }
  }
  EXPECT_EQ(lineas(), "A0001|5|0|0;A0041|0|7|0");
  EXPECT_EQ(scalar("SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA = 9"), "1");
}
