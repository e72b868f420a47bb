#pragma once
#include "Agregado.h"

class VxDbGrid;

// Insertar on the grid: the articles of an option's source that the sheet lacks, appended after
// its last row with a progress window that hears Cancelar.
struct Insercion {
  int agregados = 0;
  bool habiaFilas = false;  // the source had rows (all already on a sheet, when none was appended)
};
// `columnaCodigo`: the grid's column of the article code.
Insercion InsertarArticulos(VxDbGrid* grilla, int columnaCodigo, const compulsa::OpcionInsertar& o, const QString& valor);
