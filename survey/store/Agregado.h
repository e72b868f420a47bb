#pragma once
#include "CompulsaLogic.h"
#include <QSet>
#include <QString>
#include <functional>
#include <vector>

// Insertar: the articles an option appends to the sheet, read in one statement.
namespace compulsa {

struct Agregado {
  // Each row's texts, by these grid columns.
  inline static const QStringList kCampos{"IdArticulo", "Descripcion", "presentacion", "MARCA"};
  std::vector<QStringList> filas;  // in code order
  bool habiaFilas = false;          // the source had rows (all already on a sheet, if none is appended)
};

// The source of option `o` for the value picked ("" for all articles): articles not suspended,
// or another sheet's lines; without the articles of any open sheet and those in `enHoja`
// (trimmed, upper case). `seguir` is asked with the code being read, every 50 ms: false stops.
Agregado LeerAgregado(const OpcionInsertar& o, const QString& valor, QSet<QString> enHoja,
                      const std::function<bool(const QString& codigo)>& seguir);

}  // namespace compulsa
