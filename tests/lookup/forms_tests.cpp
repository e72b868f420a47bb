// The lookup forms over the fixture database, driven as a person would.
#include "DB_Dll.h"
#include "Kordo2.h"
#include "Lib_ClsCons3.h"
#include "Lib_FrmCons3Tree.h"
#include "MascaraConsulta.h"
#include "Modal.h"
#include "ProcessState.h"
#include "ScriptedMessages.h"
#include "Sesion.h"
#include "TestDb.h"
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QTreeWidgetItemIterator>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// Each test gets a fresh fixture database from TestDb, with its connection set as the global one
// and query masks turned on and written to a file beside the fixture. TearDown deletes that file
// and resets the lookup, database and session globals, so no test sees another's state.
class Lookups : public ::testing::Test {
protected:
  void SetUp() override {
    ResetProcessState();
    db().gCnn() = fx.open();
    db().gConnString = fx.connectionString();
    ajustesConsultas().gUsarMascarasConsultas = true;
    ajustesConsultas().gRutaMascaraConsultas = fx.path() + ".vdx";
    // The masks are created after the mask path is set just above, since they are written to that
    // path.
    CrearMascarasConsultas();
  }
  void TearDown() override {
    QFile::remove(ajustesConsultas().gRutaMascaraConsultas);
    ResetConsultas();
    ResetDb();
    ResetSesion();
  }
  TestDb fx;
};

// Find the result list and the i-th search box by the object names the lookup forms give them.
QTreeWidget* list(QDialog* d) { return d->findChild<QTreeWidget*>("ListView1"); }
QComboBox* box(QDialog* d, int i) { return d->findChild<QComboBox*>(QString("CmbSearch_%1").arg(i)); }
}  // namespace

TEST_F(Lookups, SupplierByTableNameWithInitialFilterAndAccept) {
  auto& c = consultas();
  c.CampoDevuelto = "Codigo";
  Nombres none;
  QString campo;
  // AntesDeMostrar runs before the form is shown and registers a handler for the next modal dialog
  // through OnNextModal; the test acts as the operator inside that handler because ConsultaSearch
  // blocks until the dialog closes.
  c.AntesDeMostrar = [](QDialog* d) {
    OnNextModal([](QDialog* d) {
      EXPECT_EQ(d->windowTitle(), "Consulta...");
      QTreeWidget* l = list(d);
      // Three suppliers exist in the fixture, and the mask's Dada_De_Baja = 0 condition drops the
      // one given up.
      ASSERT_EQ(l->topLevelItemCount(), 2);  // the one given up is left out
      EXPECT_EQ(l->currentItem()->text(0), "MAYORISTA O'HIGGINS");  // the initial filter "may"
      // Return in the first search box accepts the current row.
      QTest::keyClick(box(d, 0)->lineEdit(), Qt::Key_Return);
    });
    Q_UNUSED(d);
  };
  // Passing only a table name makes ConsultaSearch build the statement from the VT_PROVEEDORES
  // mask, and "may" is the text the list is positioned on at opening.
  c.ConsultaSearch("VT_PROVEEDORES", none, "may", campo, "", "", false);
  EXPECT_EQ(c.UltimaSentencia,
            "SELECT TOP 1000 RAZON_SOCIAL,CODIGO FROM VT_PROVEEDORES WHERE Dada_De_Baja = 0 ORDER BY RAZON_SOCIAL,CODIGO");
  // The search field comes back as the mask's first column.
  EXPECT_EQ(campo, "RAZON_SOCIAL");
  EXPECT_EQ(c.ValorDevuelto.toString(), "P002");
  // The lookup clears CampoDevuelto, so each call has to set it again.
  EXPECT_TRUE(c.CampoDevuelto.isEmpty());
}

