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
  // How a row is laid out: `ancho` texts, kCampos[i] at `lugar[i]` (-1: left out). By default
  // kCampos in order; the grid's own layout makes each row one allocation, moved in whole.
  struct Disposicion {
    int ancho = 4;
    std::vector<int> lugar{0, 1, 2, 3};
  };
  std::vector<QStringList> filas;  // in code order
  bool habiaFilas = false;          // the source had rows (all already on a sheet, if none is appended)
};

// A code's key (trimmed, upper case) that refers to the code's own text rather than copying it
// (unless it has lower case letters): for a set that the code's text outlives.
QString ClaveDeCodigo(const QString& codigo);

// The source of option `o` for the value picked ("" for all articles): articles not suspended,
// or another sheet's lines; without the articles of any open sheet and those in `enHoja`
// (trimmed, upper case). `seguir` is asked with the code being read, every 50 ms: false stops.
Agregado LeerAgregado(const OpcionInsertar& o, const QString& valor, QSet<QString> enHoja,
                      const std::function<bool(const QString& codigo)>& seguir, const Agregado::Disposicion& disposicion = {});

}  // namespace compulsa
