// "Planilla": the sheet exported as a spreadsheet and the surveyed prices read back, as a person does it.
#include "CompulsaLogic.h"
#include "Planilla.h"
#include "SheetFixture.h"
#include "Reporte.h"
#include <QMenu>
#include <QTimer>
#include <xlsxwriter.h>

class Planillas : public SheetFixture {
protected:
  void SetUp() override {
    SheetFixture::SetUp();
    w->ElegirArchivo = [this](bool guardar, const QString& sugerido) {
      sugeridos << sugerido;
      return guardar ? exportarA : importarDe;
    };
  }
  // F4, then the menu item by its accelerator key, as the keyboard does.
  void planilla(char letra) {
    QTimer::singleShot(0, [letra] {
      QWidget* m = QApplication::activePopupWidget();
      ASSERT_NE(m, nullptr);
      QTest::keyClick(m->windowHandle(), Qt::Key(letra));
      if (QApplication::activePopupWidget()) QTest::keyClick(m->windowHandle(), Qt::Key_Escape);  // a disabled item
    });
    QTest::keyClick(w->windowHandle(), Qt::Key_F4);
  }
  // A file as a person's program left it, and what the tool wrote, as text.
  static void escribirArchivo(const QString& ruta, const QByteArray& datos) {
    QFile f(ruta);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << ruta.toStdString();
    f.write(datos);
  }
  static QString leerArchivo(const QString& ruta) {
    QFile f(ruta);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << ruta.toStdString();
    return QString::fromUtf8(f.readAll());
  }
  QTemporaryDir dir;
  QString exportarA, importarDe;
  QStringList sugeridos;
};

