// Reading a spreadsheet back: the files spreadsheet programs really write, and files that are
// damaged or built to exhaust the machine, each refused at once in Spanish.
#include "Planilla.h"
#include <QDir>
#include <QMap>
#include <QRegularExpression>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {
const QByteArray kCsv = "Compulsa 00000009\r\n\r\nCódigo;Descripción;Compulsa 1;Compulsa 2\r\nA0001;TORNILLO ÑANDÚ;7,25;\r\nA0002;\"D'A;B\";;12,50\r\n";

QString escribir(const QTemporaryDir& d, const QString& nombre, const QByteArray& datos) {
  QFile f(d.filePath(nombre));
  f.open(QIODevice::WriteOnly);
  f.write(datos);
  return f.fileName();
}
// An .xlsx of the given parts (name, content).
QString xlsx(const QTemporaryDir& d, const QString& nombre, const std::vector<std::pair<const char*, QByteArray>>& partes) {
  const QString ruta = d.filePath(nombre);
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  std::vector<QByteArray> guardadas;
  guardadas.reserve(partes.size());
  for (const auto& [n, c] : partes) {
    guardadas.push_back(c);
    zip_source_t* s = zip_source_buffer(z, guardadas.back().constData(), zip_uint64_t(guardadas.back().size()), 0);
    zip_file_add(z, n, s, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
  return ruta;
}
// A copy of an .xlsx with the uncompressed size the zip declares for `parte` forged (in its local
// header and in the central directory).
QString forjado(const QString& original, const QString& ruta, const QByteArray& parte, quint32 declarado) {
  QFile::copy(original, ruta);
  QFile f(ruta);
  f.open(QIODevice::ReadWrite);
  QByteArray z = f.readAll();
  auto poner = [&](qsizetype at) {
    for (int i = 0; i < 4; ++i) z[at + i] = char((declarado >> (8 * i)) & 0xFF);
  };
  for (qsizetype i = 0; (i = z.indexOf("PK\x03\x04", i)) >= 0; ++i)
    if (z.mid(i + 30, parte.size()) == parte) poner(i + 22);
  for (qsizetype i = 0; (i = z.indexOf("PK\x01\x02", i)) >= 0; ++i)
    if (z.mid(i + 46, parte.size()) == parte) poner(i + 24);
  f.seek(0);
  f.write(z);
  return ruta;
}
QByteArray hoja(const QByteArray& filas) {
  return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + filas +
         "</sheetData></worksheet>";
}
QString resumen(const planilla::Lectura& l) {
  QStringList s;
  for (const auto& f : l.filas) s << f.codigo + "=" + f.precios[0] + "/" + f.precios[1];
  return s.join(" ");
}
}  // namespace

// The same table as each program writes it: encodings by mark or by content, and separators.
TEST(PlanillaLectura, CsvAsSpreadsheetProgramsWriteIt) {
  QTemporaryDir d;
  const QString texto = QString::fromUtf8(kCsv);
  QStringEncoder w1252("windows-1252");
  struct Caso {
    const char* nombre;
    QByteArray datos;
  } casos[] = {
      {"utf8.csv", kCsv},
      {"utf8_bom.csv", "\xEF\xBB\xBF" + kCsv},
      {"ansi.csv", texto.toLatin1()},  // Windows-1252 as a Spanish-locale program saves it
      {"utf16.csv", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2)},
      {"comas.csv", QString(texto).replace(";", ",").replace("7,25", "\"7,25\"").replace("12,50", "\"12,50\"")
                        .replace("\"D'A,B\"", "\"D'A;B\"").toUtf8()},
      {"tabs.csv", QString(texto).replace(";", "\t").replace("\"D'A\tB\"", "\"D'A;B\"").toUtf8()},
  };
  for (const Caso& c : casos) {
    const planilla::Lectura l = planilla::Leer(escribir(d, c.nombre, c.datos));
    EXPECT_TRUE(l.error.isEmpty()) << c.nombre << ": " << l.error.toStdString();
    EXPECT_EQ(resumen(l), "A0001=7,25/ A0002=/12,50") << c.nombre;
  }
  EXPECT_EQ(planilla::TextoCsv(texto.toLatin1()), texto);
  EXPECT_EQ(planilla::TextoCsv(QByteArray("\x80 \x93x\x94")), QString::fromUtf8("€ “x”"));
}

