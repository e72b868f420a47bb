// "Vista previa de la finalización": what finishing will write, shown before it is written.
#include "DlgVistaPrevia.h"
#include "Planilla.h"
#include "SheetFixture.h"

class Preview : public SheetFixture {
protected:
  // The preview's rows as "list code new draft sale change", in its order.
  static QStringList filas(QDialog* d) {
    QStringList out;
    QAbstractItemModel* m = d->findChild<QTableView*>("tblVistaPrevia")->model();
    for (int r = 0; r < m->rowCount(); ++r) {
      QStringList c;
      for (int k : {0, 1, 3, 4, 5, 6}) c << m->index(r, k).data().toString();
      out << c.join("|");
    }
    return out;
  }
};

// F6 with Finalizar ticked shows the preview first: Volver saves nothing; Finalizar saves, and
// the drafts written are the ones it showed. A list, then a group.
TEST_F(Preview, ShowsWhatTheFinishWritesAndVolverSavesNothing) {
  struct Caso {
    const char* objetivo;
    QStringList vista;
    const char* borradores;
  } casos[] = {
      // A000n sells at 90 + n in class 3 of list 0001 (and of 0002, for n <= 10).
      {"0001", {"0001|A0002|276,00||92,00|+200,0", "0001|A0001|95,00||91,00|+4,4"}, "A0001|0001|95;A0002|0001|276"},
      {"MINORISTA",
       // List 0002 has no price of class 3: its rows have no change to show, and come last.
       {"0001|A0002|276,00||92,00|+200,0", "0001|A0001|95,00||91,00|+4,4", "0002|A0001|95,00|||", "0002|A0002|276,00|||"},
       "A0001|0001|95;A0001|0002|95;A0002|0001|276;A0002|0002|276"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.objetivo);
    db().gCnn()->Execute("DELETE FROM V_MA_PRECIOS_BORRADOR");
    ScopedMessages m;
    elegirLista(c.objetivo);
    cargar(*m);
    teclearPrecio(1, "COMPULSA1", "95");
    tecla(Qt::Key_Return);
    teclearPrecio(2, "COMPULSA2", "276");
    tecla(Qt::Key_Return);
    w->ChkFinalizar->setChecked(true);
    const QString hoja = w->txtFields[0]->text();
    QStringList vista;
    QString totales;
    OnNextModal([&](QDialog* d) {
      vista = filas(d);
      totales = d->findChild<QLabel*>("lblTotales")->text();
      QTest::keyClick(d->windowHandle(), Qt::Key_Escape);  // Volver
    });
    tecla(Qt::Key_F6);
    EXPECT_EQ(vista, c.vista);
    EXPECT_TRUE(totales.contains("Líneas: 2")) << totales.toStdString();
    EXPECT_TRUE(totales.contains("Fuera del límite: 1")) << totales.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MV_COMPULSA WHERE IDCOMPULSA = " + hoja), "0");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM V_MA_PRECIOS_BORRADOR"), "0");
    finalizarEnVistaPrevia();
    grabarConF6(*m);
    EXPECT_EQ(scalar("SELECT trim(IDARTICULO), IDLISTA, Precio3 FROM V_MA_PRECIOS_BORRADOR ORDER BY 1, 2"), c.borradores);
    w->ChkFinalizar->setChecked(false);
  }
}

// Exportar writes the same table as a spreadsheet program reads it.
TEST_F(Preview, ExportsTheTable) {
  ScopedMessages m;
  cargar(*m);
  teclearPrecio(1, "COMPULSA1", "95,5");
  tecla(Qt::Key_Return);
  w->ChkFinalizar->setChecked(true);
  QTemporaryDir dir;
  const QString ruta = dir.filePath("vista.csv");
  w->ElegirArchivo = [&](bool, const QString&) { return ruta; };
  OnNextModal([&](QDialog* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("cmdExportar"), Qt::LeftButton);
    QTest::mouseClick(d->findChild<QPushButton*>("cmdVolver"), Qt::LeftButton);
  });
  tecla(Qt::Key_F6);
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString csv = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(csv.contains("Lista;Código;Descripción;Nuevo borrador;Borrador actual;Precio de venta;Cambio %\r\n")) << csv.toStdString();
  EXPECT_TRUE(csv.contains("0001;A0001;TORNILLO 01;95,50;;91,00;+4,9\r\n")) << csv.toStdString();
}
