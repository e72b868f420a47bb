#pragma once
#include "Planilla.h"
#include <QString>
#include <QStringList>

class VxDbGrid;

// "Planilla": the sheet on the grid written to a spreadsheet file, and the surveyed prices of a
// file written back onto the grid (as typed prices, saved with Grabar).
namespace planilla {

// Empty on success, else what went wrong. `cabecera` says what the file's title rows say.
QString ExportarHoja(VxDbGrid* grilla, const Cabecera& cabecera, const QString& ruta, int* articulos);

// The prices read onto the grid (-1: nothing was read, the operator was told why); the summary
// has been shown.
int ImportarHoja(VxDbGrid* grilla, const QString& ruta, const QStringList& titulosPrecio);

}  // namespace planilla