TEST_F(Lookups, F5NarrowsNewSearchRestoresAndCancelReturnsEmpty) {
  auto& c = consultas();
  c.CampoDevuelto = "IDRUBRO";
  Nombres none;
  QString campo;
  c.AntesDeMostrar = [](QDialog*) {
    OnNextModal([](QDialog* d) {
      auto* f = qobject_cast<Lib_FrmCons3*>(d);
      EXPECT_EQ(list(d)->topLevelItemCount(), 3);
      QTest::keyClicks(box(d, 0)->lineEdit(), "in");
      // F5 adds a like condition on the box's column to the statement, here as a new where placed
      // before ORDER BY, runs it again and empties the box.
      QTest::keyClick(box(d, 0)->lineEdit(), Qt::Key_F5);
      EXPECT_EQ(f->Sql, "SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS  where DESCRIPCION like '%in%' ORDER BY DESCRIPCION");
      EXPECT_EQ(list(d)->topLevelItemCount(), 1);  // PINTURERIA
      EXPECT_TRUE(box(d, 0)->currentText().isEmpty());
      QTest::keyClicks(box(d, 0)->lineEdit(), "D'A");  // a quote narrows instead of breaking the statement
      QTest::keyClick(box(d, 0)->lineEdit(), Qt::Key_F5);
      EXPECT_EQ(list(d)->topLevelItemCount(), 0);
      // Nueva Busqueda brings back the original statement and all three rows.
      QTest::mouseClick(f->CmdNueva, Qt::LeftButton);
      EXPECT_EQ(list(d)->topLevelItemCount(), 3);
      // Cancel leaves ValorDevuelto empty and Valores null, as the checks after the call show.
      QTest::mouseClick(f->CmdCancelar, Qt::LeftButton);
    });
  };
  c.ConsultaSearch("SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS ORDER BY DESCRIPCION", none, "", campo, "", "", false);
  EXPECT_EQ(c.ValorDevuelto.toString(), "");
  EXPECT_EQ(c.Valores, nullptr);
}

TEST_F(Lookups, EscCancelsLikeTheButton) {
  auto& c = consultas();
  c.CampoDevuelto = "IDRUBRO";
  // ValorDevuelto is given a value first, so the check below shows that cancelling clears it
  // instead of leaving the old value.
  c.ValorDevuelto = basic::Variant("antes");
  Nombres none;
  QString campo;
  // Escape in a search box closes the form as the Cancel button does.
  c.AntesDeMostrar = [](QDialog*) { OnNextModal([](QDialog* d) { QTest::keyClick(box(d, 0)->lineEdit(), Qt::Key_Escape); }); };
  c.ConsultaSearch("SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS ORDER BY DESCRIPCION", none, "", campo, "", "", false);
  EXPECT_EQ(c.ValorDevuelto.toString(), "");
  EXPECT_EQ(c.Valores, nullptr);
}

