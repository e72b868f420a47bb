// The sheet window: new sheets, stored sheets, the selector, the action bar's flags, unload.
#include "SheetFixture.h"
#include <QRegularExpression>

namespace {
// The bar's enabled actions, in its order.
QString flags(ui::Tolvan* t) {
  QStringList s;
  for (const frmCompulsa::Accion& a : frmCompulsa::Acciones())
    if (t->Habilitado(a.clave)) s << a.clave;
  return s.join(' ');
}
const char* const kNueva = "NUEVO CONSULTAR REPORTE CANCELAR REGLAS CERRAR";
const char* const kConLineas = "NUEVO GRABAR BORRAR CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR";
}  // namespace

// Every action's availability from where the sheet stands and what is on screen, with no window:
// the bar's order, and each row's predicate.
TEST(Acciones, AvailabilityFromTheStateAndItsCounts) {
  using compulsa::Estado;
  struct Caso {
    Estado estado;
    int lineas, cambios;
    bool deshacerPermitido;
    const char* disponibles;
  } casos[] = {
      {Estado::Nueva, 0, 0, true, "NUEVO CONSULTAR REPORTE CANCELAR REGLAS CERRAR"},  // empty, or its lines not counted yet
      {Estado::Nueva, 4, 0, false, "NUEVO CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR"},
      {Estado::Nueva, 0, 1, false, "NUEVO GRABAR BORRAR CONSULTAR REPORTE CANCELAR REGLAS CERRAR"},
      {Estado::Nueva, 4, 2, true, "NUEVO GRABAR BORRAR CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR"},
      {Estado::Guardada, 0, 0, false, "NUEVO GRABAR BORRAR CONSULTAR REPORTE CANCELAR REGLAS CERRAR"},
      {Estado::Guardada, 4, 1, true, "NUEVO GRABAR BORRAR CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR"},
      {Estado::Finalizada, 4, 0, false, "NUEVO CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR"},
      {Estado::Finalizada, 4, 1, true, "NUEVO GRABAR BORRAR CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS DESHACER TELEFONO CERRAR"},
      {Estado::Finalizada, 0, 0, true, "NUEVO CONSULTAR REPORTE CANCELAR REGLAS DESHACER CERRAR"},
      {Estado::Finalizada, 0, 0, false, "NUEVO CONSULTAR REPORTE CANCELAR REGLAS CERRAR"},
  };
  for (const Caso& c : casos) {
    const compulsa::Situacion s{c.estado, c.lineas, c.cambios, c.deshacerPermitido};
    EXPECT_EQ(frmCompulsa::Disponibles(s).join(' '), c.disponibles) << int(c.estado) << " " << c.lineas << " " << c.cambios;
  }
}

TEST_F(SheetFixture, OpensOnANewSheetWithTheNextNumberAndTheLists) {
  EXPECT_EQ(w->windowTitle(), "Carga de Compulsa");
  EXPECT_EQ(w->txtFields[0]->text(), "00000009");
  EXPECT_EQ(w->txtFields[1]->text(), basic::ShortDateText(QDate::currentDate()));
  EXPECT_TRUE(w->EsNueva);
  EXPECT_FALSE(w->Existente);
  EXPECT_FALSE(w->Finalizada());
  EXPECT_EQ(w->ClasePrecio, 3);
  ASSERT_EQ(w->dpdLista->count(), 6);
  EXPECT_EQ(w->dpdLista->itemData(0).toString(), "LISTA GENERAL" + QString(100, ' ') + "0001");
  EXPECT_EQ(w->dpdLista->itemData(3).toString(), "------ GRUPOS ------" + QString(100, ' ') + "*|*|");
  EXPECT_EQ(w->dpdLista->itemData(4).toString(), "MAYORISTA" + QString(100, ' ') + "||||");
  // What the operator reads: no markers.
  EXPECT_EQ(w->dpdLista->itemText(0), "LISTA GENERAL (0001)");
  EXPECT_EQ(w->dpdLista->itemText(3), "------ GRUPOS ------");
  EXPECT_EQ(w->dpdLista->itemText(4), "MAYORISTA");
  EXPECT_EQ(w->dpdLista->currentIndex(), 0);
  EXPECT_EQ(flags(w->Tolvan1), kNueva);
  EXPECT_FALSE(w->Tolvan1->Habilitado("GRABAR"));
  EXPECT_TRUE(w->Tolvan1->Habilitado("NUEVO"));

  // Without groups there is no separator.
  db().gCnn()->Execute("UPDATE V_MA_PRECIOSCAB SET GRUPO = NULL");
  w->CargarListas();
  EXPECT_EQ(w->dpdLista->count(), 3);
  // The highest number is held wide.
  db().gCnn()->Execute("INSERT INTO V_MV_COMPULSA (IDCOMPULSA, FINALIZADO) VALUES (40000, 0)");
  w->ProximoNumero();
  EXPECT_EQ(w->txtFields[0]->text(), "00040001");
}

