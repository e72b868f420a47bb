#pragma once
#include "Planilla.h"
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class VxDbGrid;

// "Planilla": the sheet on the grid written to a spreadsheet file, and the surveyed prices of a
// file written back onto the grid (as typed prices, saved with Grabar).
namespace planilla {

// Empty on success, else what went wrong. `cabecera` says what the file's title rows say.
QString ExportarHoja(VxDbGrid* grilla, const Cabecera& cabecera, const QString& ruta, int* articulos);

// The prices read onto the grid (-1: nothing was read, the operator was told why); the summary
// has been shown.
int ImportarHoja(VxDbGrid* grilla, const QString& ruta, const QStringList& titulosPrecio);

// The sheet on screen, as a file's title rows name it.
struct DatosHoja {
  qint64 numero = 0;
  QString fecha;
  compulsa::Objetivo objetivo;
  bool guardada = false, finalizada = false;
  QStringList titulosPrecio;
};
// The file a person picks (save or open) from the one suggested; "" none.
using Eleccion = std::function<QString(bool guardar, const QString& sugerido)>;
// Where an export goes unless the operator picks another: the documents folder (else home).
QString RutaSugerida(const QString& nombre);
inline const QString kFiltroPlanillas = "Planillas (*.xlsx *.csv);;Libro de Excel (*.xlsx);;Texto separado por punto y coma (*.csv)";
// The file dialog over `parent`, unless `elegir` answers in its place.
QString ElegirArchivo(QWidget* parent, const Eleccion& elegir, bool guardar, qint64 numero);
// "Exportar la compulsa...": the status line's text ("" when nothing was written).
QString Exportar(QWidget* parent, VxDbGrid* grilla, const DatosHoja& h, const Eleccion& elegir);
// "Importar precios...": the prices read (-1: none, the operator was told why), and the status line's text.
int Importar(QWidget* parent, VxDbGrid* grilla, const DatosHoja& h, const Eleccion& elegir, QString* estado);

}  // namespace planilla
