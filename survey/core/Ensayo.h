#pragma once
#include "Regla.h"
#include <QDate>
#include <vector>

// "Ensayar": a candidate rule tried on the past. For each article and list, the last finished
// sheet of the period that wrote its draft: what the rule would have written, against what that
// finish wrote (its recorded rule, the default before rules were recorded) and today's sale price.
// Nothing is written.
namespace compulsa {

struct LineaPasada {
  QString codigo, lista;
  qint64 hoja = 0;
  QDate fecha;  // when that sheet was finished (its load date for finishes recorded before that was kept)
  PreciosLinea precios;
  double venta = -1;        // today's sale price of the class in the list; -1 none
  QString reglaGuardada;    // the rule recorded with that finish ("" the default)
};

struct Ensayo {
  struct Fila {
    LineaPasada linea;
    double escrito = 0, ensayado = 0;
    double cambio = 0;       // percent of the candidate against what was written
    double contraVenta = 0;  // percent of the candidate against today's sale price
    bool conVenta = false, topeado = false;
  };
  std::vector<Fila> filas;  // by article, then list
  int cambian = 0, topeados = 0;
  double cambioPromedio = 0, cambioMayor = 0;  // over the drafts that change, in percent (absolute)
  QString error;           // the candidate cannot be read
};

// `lineas`: one per article and list (the last finish of the period).
Ensayo Ensayar(const std::vector<LineaPasada>& lineas, const QString& candidata);
QStringList EncabezadosEnsayo();
QStringList TextosEnsayo(const Ensayo::Fila& f);
QString TotalesEnsayo(const Ensayo& e);

}  // namespace compulsa