TEST_F(Lookups, ReturnedColumnsAndCheckBoxes) {
  auto& c = consultas();
  QString campo;
  auto pickSecond = [](QDialog*) {
    OnNextModal([](QDialog* d) {
      QTreeWidget* l = list(d);
      l->setFocus();
      l->setCurrentItem(l->topLevelItem(1));
      // Return in the list accepts the current row; in CODIGO order, row 1 is P002.
      QTest::keyClick(l, Qt::Key_Return);
    });
  };
  // The names list asks for the chosen row's CODIGO and RAZON_SOCIAL values, which come back in
  // Valores in the same order.
  auto cmps = std::make_shared<QStringList>(QStringList{"CODIGO", "RAZON_SOCIAL"});
  c.CampoDevuelto = "CODIGO";
  c.AntesDeMostrar = pickSecond;
  c.ConsultaSearch("SELECT CODIGO, RAZON_SOCIAL FROM VT_PROVEEDORES ORDER BY CODIGO", cmps, "", campo, "", "", false);
  ASSERT_NE(c.Valores, nullptr);
  ASSERT_EQ(c.Valores->size(), 2);
  EXPECT_EQ((*c.Valores)[0].toString(), "P002");
  EXPECT_EQ((*c.Valores)[1].toString(), "MAYORISTA O'HIGGINS");
  EXPECT_EQ(c.ValorDevuelto.toString(), "P002");
  // ConsultaSearch takes the caller's pointer by reference and resets it to null, so each call
  // needs a new list.
  EXPECT_EQ(cmps, nullptr);  // the caller's collection is gone after the lookup

  // A new list is needed because the first was released, and CampoDevuelto is now empty because
  // the previous call cleared it.
  auto cmps2 = std::make_shared<QStringList>(QStringList{"CODIGO", "RAZON_SOCIAL"});
  c.AntesDeMostrar = pickSecond;
  c.ConsultaSearch("SELECT CODIGO, RAZON_SOCIAL FROM VT_PROVEEDORES ORDER BY CODIGO", cmps2, "", campo, "", "", false);
  EXPECT_EQ(c.ValorDevuelto.toString(), "MAYORISTA O'HIGGINS");  // no CampoDevuelto: the last name's value

  // With check boxes, accepting puts the first column of each ticked row into Valores, in list
  // order, and clears Checks afterwards; rows 0 and 2 give P001 and P003.
  c.Checks = true;
  c.AntesDeMostrar = [](QDialog*) {
    OnNextModal([](QDialog* d) {
      QTreeWidget* l = list(d);
      l->setFocus();
      l->setCurrentItem(l->topLevelItem(0));
      // Space toggles the check box of the current row.
      QTest::keyClick(l, Qt::Key_Space);
      l->setCurrentItem(l->topLevelItem(2));
      QTest::keyClick(l, Qt::Key_Space);
      QTest::mouseClick(d->findChild<QPushButton*>("CmdAceptar"), Qt::LeftButton);
    });
  };
  Nombres none;
  c.ValorDevuelto = basic::Variant("antes");
  c.ConsultaSearch("SELECT CODIGO, RAZON_SOCIAL FROM VT_PROVEEDORES ORDER BY CODIGO", none, "", campo, "", "", false);
  ASSERT_EQ(c.Valores->size(), 2);
  EXPECT_EQ((*c.Valores)[1].toString(), "P003");
  EXPECT_TRUE(c.ValorDevuelto.isEmpty());  // check boxes set no single value
  EXPECT_FALSE(c.Checks);
}

TEST_F(Lookups, QuantityKeysAndTypingInTheList) {
  Lib_FrmCons3 f;
  // A column named **Cantidad** marks the quantity column, and UsaCantidades turns on the Insert
  // and Delete keys for it.
  f.Sql = "SELECT DESCRIPCION, '2.0' AS [**Cantidad**] FROM V_TA_RUBROS ORDER BY DESCRIPCION";
  f.UsaCantidades = true;
  f.CheckBoxes = true;
  f.show();
  QTreeWidget* l = f.ListView1;
  l->setFocus();
  l->setCurrentItem(l->topLevelItem(0));
  // Insert adds one to the quantity, taking 2.0 to 3.0, and ticks the row.
  QTest::keyClick(l, Qt::Key_Insert);
  EXPECT_EQ(l->topLevelItem(0)->text(1), "3.0");
  EXPECT_EQ(l->topLevelItem(0)->checkState(0), Qt::Checked);
  l->topLevelItem(0)->setText(1, "1.0");
  // Delete on a quantity of 1.0 brings it to zero, shown as "0.00", and unticks the row.
  QTest::keyClick(l, Qt::Key_Delete);
  EXPECT_EQ(l->topLevelItem(0)->text(1), "0.00");
  EXPECT_EQ(l->topLevelItem(0)->checkState(0), Qt::Unchecked);
  // A letter typed in the list goes into the first search box, and the current row moves to the
  // first row that matches.
  QTest::keyClick(l, Qt::Key_P);
  EXPECT_EQ(f.CmbSearch[0]->currentText(), "P");
  EXPECT_EQ(l->currentItem()->text(0), "PINTURERIA");
  // The form was shown without ConsultaSearch, so the test closes it with Cancelar.
  f.Cancelar();
}

