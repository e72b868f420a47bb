#pragma once
#include <QString>
#include <QStringList>

// The witness report "RP_COMPULSA": a sheet's header and lines as a printable document.
namespace reporte {

// The report as HTML, read through the tool's open connection; empty when the sheet is missing.
QString CompulsaHtml(qint64 numero, const QStringList& formulas);
// Renders HTML to an A4 PDF file.
bool GuardarPdf(const QString& html, const QString& ruta);
// Plugs the engine into the report component: a print preview from which the person prints or
// saves a PDF. With a file set, the report is written there instead (automation and tests).
void InstalarMotor();
void SalidaPdf(const QString& ruta);

}  // namespace reporte
