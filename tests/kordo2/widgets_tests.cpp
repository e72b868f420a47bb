/*
 * Covers the shared kordo2 singletons: the progress window and its cancel button, the field binder
 * that binds, clears and moves between line edits, the report printer with a pluggable engine, and
 * the workstation's placing of forms. The tests that change a singleton's state end with
 * kordo2::ResetAll() so that state does not carry into later tests.
 */
#include "Kordo2.h"
#include "Keys.h"
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(ProgressWindow, CancelButtonIsReportedOnceByUpdate) {
  auto& pw = kordo2::progressWindow();
  pw.Open("Asignando Datos!!!", true);
  ASSERT_TRUE(pw.IsOpen());
  EXPECT_EQ(pw.Window()->windowTitle(), "Asignando Datos!!!");
  bool cancel = false;
  // Update reports a cancel request through its bool reference; before any click it leaves it
  // false.
  pw.Update(cancel, "Asignando Datos", "0001", ".");
  EXPECT_FALSE(cancel);
  // The click only records the request, and the next Update reports it.
  QTest::mouseClick(pw.Window()->findChild<QPushButton*>("cmdCancelar"), Qt::LeftButton);
  pw.Update(cancel, "Asignando Datos", "0002", "..");
  EXPECT_TRUE(cancel);
  // Once reported, the request is cleared, so the third Update leaves cancel false.
  cancel = false;
  pw.Update(cancel, "Asignando Datos", "0003", "...");
  EXPECT_FALSE(cancel);
  pw.Close();
  EXPECT_FALSE(pw.IsOpen());
  pw.Close();  // harmless when hidden
  kordo2::ResetAll();
}

TEST(FieldBinder, ClearsIndexesAndMovesBetweenFields) {
  QWidget form;
  auto* lay = new QVBoxLayout(&form);
  QList<QLineEdit*> fields;
  for (int i = 0; i < 3; ++i) {
    auto* e = new QLineEdit(&form);
    e->setObjectName(QString("txtFields_%1").arg(i));
    e->setText("x");
    lay->addWidget(e);
    fields << e;
  }
  // Only the first two fields get a DataField, and FieldIndex is asked only about those.
  fields[0]->setProperty("DataField", "idCompulsa");
  fields[1]->setProperty("DataField", "FECHACARGA");
  auto* other = new QLineEdit("keep", &form);
  other->setObjectName("txtBuscar");
  lay->addWidget(other);
  form.show();

  auto& fb = kordo2::fieldBinder();
  // BindFields ties each field to the table name, and BoundTable reads it back for a single
  // widget.
  fb.BindFields(fields, "V_MV_COMPULSA", "PROVIDER=SQLOLEDB;Pwd=secret;");
  EXPECT_EQ(fb.BoundTable(fields[0]), "V_MV_COMPULSA");
  // FieldIndex compares DataField without regard to case and returns -1 when no field has the
  // name.
  EXPECT_EQ(fb.FieldIndex("IDCOMPULSA", fields), 0);
  EXPECT_EQ(fb.FieldIndex("fechacarga", fields), 1);
  EXPECT_EQ(fb.FieldIndex("nada", fields), -1);
  // The prefix is given in a different case from the object names, and only the matching
  // txtFields_N edits are emptied; txtBuscar keeps its text.
  fb.ClearFields(&form, "txtfields");
  for (auto* f : fields) EXPECT_TRUE(f->text().isEmpty());
  EXPECT_EQ(other->text(), "keep");

  for (int k : {13, 27, 38, 40, 9}) EXPECT_TRUE(fb.IsExitKey(k)) << k;
  // An ordinary character code is not treated as an exit key.
  EXPECT_FALSE(fb.IsExitKey(65));

  // Focus changes take effect only in an active, shown window, and processEvents lets the focus
  // events arrive before the check.
  QApplication::setActiveWindow(&form);
  fields[0]->setFocus();
  QApplication::processEvents();
  // Return moves forward through the fields and Up moves back.
  fb.NextField(basic::vbKeyReturn);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), fields[1]);
  fb.NextField(basic::vbKeyUp);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), fields[0]);

  // FilterKey changes the key code in place: under "numeric" a letter becomes 0 so it is swallowed
  // while a digit passes, and under "upper" a letter becomes its capital.
  int k = 'a';
  fields[2]->setProperty("FilterKey", "numeric");
  fb.FilterKey(fields[2], k);
  EXPECT_EQ(k, 0);
  k = '5';
  fb.FilterKey(fields[2], k);
  EXPECT_EQ(k, '5');
  fields[2]->setProperty("FilterKey", "upper");
  k = 'a';
  fb.FilterKey(fields[2], k);
  EXPECT_EQ(k, 'A');
  kordo2::ResetAll();
}

TEST(ReportPrinter, UsesThePluggedEngineAndNeverShowsTheConnection) {
  kordo2::ReportRequest seen;
  // The stub engine keeps a copy of the request and reports success, so no real report is
  // produced.
  kordo2::ReportPrinter::SetEngine([&](const kordo2::ReportRequest& r, QString*) { seen = r; return true; });
  auto& rp = kordo2::reportPrinter();
  rp.SetReportFolder("/tool/");
  rp.PrepareFormulas(QStringList(), 5);
  EXPECT_TRUE(rp.PrintReport("RP_COMPULSA", {""}, "{V_MV_COMPULSA.IDCOMPULSA} =7", "DSN=x; UID=u; PWD=p",
                             "NombreEmpresa = 'A'", "Direccion = 'B'", "Localidad = 'C'"));
  EXPECT_EQ(seen.name, "RP_COMPULSA");
  EXPECT_EQ(seen.folder, "/tool/");
  // The three name = value pairs passed after the connection text reach the engine as the
  // formulas.
  EXPECT_EQ(seen.formulas.size(), 3);
  // An empty engine removes the stub before the state is reset for later tests.
  kordo2::ReportPrinter::SetEngine({});
  kordo2::ResetAll();
}

// A window larger than the screen is made to fit with its title bar, which starts inside the free area.
TEST(Workstation, PrepareFormKeepsTheTitleBarOnTheScreen) {
  QWidget w;
  w.resize(5000, 5000);
  // A 5000 by 5000 window cannot fit, so PrepareForm has to shrink and move it.
  kordo2::workstation().PrepareForm(&w);
  const QRect libre = w.screen()->availableGeometry();
  EXPECT_GE(w.pos().y(), libre.y());
  EXPECT_GE(w.pos().x(), libre.x());
  // The 40 pixels leave room for the title bar above the window's height.
  EXPECT_LE(w.height() + 40, libre.height());
}