TEST_F(Planillas, ExportWritesEveryRowAndImportFillsThePrices) {
  ScopedMessages m;
  cargar(*m);  // 41 articles on three pages
  exportarA = dir.filePath("hoja.xlsx");
  planilla('E');
  EXPECT_TRUE(sugeridos.value(0).endsWith("/Compulsa_00000009.xlsx")) << sugeridos.value(0).toStdString();
  const planilla::Lectura l = planilla::Leer(exportarA);
  ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
  ASSERT_EQ(l.filas.size(), 41u);
  EXPECT_EQ(l.filas[0].codigo, "A0001");
  EXPECT_EQ(l.filas[0].linea, 9);  // six title lines, a blank one and the header row

  // The file filled in a spreadsheet program: columns in another order, the table lower down,
  // a code that is not in the sheet and a text in a price cell.
  importarDe = dir.filePath("llena.xlsx");
  {
    lxw_workbook* wb = workbook_new(importarDe.toUtf8().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    worksheet_write_string(ws, 3, 1, "Compulsa 2", nullptr);
    worksheet_write_string(ws, 3, 2, "CÓDIGO", nullptr);
    worksheet_write_string(ws, 3, 3, "Compulsa 1", nullptr);
    worksheet_write_number(ws, 4, 1, 15.5, nullptr);
    worksheet_write_string(ws, 4, 2, "A0002", nullptr);
    worksheet_write_number(ws, 4, 3, 1500, nullptr);
    worksheet_write_string(ws, 5, 2, "A0035", nullptr);  // on page 2
    worksheet_write_number(ws, 5, 3, 7.25, nullptr);
    worksheet_write_string(ws, 6, 2, "Z9999", nullptr);  // not in the sheet
    worksheet_write_number(ws, 6, 3, 1, nullptr);
    worksheet_write_string(ws, 7, 2, "A0003", nullptr);
    worksheet_write_string(ws, 7, 3, "abc", nullptr);
    workbook_close(wb);
  }
  m->answer(ui::vbOK, "Se leyeron 3 precios de llena.xlsx.");
  planilla('I');
  const QString resumen = m->last().text;
  EXPECT_TRUE(resumen.contains("no están en la compulsa (no se agregaron):\r\nZ9999")) << resumen.toStdString();
  EXPECT_TRUE(resumen.contains("fila 8, A0003, Compulsa 1 \"abc\": Debe Ingresar un Valor Numérico.")) << resumen.toStdString();
  EXPECT_EQ(cell(2, 5), "1500");
  EXPECT_EQ(w->lblConPrecio->text().trimmed(), "Con precio: 2 de 41");
  EXPECT_TRUE(w->Tolvan1->Habilitado("GRABAR"));
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0002|1500|15,5|0;A0035|7,25|0|0");
}

TEST_F(Planillas, ACsvWrittenByHandAndItsFaults) {
  ScopedMessages m;
  auto archivo = [&](const QString& nombre, const QByteArray& datos) {
    QFile f(dir.filePath(nombre));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(datos);
    return f.fileName();
  };
  cargar(*m);
  // Semicolons, a quoted description with a quote and an accent, decimal commas.
  importarDe = archivo("a_mano.csv", QString(QChar(0xFEFF)).toUtf8() + "Comercio\r\n\r\nCódigo;Descripción;Compulsa 1;Compulsa 2;Compulsa 3\r\n"
            "A0004;\"Llave \"\"inglesa\"\" 10 mm, acción\";12,50;;3\r\nA0005;;;\"1.500\";\r\n");
  m->answer(ui::vbOK, "Se leyeron 3 precios de a_mano.csv.");
  planilla('I');
  // A file without the header row says so and changes nothing.
  importarDe = archivo("sin_titulos.csv", "A0006;9\r\n");
  m->answer(ui::vbOK, "no tiene una fila de títulos con la columna \"Código\"");
  planilla('I');
  // A second file: a renamed column, an empty cell over a price typed, a date, another sheet's code.
  importarDe = archivo("segunda.csv", "Código;Compulsa 1;Precio 2;Compulsa 3\r\nA0004;;;4\r\nA0006;13/12/2026;;\r\nX999;1;;\r\n");
  m->answer(ui::vbOK, "Se leyeron 1 precios de segunda.csv.");
  planilla('I');
  const QString r = m->shown().back().text;
  for (const char* t : {"no tiene la columna \"Compulsa 2\"", "X999", "fila 3, A0006, Compulsa 1 \"13/12/2026\": es una fecha, no un precio.",
                        "se dejaron los precios que ya tenía la compulsa", "A0004, Compulsa 1: 12,50"})
    EXPECT_TRUE(r.contains(QString::fromUtf8(t))) << t << "\n" << r.toStdString();
  EXPECT_EQ(m->shown().back().style & 0x70, ui::vbExclamation);
  grabarConF6(*m);
  EXPECT_EQ(lineas(), "A0004|12,5|0|4;A0005|0|1500|0");
}

TEST_F(Planillas, AFinishedSheetExportsButTakesNoImport) {
  ScopedMessages m;
  teclearNumero("8");  // finished
  exportarA = dir.filePath("fin.csv");
  planilla('E');
  QFile f(exportarA);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray b = f.readAll();
  EXPECT_TRUE(b.startsWith("\xEF\xBB\xBF"));  // the byte-order mark spreadsheet programs read UTF-8 by
  const QString t = QString::fromUtf8(b);
  EXPECT_TRUE(t.contains("Estado: Finalizada"));
  EXPECT_TRUE(t.contains("\r\nA0001;TORNILLO 01;x 1 u.;STANLEY;100,00;90,00;95,00\r\n")) << t.toStdString();
  importarDe = exportarA;
  planilla('I');  // the item is disabled: nothing happens
  EXPECT_EQ(m->shown().size(), 0u);
}

// A price reads the same on every path: typed, saved, exported (xlsx and csv), read back.
TEST_F(Planillas, APriceReadsTheSameOnEveryPath) {
  struct Caso {
    const char* tecleado;
    const char* guardado;  // as the database holds it
    double importe;
    const char* csv;
  } casos[] = {{"7.25", "7,25", 7.25, "7,25"}, {"12,50", "12,5", 12.5, "12,50"}, {"1.500", "1500", 1500, "1500,00"},
               {"1.234,56", "1234,56", 1234.56, "1234,56"}};
  ScopedMessages m;
  cargar(*m);
  for (int i = 0; i < 4; ++i) {
    teclearPrecio(i + 1, "COMPULSA2", casos[i].tecleado);
    tecla(Qt::Key_Return);
  }
  for (const char* ext : {"xlsx", "csv"}) {
    exportarA = dir.filePath(QString("precios.") + ext);
    planilla('E');
    const planilla::Lectura l = planilla::Leer(exportarA);
    ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
    for (int i = 0; i < 4; ++i) {
      double v = 0;
      ASSERT_TRUE(compulsa::LeerPrecio(l.filas[size_t(i)].precios[1], &v)) << ext << " " << casos[i].tecleado;
      EXPECT_DOUBLE_EQ(v, casos[i].importe) << ext << " " << casos[i].tecleado;
    }
  }
  const QString csv = leerArchivo(exportarA);
  for (const auto& c : casos) EXPECT_TRUE(csv.contains(";" + QString(c.csv) + ";")) << c.csv << "\n" << csv.toStdString();
  // The csv read back puts the same amounts in the grid, and the save stores them.
  importarDe = exportarA;
  m->answer(ui::vbOK, "Se leyeron 4 precios de precios.csv.");
  planilla('I');
  grabarConF6(*m);
  QStringList esperado;
  for (int i = 0; i < 4; ++i) esperado << QString("A000%1|0|%2|0").arg(i + 1).arg(casos[i].guardado);
  EXPECT_EQ(lineas(), esperado.join(";"));
}

// The export names the sheet's own user, and who exported it when another.
TEST_F(Planillas, TheExportNamesTheSheetsUser) {
  ScopedMessages m;
  db().gCnn()->Execute("UPDATE V_MV_COMPULSA SET USUARIO = 'JUAN' WHERE IDCOMPULSA = 7");
  teclearNumero("7");
  exportarA = dir.filePath("siete.csv");
  planilla('E');
  const QString csv = leerArchivo(exportarA);
  EXPECT_TRUE(csv.contains("Usuario: JUAN\r\n")) << csv.toStdString();
  EXPECT_TRUE(csv.contains("Exportado por: OPERADOR\r\n")) << csv.toStdString();
}

// Repeated codes are listed in the import's summary.
TEST_F(Planillas, TheImportListsRepeatedCodes) {
  ScopedMessages m;
  cargar(*m);
  importarDe = dir.filePath("rep.csv");
  escribirArchivo(importarDe, "Código;Compulsa 1\r\nA0001;1\r\nA0002;2\r\nA0001;3\r\n");
  m->answer(ui::vbOK, "Se leyeron 2 precios de rep.csv.");
  planilla('I');
  EXPECT_TRUE(m->last().text.contains("Artículos repetidos en el archivo (se tomó su última fila):\r\nA0001 (filas 2, 4)"))
      << m->last().text.toStdString();
  EXPECT_EQ(m->last().style, ui::vbExclamation);
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "3");
}