// A quote never closed would swallow the rows after it: the file is refused, naming the row.
// A code given twice keeps its last row and is reported.
TEST(PlanillaLectura, AnUnclosedQuoteIsRefusedAndRepeatedCodesAreListed) {
  QTemporaryDir d;
  const planilla::Lectura mala =
      planilla::Leer(escribir(d, "comillas.csv", "Código;Compulsa 1\r\nA0001;\"7\r\nA0002;8\r\nA0003;9\r\n"));
  EXPECT_EQ(mala.error, "La fila 2 del archivo abre unas comillas que nunca se cierran: el archivo no se puede leer.");
  const planilla::Lectura rep =
      planilla::Leer(escribir(d, "rep.csv", "Código;Compulsa 1\r\nA0001;1\r\nA0002;2\r\na0001;3\r\nA0001;4\r\n"));
  ASSERT_TRUE(rep.error.isEmpty());
  EXPECT_EQ(resumen(rep), "A0001=4/ A0002=2/");
  EXPECT_EQ(rep.repetidos, QStringList{"A0001 (filas 2, 4, 5)"});
}

// Cells without their optional reference are valid and are read in order.
TEST(PlanillaLectura, XlsxCellsWithoutReferences) {
  QTemporaryDir d;
  const QString r = xlsx(d, "sin_r.xlsx", {{"xl/worksheets/sheet1.xml",
                                           hoja("<row><c t=\"inlineStr\"><is><t>Código</t></is></c><c t=\"inlineStr\"><is><t>Compulsa 1</t></is></c></row>"
                                                "<row><c t=\"inlineStr\"><is><t>A0001</t></is></c><c><v>7.25</v></c></row>")}});
  const planilla::Lectura l = planilla::Leer(r);
  EXPECT_TRUE(l.error.isEmpty()) << l.error.toStdString();
  EXPECT_EQ(resumen(l), "A0001=7,25/");
}