TEST_F(Lookups, PriceClassNamesAndStockColours) {
  Lib_FrmCons3 f;
  f.Sql = "SELECT TOP 5 IDARTICULO, DESCRIPCION, PRECIO1, PRECIO3, PUNTOPEDIDO, Stock FROM V_MA_ARTICULOS ORDER BY IDARTICULO";
  f.show();
  // Price columns are headed with class names instead of column names: PRECIO1 as Contado and
  // PRECIO3 as Compulsa.
  EXPECT_EQ(f.ListView1->headerItem()->text(2), "Contado");
  EXPECT_EQ(f.ListView1->headerItem()->text(3), "Compulsa");
  // A0001: no reorder point and stock 1 -> level 1 (255 = red); A0003: point 10, stock 3 -> level 3.
  EXPECT_EQ(f.ListView1->topLevelItem(0)->foreground(0).color(), QColor(255, 0, 0));
  EXPECT_EQ(f.ListView1->topLevelItem(2)->foreground(0).color(), QColor(0, 0, 255));
  // The row in the red level is also drawn bold.
  EXPECT_TRUE(f.ListView1->topLevelItem(0)->font(0).bold());
  f.Cancelar();
}

TEST_F(Lookups, FamilyTreeNestsSearchesNarrowsAndAccepts) {
  auto& c = consultas();
  c.CampoDevuelto = "IDFAMILIA";
  Nombres none;
  QString campo;
  c.AntesDeMostrar = [](QDialog*) {
    OnNextModal([](QDialog* d) {
      // The tree form opens here because the last argument of ConsultaSearch is true.
      auto* t = qobject_cast<Lib_FrmCons3Tree*>(d);
      ASSERT_NE(t, nullptr);
      QTreeWidgetItem* root = t->TreeV->topLevelItem(0);
      EXPECT_EQ(root->text(0), "Consulta...");
      // Codes nest by length under a root titled like the window: two-digit families under the
      // root, four-digit ones beneath them. Each node's text is "code - description", and its
      // Qt::UserRole data holds the code with an "A" in front.
      ASSERT_EQ(root->childCount(), 2);
      EXPECT_EQ(root->child(0)->text(0), "01 - FERRETERIA");
      EXPECT_EQ(root->child(0)->child(0)->text(0), "0101 - Herramientas");
      EXPECT_EQ(root->child(0)->child(0)->child(1)->data(0, Qt::UserRole).toString(), "A010102");
      // The first branch is already open when the form is shown.
      EXPECT_TRUE(root->child(0)->child(0)->isExpanded());
      // Typing in the box moves the current node to a description containing the text, without
      // narrowing the tree.
      QTest::keyClicks(t->CmbSearch->lineEdit(), "llav");
      EXPECT_EQ(t->TreeV->currentItem()->text(0), "010102 - Llaves");
      // The box is emptied so that the earlier "llav" is not part of the next search text.
      t->CmbSearch->setEditText("");
      QTest::keyClicks(t->CmbSearch->lineEdit(), "lat");
      QTest::keyClick(t->CmbSearch->lineEdit(), Qt::Key_F5);
      // With no where and no ORDER BY, the tree's narrowing adds a where clause on Descripcion at
      // the end of the statement.
      EXPECT_EQ(t->Sql, "SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS where Descripcion like '%lat%' ");
      // Only family 0201 matches "lat", so the root keeps a single child, and accepting it returns
      // 0201.
      ASSERT_EQ(t->TreeV->topLevelItem(0)->childCount(), 1);
      t->TreeV->setCurrentItem(t->TreeV->topLevelItem(0)->child(0));
      QTest::mouseClick(t->CmdAceptar, Qt::LeftButton);
    });
  };
  c.ConsultaSearch("SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS", none, "", campo, "", "", true);
  EXPECT_EQ(c.ValorDevuelto.toString(), "0201");
}

TEST_F(Lookups, SingleColumnDefinitionAsksForConfiguration) {
  ScopedMessages m;
  QFile f(ajustesConsultas().gRutaMascaraConsultas);
  // Adds a V_TA_RUBROS mask with a single column to the end of the mask file created in SetUp.
  ASSERT_TRUE(f.open(QIODevice::Append));
  MascaraConsulta r;
  r.Titulo = "RUBROS";
  r.Tabla = "V_TA_RUBROS";
  r.ListaCampos = "|DESCRIPCION|";
  f.write(r.Codificar());
  f.close();
  // A one-column mask cannot be searched, so the lookup shows this prompt instead of the form, and
  // the queued OK answers it.
  m->answer(ui::vbOK, "Debe configurar la consulta para esta tabla");
  Nombres none;
  QString campo;
  consultas().ConsultaSearch("V_TA_RUBROS", none, "", campo, "", "", false);
  EXPECT_EQ(m->last().style, 64);
  EXPECT_EQ(m->last().title, "Aviso al operador");
}

