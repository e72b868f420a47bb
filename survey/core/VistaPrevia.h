#pragma once
#include "CompulsaLogic.h"
#include "Regla.h"
#include <QString>
#include <QStringList>
#include <QHash>
#include <functional>
#include <vector>

// What finishing a sheet will write into the draft prices, computed before the save: one row
// per draft price written (a line for a list; a line and each list of the group that prices the
// article, for a group), read in one statement for the whole sheet.
namespace compulsa {

struct FilaVistaPrevia {
  QString lista, codigo, descripcion;
  double nuevo = 0;          // what the list's rule makes of the surveyed prices (the lowest non-zero by default)
  Calculo calculo;           // the rule's steps: reference, adjusted, ended, capped
  QString regla;             // the list's rule in words
  PreciosLinea precios;  // the surveyed prices, as typed
  double borrador = -1;      // today's draft price of the class; -1 when none
  double venta = -1;         // today's sale price of the class; -1 when none
  double cambio = 0;         // percent of the new draft against the sale price
  bool conCambio = false;    // false when there is no sale price to compare with
  bool fueraDeLimite = false;
};

struct VistaPrevia {
  std::vector<FilaVistaPrevia> filas;  // the largest change first; rows without a sale price last
  int lineas = 0;                      // lines of the sheet
  int fueraDeLimite = 0;
  int topeados = 0;                    // rows the rule's cap moved
  int borradores = 0;                  // drafts the finish writes (a row each, but those whose rule gives 0 or less)
  int sinBorrador = 0;                 // rows whose rule gives 0 or less: the draft stays as it is
  QString error;                       // the read failed: nothing to show
};

// Today's prices of the target's lists, by article (trimmed, upper case): one entry per list.
struct Precios {
  QString lista;
  double venta = -1, borrador = -1;
};
using PreciosVigentes = QHash<QString, QList<Precios>>;
// The statement that reads them for the whole sheet (code, list, sale, draft, in that order).
QString SentenciaPreciosVigentes(const Objetivo& o, int clase);
// `lineas`: the sheet's rows; the target as the save has it; `precioDe`: what finishing writes for a line.
VistaPrevia ArmarVistaPrevia(const std::vector<Linea>& lineas, const Objetivo& objetivo, const PreciosVigentes& vigentes,
                             const PrecioLinea& precioDe, double desvioMaximo);
// The table's texts, for the dialog and its export.
QStringList EncabezadosVistaPrevia();
QStringList TextosVistaPrevia(const FilaVistaPrevia& f);
// The rule's work on each row, shown after those: the surveyed prices, the reference taken, the
// adjusted and ended price, whether the cap moved it, the rule in words.
QStringList EncabezadosRegla();
QStringList TextosRegla(const FilaVistaPrevia& f);

}  // namespace compulsa