// The markup a program may write: prefixed names, single quotes, entities and character
// references, CDATA, comments and processing instructions; a cell far longer than any code is kept
// cut and never matched. What is not well formed is refused, naming the line.
TEST(PlanillaLectura, XlsxMarkupIsReadAsXml) {
  QTemporaryDir d;
  const QByteArray larga(3 * 1024 * 1024, 'z');
  const QByteArray ns = "xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QString r = xlsx(
      d, "marcado.xlsx",
      {{"xl/sharedStrings.xml", "<?xml version='1.0' encoding='UTF-8'?>\n<sst><si><t>C&#243;digo</t></si><si><r><t>Compulsa</t></r><r><t xml:space='preserve'> 1</t></r></si>"
                                "<si><t><![CDATA[A&<0002]]></t></si><si><t>" + larga + "</t></si></sst>"},
       {"xl/worksheets/sheet1.xml",
        "<?xml version=\"1.0\"?>\n<!-- hecho a mano -->\n<x:worksheet " + ns + "><x:sheetData>\n"
        "<x:row r='1'><x:c r='A1' t='s'><x:v>0</x:v></x:c><x:c r='B1' t='s'><x:v>1</x:v></x:c></x:row>\n"
        "<x:row r='2'><x:c r='A2' t='inlineStr'><x:is><x:t>A&amp;0001</x:t></x:is></x:c><x:c r='B2'><x:v>7.25</x:v></x:c></x:row>\n"
        "<x:row r='3'><x:c r='A3' t='s'><x:v>2</x:v></x:c><x:c r='B3'><?pi x?><x:v>8</x:v></x:c></x:row>\n"
        "<x:row r='4'><x:c r='A4' t='s'><x:v>3</x:v></x:c><x:c r='B4'><x:v>9</x:v></x:c></x:row>\n"
        "</x:sheetData></x:worksheet>\n"}});
  const planilla::Lectura l = planilla::Leer(r);
  ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
  ASSERT_EQ(l.filas.size(), 3u);
  EXPECT_EQ(resumen(l).left(30), "A&0001=7,25/ A&<0002=8/ zzzzzz");
  EXPECT_EQ(l.filas[2].codigo, QString(25, 'z') + "…");
  struct Caso {
    const char* filas;
    const char* mensaje;
  } malos[] = {
      {"<row>\n<c><v>1</v></x></row>", "(línea 2)"},
      {"<row><c r=A1><v>1</v></c></row>", "(línea 1)"},
      {"<row><c r='<'><v>1</v></c></row>", "(línea 1)"},
      {"<row><c><v>&nada;</v></c></row>", "(línea 1)"},
      {"<row><c><v>1 & 2</v></c></row>", "(línea 1)"},
      {"<row><c><v>1</v></c>", "(termina antes de tiempo)"},
  };
  for (const Caso& c : malos) {
    const planilla::Lectura m = planilla::Leer(xlsx(d, "malo.xlsx", {{"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + QByteArray(c.filas)}}));
    EXPECT_TRUE(m.error.contains("su parte xl/worksheets/sheet1.xml no es XML válido " + QString::fromUtf8(c.mensaje))) << c.filas << ": " << m.error.toStdString();
  }
  EXPECT_TRUE(planilla::Leer(xlsx(d, "dos.xlsx", {{"xl/worksheets/sheet1.xml", hoja("") + "<worksheet/>"}})).error.contains("no es XML válido"));
}

// Damaged and hostile files: refused with the reason in Spanish, never read at length.
TEST(PlanillaLectura, HostileAndDamagedFilesAreRefused) {
  QTemporaryDir d;
  struct Caso {
    const char* nombre;
    std::vector<std::pair<const char*, QByteArray>> partes;
    const char* mensaje;
  } casos[] = {
      {"bomba.xlsx", {{"xl/worksheets/sheet1.xml", QByteArray(planilla::kMaximoParte + 1, ' ')}}, "ocupa más de 64 MB al descomprimirla"},
      {"columna.xlsx", {{"xl/worksheets/sheet1.xml", hoja("<row r=\"1\"><c r=\"ZZZZZZ1\"><v>1</v></c></row>")}},
       "tiene una celda fuera de la planilla (ZZZZZZ1)"},
      {"fila.xlsx", {{"xl/worksheets/sheet1.xml", hoja("<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>")}},
       "tiene una fila fuera de la planilla (2000000000)"},
      {"entidades.xlsx",
       {{"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY e \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
                                     "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>&e;&e;&e;&e;&e;</t></is></c></row></sheetData></worksheet>"}},
       "está dañado: su parte xl/worksheets/sheet1.xml no es XML válido"},
      {"compartidas.xlsx",
       {{"xl/sharedStrings.xml", "<sst><si><t>Código</t></si><si><t>Compulsa 1"},
        {"xl/worksheets/sheet1.xml", hoja("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>")}},
       "está dañado: su parte xl/sharedStrings.xml no es XML válido"},
      {"sin_hoja.xlsx", {{"xl/workbook.xml", "<workbook/>"}}, "le falta la parte xl/worksheets/sheet1.xml"},
  };
  for (const Caso& c : casos) {
    const planilla::Lectura l = planilla::Leer(xlsx(d, c.nombre, c.partes));
    EXPECT_TRUE(l.filas.empty()) << c.nombre;
    EXPECT_TRUE(l.error.contains(QString::fromUtf8(c.mensaje))) << c.nombre << ": " << l.error.toStdString();
  }
  EXPECT_TRUE(planilla::Leer(escribir(d, "no_zip.xlsx", "hola")).error.contains("no es una planilla .xlsx"));
  // Sizes forged in the zip's directory: the part is inflated as it is read and stopped at the
  // limit, whatever is declared.
  const QByteArray titulos = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Código</t></is></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>Compulsa 1</t></is></c></row>";
  struct Forjado {
    QString original;
    quint32 declarado;
  } forjados[] = {
      {d.filePath("bomba.xlsx"), 1024},  // declared 1 KB, inflates past the limit
      {xlsx(d, "chica.xlsx", {{"xl/worksheets/sheet1.xml", hoja(titulos)}}), 0xFFFFFF00u},  // declared 4 GB
  };
  for (const Forjado& c : forjados) {
    const planilla::Lectura l = planilla::Leer(forjado(c.original, d.filePath("forjado.xlsx"), "xl/worksheets/sheet1.xml", c.declarado));
    EXPECT_TRUE(l.filas.empty()) << c.declarado;
    EXPECT_TRUE(l.error.contains("su parte xl/worksheets/sheet1.xml ocupa más de 64 MB")) << c.declarado << ": " << l.error.toStdString();
    QFile::remove(d.filePath("forjado.xlsx"));
  }
}

// A table written for a spreadsheet program: columns as wide as their texts, amounts as numbers
// with the decimals shown on screen, flagged rows filled.
TEST(PlanillaEscritura, TableColumnsNumbersAndMarks) {
  QTemporaryDir d;
  const QString ruta = d.filePath("t.xlsx");
  const QString larga = "DESTORNILLADOR PHILLIPS AISLADO 1000 V N° 2 x 150 mm";
  ASSERT_EQ(planilla::EscribirTabla(ruta, {"Título"}, {"Código", "Descripción", "Precio", "Cambio %"},
                                    {{"A1", larga, "1.234,50", "+4,9"}, {"A2", "X", "7,25", "-12,3"}}, {{2, 2}, {3, 1}}, {false, true}),
            "");
  auto parte = [&](const char* nombre) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &err);
    zip_file_t* f = z ? zip_fopen(z, nombre, 0) : nullptr;
    QByteArray out;
    char buf[65536];
    for (zip_int64_t n; f && (n = zip_fread(f, buf, sizeof buf)) > 0;) out.append(buf, n);
    if (f) zip_fclose(f);
    if (z) zip_close(z);
    return QString::fromUtf8(out);
  };
  const QString hoja = parte("xl/worksheets/sheet1.xml"), estilos = parte("xl/styles.xml");
  // The description's column fits its longest text.
  const QRegularExpression col(R"x(<col min="2" max="2" width="([0-9.]+)")x");
  const auto m = col.match(hoja);
  ASSERT_TRUE(m.hasMatch()) << hoja.toStdString();
  EXPECT_GE(m.captured(1).toDouble(), larga.size());
  // Numbers, not texts; the change keeps one decimal, the prices two.
  EXPECT_TRUE(hoja.contains("<v>1234.5</v>")) << hoja.toStdString();
  EXPECT_TRUE(hoja.contains("<v>-12.3</v>"));
  EXPECT_TRUE(estilos.contains("formatCode=\"#,##0.0\"")) << estilos.toStdString();
  EXPECT_TRUE(estilos.contains("formatCode=\"#,##0.00\""));
  // The flagged row is filled; the other is not.
  EXPECT_TRUE(estilos.contains("FFFFCC80"));
  const QRegularExpression celda(R"x(<c r="A(\d+)"( s="(\d+)")?)x");
  QMap<int, QString> estiloDeFila;
  for (auto it = celda.globalMatch(hoja); it.hasNext();) {
    const auto c = it.next();
    estiloDeFila[c.captured(1).toInt()] = c.captured(3);
  }
  EXPECT_NE(estiloDeFila.value(4), estiloDeFila.value(5));
}

// What spreadsheet programs leave in a file: the table on a second sheet, a price column renamed,
// a date and an uncomputed formula in price cells, a code turned into a number, codes of other
// sheets. Rows of codes the sheet lacks are counted, not kept.
TEST(PlanillaLectura, WhatSpreadsheetProgramsLeave) {
  QTemporaryDir d;
  const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
  const QString r = xlsx(d, "varias.xlsx",
      {{"xl/workbook.xml", "<workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                           "<sheet name=\"Notas\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Datos\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>"},
       {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                      "<Relationship Id=\"rId1\" Target=\"worksheets/notas.xml\"/><Relationship Id=\"rId2\" Target=\"worksheets/datos.xml\"/>"
                                      "</Relationships>"},
       {"xl/styles.xml", "<styleSheet " + ns + "><numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yy\"/></numFmts>"
                         "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"2\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
       {"xl/worksheets/notas.xml", hoja("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Precios de la semana</t></is></c></row>")},
       {"xl/worksheets/datos.xml",
        hoja("<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>Código</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>Compulsa 1</t></is></c>"
             "<c r=\"C2\" t=\"inlineStr\"><is><t>Precio B</t></is></c><c r=\"D2\" t=\"inlineStr\"><is><t>Compulsa 3</t></is></c></row>"
             "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>A0001</t></is></c><c r=\"B3\" s=\"2\"><v>46004</v></c><c r=\"D3\" s=\"1\"><v>7.25</v></c></row>"
             "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>A0002</t></is></c><c r=\"B4\"><v>10</v></c><c r=\"D4\"><f>B4*1.1</f></c></row>"
             "<row r=\"5\"><c r=\"A5\"><v>45</v></c><c r=\"B5\"><v>3</v></c></row>"
             "<row r=\"6\"><c r=\"A6\" t=\"inlineStr\"><is><t>ZZ9</t></is></c><c r=\"B6\"><v>1</v></c></row>")}});
  planilla::Contexto c;
  c.codigos = {"A0001", "A0002", "0045", "B0001"};
  const planilla::Lectura l = planilla::Leer(r, c);
  ASSERT_TRUE(l.error.isEmpty()) << l.error.toStdString();
  QStringList filas;
  for (const auto& f : l.filas) filas << QString::number(f.linea) + ":" + f.codigo + "|" + f.precios[0] + "|" + f.precios[1] + "|" + f.precios[2];
  EXPECT_EQ(filas.join(" "), "3:A0001|13/12/2025||7,25 4:A0002|10||=B4*1.1 5:0045|3||");
  EXPECT_EQ(l.sinColumna, QStringList{"Compulsa 2"});
  EXPECT_EQ(l.convertidos, QStringList{"45 → 0045"});
  EXPECT_EQ(l.ausentes, QStringList{"ZZ9"});
  EXPECT_EQ(l.ausentesTotal, 1);
  // A large UTF-8 file whose first part ends inside an accented letter keeps its separator.
  const QByteArray cabecera = "Código,Descripción,Compulsa 1\r\n";
  const QByteArray grande = cabecera + "A0001," + QByteArray(256 * 1024 - 1 - cabecera.size() - 6, 'a') + "ó,7\r\n";
  planilla::Contexto todo;
  const planilla::Lectura g = planilla::Leer(escribir(d, "grande.csv", grande), todo);
  ASSERT_TRUE(g.error.isEmpty()) << g.error.toStdString();
  EXPECT_EQ(g.filas.size(), 1u);
  EXPECT_EQ(g.filas.front().precios[0], "7");
  // Cancelar while reading: nothing is given back.
  c.progreso = [](qint64, qint64) { return false; };
  const planilla::Lectura x = planilla::Leer(escribir(d, "c.csv", kCsv), c);
  EXPECT_TRUE(x.cancelada);
  EXPECT_TRUE(x.filas.empty());
}