namespace {
// Events that take a real key's or click's route: to the dialog's window.
void clicEn(QDialog* d, QWidget* w) {
  // The click goes to the window at the widget's centre, in dialog coordinates, so Qt's own hit
  // testing and focus handling pick the widget.
  QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, w->mapTo(d, w->rect().center()));
}
void teclear(QDialog* d, const QString& t) {
  // Each character is sent with its upper-case code as the key and the character itself as the
  // text, so lower-case letters still type in lower case.
  for (QChar c : t) QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(c.toUpper().unicode()), QString(c), {});
}
// Collects column c of every top-level row in display order.
QStringList columna(QTreeWidget* l, int c) {
  QStringList out;
  for (int i = 0; i < l->topLevelItemCount(); ++i) out << l->topLevelItem(i)->text(c);
  return out;
}
}  // namespace

// The list lookup as the keyboard and mouse reach it: F5 and Down from a search box, letters
// typed in the list going to the box last used, header clicks sorting both ways ignoring case.
TEST_F(Lookups, ListKeysAndHeaderSortAtTheWindow) {
  // A lower-case description shows that sorting ignores case: "abrasivos" is first in ascending
  // order and last in descending order.
  db().gCnn()->Execute("INSERT INTO V_TA_RUBROS (IDRUBRO, DESCRIPCION) VALUES ('  11', 'abrasivos')");
  auto& c = consultas();
  c.CampoDevuelto = "IDRUBRO";
  Nombres none;
  QString campo;
  c.AntesDeMostrar = [](QDialog*) {
    OnNextModal([](QDialog* d) {
      QApplication::setActiveWindow(d);
      QTreeWidget* l = list(d);
      // Header clicks: ascending ignoring case, then descending.
      QHeaderView* h = l->header();
      // The click point is 10 pixels into section 0 at half the header's height, mapped into
      // dialog coordinates for the window click.
      const QPoint s0 = h->mapTo(d, QPoint(h->sectionViewportPosition(0) + 10, h->height() / 2));
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, s0);
      EXPECT_EQ(columna(l, 0), (QStringList{"abrasivos", "ELECTRICIDAD", "HERRAMIENTAS", "PINTURERIA"}));
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, s0);
      EXPECT_EQ(columna(l, 0), (QStringList{"PINTURERIA", "HERRAMIENTAS", "ELECTRICIDAD", "abrasivos"}));
      // F5 from box 0 narrows; Down goes into the list.
      clicEn(d, box(d, 0));
      teclear(d, "ri");
      QTest::keyClick(d->windowHandle(), Qt::Key_F5);
      // The header sort is not applied again once the statement is narrowed and run.
      EXPECT_EQ(columna(l, 0), (QStringList{"ELECTRICIDAD", "PINTURERIA"}));  // in the statement's order
      QTest::keyClick(d->windowHandle(), Qt::Key_Down);
      EXPECT_EQ(QApplication::focusWidget(), l);
      // F5 and Nueva Busqueda, again and again, keep the form's size.
      const QSize tam = d->size();
      for (int i = 0; i < 4; ++i) {
        clicEn(d, box(d, 0));
        QTest::keyClick(d->windowHandle(), Qt::Key_F5);
        // Nueva Busqueda is clicked 5 pixels in from its corner, through the window.
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, qobject_cast<Lib_FrmCons3*>(d)->CmdNueva->mapTo(d, QPoint(5, 5)));
      }
      EXPECT_EQ(d->size(), tam);
      // Box 1 used, then letters typed in the list go to box 1.
      clicEn(d, box(d, 1));
      // Down moves focus into the list, and the letters typed next go to box 1, the box last used.
      QTest::keyClick(d->windowHandle(), Qt::Key_Down);
      teclear(d, "1");
      EXPECT_EQ(box(d, 1)->currentText(), "1");
      EXPECT_EQ(box(d, 0)->currentText(), "");
      // Escape closes the form so ConsultaSearch returns; this test checks no returned value.
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    });
  };
  c.ConsultaSearch("SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS ORDER BY DESCRIPCION", none, "", campo, "", "", false);
}

