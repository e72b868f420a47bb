#pragma once
#include "CompulsaLogic.h"
#include "Testigo.h"
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

class QPrinter;

// The witness report "RP_COMPULSA": a sheet's header and lines as a printable document.
namespace reporte {

// What the report shows, read once from the database.
// Code, description, presentation and brand, the price columns, and the lowest.
inline constexpr int kDescriptivas = 4;
inline constexpr int kColumnas = kDescriptivas + compulsa::kNumPrecios + 1;
struct Informe {
  QString empresa, direccion, localidad, numero, emitido, fecha, destino, usuario, estado;
  QStringList titulos;  // the table's column headers
  std::vector<std::array<QString, kColumnas>> filas;
};
// The report of the store's reading of a sheet: texts as printed, each line's lowest price.
Informe InformeDe(const compulsa::Testigo& t);
// Sheet n's report, read by the store; false when the sheet is missing or cannot be read.
bool LeerInforme(qint64 numero, Informe* out);

// How wide a text is, in points; `negrita` for the bold font of the headers.
using Medida = std::function<double(const QString& texto, bool negrita)>;
// Column widths in points for a table `ancho` points wide: every column as wide as its longest
// text, the description taking what is left (kMinimoDescripcion at least while the table fits);
// presentation and brand at most half that minimum, and narrower when the description needs it
// (their texts wrap, at words while the page allows it).
inline constexpr double kMinimoDescripcion = 150;  // about 53 mm
std::array<double, kColumnas> AnchosColumnas(const Informe& inf, const Medida& medir, double ancho);
// A text's lines in a width, broken at word boundaries (a word wider than the width where it must).
QStringList Renglones(const QString& texto, const Medida& medir, double ancho);

// Paints the report on the printer, page by page: rows are never split, the table's header is
// repeated on each page and every page ends with "Página n de m". Returns the number of pages.
int Imprimir(const Informe& inf, QPrinter* p);
// Renders the report to an A4 PDF file.
bool GuardarPdf(const Informe& inf, const QString& ruta);
// Sheet n's report in a print preview, from which the person prints or saves a PDF; with a file
// set by SalidaPdf, written there instead (automation and tests). A sheet that cannot be read is
// told in a message.
void MostrarTestigo(qint64 numero);
void SalidaPdf(const QString& ruta);

}  // namespace reporte