TEST_F(SheetFixture, TypingANumberOpensTheStoredSheet) {
  teclearNumero("8");
  EXPECT_EQ(w->txtFields[0]->text(), "00000008");
  EXPECT_TRUE(w->Existente);
  EXPECT_TRUE(w->Finalizada());
  EXPECT_EQ(w->txtFields[1]->text(), "10/04/2026");
  EXPECT_TRUE(w->dpdLista->currentText().startsWith("MAYORISTA"));
  EXPECT_EQ(grid()->Rows(), 3);
  EXPECT_EQ(cell(1, 1).trimmed(), "A0001");
  EXPECT_EQ(cell(1, 5), "100");
  EXPECT_EQ(flags(w->Tolvan1), "NUEVO CONSULTAR REPORTE PLANILLA CANCELAR HISTORIAL REGLAS TELEFONO CERRAR");  // finished: no save, no delete; its lines can be exported
  EXPECT_EQ(QApplication::focusWidget(), w->txtFields[1]);

  teclearNumero("7");
  EXPECT_FALSE(w->Finalizada());
  EXPECT_EQ(w->objetivo().codigoLista, "0001");
  EXPECT_EQ(w->dpdLista->currentText(), "LISTA GENERAL (0001)");  // no markers in sight
  EXPECT_EQ(flags(w->Tolvan1), kConLineas);
  EXPECT_EQ(cell(1, 6), "12,5");
  EXPECT_TRUE(w->Tolvan1->Habilitado("GRABAR"));

  // A stored list that the selector does not offer leaves it on its last entry.
  db().gCnn()->Execute("UPDATE V_MV_COMPULSA SET IDLISTA = '0009' WHERE IDCOMPULSA = 7");
  teclearNumero("7");
  EXPECT_EQ(w->dpdLista->currentIndex(), w->dpdLista->count() - 1);
}

TEST_F(SheetFixture, NumberFieldValidation) {
  ScopedMessages m;
  m->answer(ui::vbOK, "Debe ingresar un Numero!!!");
  teclearEn(w->txtFields[frmCompulsa::kCampoNumero], "");
  tecla(Qt::Key_Delete);
  tecla(Qt::Key_Return);
  EXPECT_EQ(m->last().title, "Aviso al operador...");
  EXPECT_EQ(m->last().style, ui::vbCritical);
  EXPECT_EQ(QApplication::focusWidget(), w->txtFields[0]);
  EXPECT_TRUE(w->ErrorValidacion);
  // A number that does not exist starts a new sheet with it.
  teclearNumero("12");
  EXPECT_EQ(w->txtFields[0]->text(), "00000012");
  EXPECT_TRUE(w->EsNueva);
  EXPECT_FALSE(w->Existente);
  EXPECT_FALSE(w->txtFields[0]->text().contains('\r'));
}

TEST_F(SheetFixture, FocusColoursAndFieldKeys) {
  QLineEdit* f = w->txtFields[2];
  f->setText("abc");
  f->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(f->palette().color(QPalette::Base), QColor(0, 255, 255));
  EXPECT_EQ(f->selectedText(), "abc");
  EXPECT_EQ(w->ControlActivo, f);
  QTest::keyClick(f, Qt::Key_Return);  // filter fields are never rejected
  EXPECT_EQ(f->text(), "abc");
  EXPECT_NE(QApplication::focusWidget(), f);
  EXPECT_EQ(f->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(SheetFixture, CancelAndFlagsAfterLoadingAList) {
  ScopedMessages m;
  cargarLista(*m);
  EXPECT_EQ(flags(w->Tolvan1), kConLineas);
  m->answer(ui::vbNo, "abandonar la carga");
  boton("CANCELAR");
  EXPECT_EQ(flags(w->Tolvan1), kConLineas);  // No keeps everything
  m->answer(ui::vbYes, "abandonar la carga");
  boton("CANCELAR");
  EXPECT_EQ(m->last().style, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2);
  EXPECT_EQ(m->last().title, "Aviso al Operador");
  EXPECT_EQ(flags(w->Tolvan1), kNueva);
  EXPECT_EQ(cell(1, columna("IdArticulo")).trimmed(), "");  // abandoned: the new sheet is empty
  EXPECT_FALSE(w->Plegado->Plegados());
}

TEST_F(SheetFixture, ClosingWritesTheExitRecordAndEndsTheTool) {
  db().gCnn()->Execute("INSERT INTO CONTROL_ACCESO (ID, USUARIO) VALUES (0, 'OPERADOR')");
  auto cn = db().gCnn();  // the connection outlives the session's release
  w->close();
  EXPECT_TRUE(terminado);
  ado::Recordset rs;
  rs.Open("SELECT EGRESO FROM CONTROL_ACCESO WHERE ID = 0", cn);
  EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:00$)").match(RowsText(rs)).hasMatch()) << RowsText(rs).toStdString();
  // The grid's choices are kept for the next start.
  ui::PropertyBag bag(kordo2::StateFilePath(), "frmCompulsa/VxDbGrid1");
  EXPECT_EQ(bag.ReadProperty("PageSize").toInt(), 20);
  EXPECT_EQ(bag.ReadProperty("PrimaryKey").toString(), "IDarticulo");
}