// The tree lookup: F5 from its box at the window; a repeated family code answered "Ignorar"
// loses none of the rows after it.
TEST_F(Lookups, TreeF5AndARepeatedCodeAtTheWindow) {
  ScopedMessages m;
  // The queued "Ignorar" answers the error about the repeated key raised while the tree loads.
  m->answer(ui::vbIgnore, "Key is not unique");
  auto& c = consultas();
  c.CampoDevuelto = "IDFAMILIA";
  Nombres none;
  QString campo;
  int nodos = 0;
  QString narrowed;
  c.AntesDeMostrar = [&](QDialog*) {
    // Capturing nodos and narrowed by reference works because ConsultaSearch returns only after
    // this handler has closed the dialog.
    OnNextModal([&](QDialog* d) {
      QApplication::setActiveWindow(d);
      auto* t = d->findChild<QTreeWidget*>("TreeV");
      ASSERT_NE(t, nullptr);
      QTreeWidgetItemIterator it(t);
      // Counts every node in the tree, at every depth.
      for (; *it; ++it) ++nodos;
      auto* b = d->findChild<QComboBox*>("CmbSearch_0");
      ASSERT_NE(b, nullptr);
      clicEn(d, b);
      teclear(d, "lat");
      QTest::keyClick(d->windowHandle(), Qt::Key_F5);
      // The narrowed statement is read before Escape closes the form.
      narrowed = qobject_cast<Lib_FrmCons3Tree*>(d)->Sql;
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    });
  };
  // A source that repeats code 0101.
  c.ConsultaSearch("SELECT IDFAMILIA, DESCRIPCION FROM (SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS UNION ALL "
                   "SELECT '0101' AS IDFAMILIA, 'Repetida' AS DESCRIPCION) AS F ORDER BY IDFAMILIA",
                   none, "", campo, "", "", true);
  EXPECT_EQ(nodos, 8);  // the root and the seven distinct codes, the ones after the repeated row included
  EXPECT_TRUE(narrowed.contains("like '%lat%'")) << narrowed.toStdString();
}

// An accept that fails and is answered "Anular" leaves the form open.
TEST_F(Lookups, AFailedAcceptAnsweredAbortKeepsTheFormOpen) {
  ScopedMessages m;
  m->answer(ui::vbAbort, "Index out of bounds");
  auto& c = consultas();
  c.CampoDevuelto = "NOEXISTE";  // a return column the statement does not have
  // Check boxes are on, so accepting works on the ticked rows with the missing return column, and
  // the error it raises is answered with Anular from the queue.
  c.Checks = true;
  Nombres none;
  QString campo;
  bool abierta = false;
  c.AntesDeMostrar = [&](QDialog*) {
    OnNextModal([&](QDialog* d) {
      QApplication::setActiveWindow(d);
      QTreeWidget* l = list(d);
      const QRect r = l->visualItemRect(l->topLevelItem(0));
      // Clicking the centre of the row through the window makes it current before Space ticks it.
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, l->viewport()->mapTo(d, r.center()));
      QTest::keyClick(d->windowHandle(), Qt::Key_Space);  // ticks the row
      ASSERT_EQ(l->topLevelItem(0)->checkState(0), Qt::Checked);
      QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, d->findChild<QPushButton*>("CmdAceptar")->mapTo(d, QPoint(5, 5)));
      // Visibility is read right after the failed accept and before Escape closes the form.
      abierta = d->isVisible();
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
    });
  };
  c.ConsultaSearch("SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS ORDER BY DESCRIPCION", none, "", campo, "", "", false);
  EXPECT_TRUE(abierta);
}
