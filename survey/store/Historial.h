#pragma once
#include "CompulsaLogic.h"
#include "Deshacer.h"
#include <QDate>
#include <QString>
#include <array>
#include <vector>

// An article's price history: its surveyed prices in every finished sheet, and today's sale and
// draft price of the class in the target, read in one statement.
namespace compulsa {

struct PuntoHistorial {
  QDate fecha;
  qint64 hoja = 0;
  double menor = -1;  // the lowest non-zero surveyed price; -1 when none
  std::array<double, kNumPrecios> precios = [] {
    std::array<double, kNumPrecios> a;
    a.fill(-1);
    return a;
  }();
};

// One list of the target: today's prices of the article in it, and the rule that wrote its draft.
struct ListaHistorial {
  QString lista;                     // its code
  double venta = -1, borrador = -1;  // -1 when none
  qint64 hoja = 0;                   // the newest finish of the article that recorded a rule for this list; 0 none (the default wrote it)
  QString regla;                     // that finish's rule for this list ("" the default)
};

struct Historial {
  QString codigo;
  std::vector<PuntoHistorial> puntos;  // oldest first
  std::vector<ListaHistorial> listas;  // the target's lists that price, draft or were finished for the article, by code
  std::vector<EscrituraBorrador> escrituras;  // the drafts finishes wrote for it in those lists, and what undos did
  qint64 hoja = 0;                            // the sheet on screen, and its finishes and undos
  std::vector<RegistroFinalizacionHoja> registroHoja;
  QString error;
};

// A value axis over [minimo, maximo] with round ticks (1, 2, 2,5 or 5 times a power of ten),
// about `marcas` of them, its ends on ticks.
struct Eje {
  double desde = 0, hasta = 1, paso = 0.25;
};
Eje EjeRedondo(double minimo, double maximo, int marcas = 5);

// `condicion`: the target's condition on the price tables ("IDLISTA='0001'"; empty for none).
Historial LeerHistorial(const QString& codigo, const QString& condicion, int clase);

}  // namespace compulsa