// The price columns under the names the configuration gives them (the shops surveyed): in the
// grid, the export, the import (which also takes "Compulsa n") and the report.
class Titulos : public Planillas {
protected:
  void SetUp() override {
    ini = QCoreApplication::applicationDirPath() + "/CN000pr.INI";
    escribirArchivo(ini, "[Compulsa]\nColumna1=Ferretería Norte\nColumna3=Corralón Sur\n");
    Planillas::SetUp();
  }
  void TearDown() override {
    Planillas::TearDown();
    QFile::remove(ini);
  }
  QString ini;
};

TEST_F(Titulos, NameThePriceColumnsEverywhere) {
  ScopedMessages m;
  cargar(*m);
  QAbstractItemModel* mod = grid()->view()->model();
  auto titulo = [&](const char* col) { return mod->headerData(columna(col) - 1, Qt::Horizontal).toString(); };
  EXPECT_EQ(titulo("COMPULSA1"), "Ferretería Norte");
  EXPECT_EQ(titulo("COMPULSA2"), "COMPULSA2");
  EXPECT_EQ(titulo("COMPULSA3"), "Corralón Sur");
  exportarA = dir.filePath("tiendas.csv");
  planilla('E');
  EXPECT_TRUE(leerArchivo(exportarA).contains("Código;Descripción;Presentación;Marca;Ferretería Norte;Compulsa 2;Corralón Sur\r\n"));
  importarDe = dir.filePath("vuelta.csv");
  escribirArchivo(importarDe, "Código;FERRETERIA NORTE;Compulsa 3\r\nA0001;11;13\r\n");
  m->answer(ui::vbOK, "Se leyeron 2 precios de vuelta.csv.");
  planilla('I');
  EXPECT_EQ(cell(1, columna("COMPULSA1")), "11");
  EXPECT_EQ(cell(1, columna("COMPULSA3")), "13");
  reporte::Informe inf;
  ASSERT_TRUE(reporte::LeerInforme(7, &inf));
  EXPECT_EQ(inf.titulos.mid(4, 3), (QStringList{"Ferretería Norte", "Precio 2", "Corralón Sur"}));
}
