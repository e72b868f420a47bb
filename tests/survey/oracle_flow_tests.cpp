// The operator's work on an Oracle connection: every read is sent in Oracle's dialect and answered
// from the fixture file by a stand-in that refuses SQL Server's words as Oracle does.
#include "OracleSobreSqlite.h"
#include "SheetFixture.h"
#include <QTreeWidget>

class OracleFlow : public SheetFixture {
protected:
  OracleSobreSqlite* oracle = nullptr;
  ado::ConnectionPtr cn;  // keeps the stand-in after the session lets its connection go
  // From here on the window speaks to Oracle.
  void enOracle() {
    oracle = new OracleSobreSqlite(fx.path());
    cn = std::make_shared<ado::Connection>();
    cn->OpenWith(std::unique_ptr<ado::Transport>(oracle), "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;");
    cn->setObserver([this](const QString& s) { sent << s; });
    db().gCnn() = cn;
  }
  QString codigo(int fila) const { return cell(fila, columna("IdArticulo")).trimmed(); }
};

TEST_F(OracleFlow, TheSheetIsNumberedListedPagedSearchedAppendedAndSaved) {
  ScopedMessages m;
  enOracle();
  // A new sheet: the next number and the selector's lists and groups are read on Oracle.
  m->answer(ui::vbYes, "¿Realmente desea abandonar la carga de datos?");
  boton("CANCELAR");
  EXPECT_EQ(w->txtFields[0]->text(), "00000009");
  elegirLista("MAYORISTA");

  // Insertar every article on the fresh sheet (the suspended one left out).
  elegirLista("0001");
  m->answer(ui::vbYes, "todas los articulos");
  m->answer(ui::vbOK, "Se agregaron satisfactoriamente 42 Items");
  clic(w->CmdOpcion[2]);
  EXPECT_EQ(codigo(2), "A0001");

  // The list's pages, in order, twenty a page.
  cargar(*m);
  EXPECT_TRUE(w->VxDbGrid1->lblPaginas->text().endsWith("1 de 3")) << w->VxDbGrid1->lblPaginas->text().toStdString();
  EXPECT_EQ(codigo(1), "A0001");
  EXPECT_EQ(codigo(20), "A0020");
  clic(w->VxDbGrid1->cmdSiguiente);
  EXPECT_EQ(codigo(1), "A0021");
  clic(w->VxDbGrid1->cmdUltimo);
  EXPECT_EQ(codigo(1), "A0041");
  clic(w->VxDbGrid1->cmdPrimero);

  // A search over every page.
  clic(w->VxDbGrid1->txtBuscar);
  escribir("latex");
  tecla(Qt::Key_Return);
  QStringList hallados;
  for (int r = 1; r < grid()->Rows(); ++r)
    if (!codigo(r).isEmpty()) hallados << codigo(r);
  EXPECT_EQ(hallados, QStringList({"A0005", "A0010", "A0015", "A0020", "A0025", "A0030", "A0035", "A0040"}));
  clic(w->VxDbGrid1->btnActualizar);

  // A filter's lookup.
  int filas = -1;
  OnNextModal([&](QDialog* d) {
    auto* caja = d->findChild<QComboBox*>("CmbSearch_0");
    ASSERT_NE(caja, nullptr);
    QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, caja->mapTo(d, caja->rect().center()));
    for (QChar ch : QString("LATEX")) QTest::sendKeyEvent(QTest::Click, d->windowHandle(), Qt::Key(ch.unicode()), QString(ch), {});
    QTest::keyClick(d->windowHandle(), Qt::Key_F5);
    filas = d->findChild<QTreeWidget*>("ListView1")->topLevelItemCount();
    QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
  });
  clic(w->txtFields[4], Qt::RightButton);
  EXPECT_EQ(filas, 9);

  // The save goes as PL/SQL blocks.
  teclearPrecio(1, "COMPULSA1", "10");
  tecla(Qt::Key_Return);
  grabarConF6(*m);
  EXPECT_FALSE(oracle->bloques.isEmpty());
  EXPECT_EQ(w->lblEstado->text(), "Compulsa 00000009 grabada.");

  // Leaving records the exit, its time read as a date.
  w->close();
  EXPECT_TRUE(terminado);
  const QStringList salida = oracle->log.filter("UPDATE CONTROL_ACCESO");
  ASSERT_EQ(salida.size(), 1);
  EXPECT_TRUE(salida[0].contains("SET EGRESO = TO_DATE('")) << salida[0].toStdString();

  // Nothing reached Oracle in SQL Server's words.
  for (const QString& s : oracle->log) EXPECT_EQ(OracleSobreSqlite::soloSqlServer(s), "") << s.toStdString();
}
