#pragma once
#include "Regla.h"
#include "VistaPrevia.h"
#include <QHash>

// The price rules in force for a target, read from the configuration table when a sheet is
// finished or previewed (not from the start-up's copy: an administrator may have changed one).
namespace compulsa {

struct ReglasObjetivo {
  struct DeLista {
    QString clave;  // the configuration key it came from ("" none: the default)
    Regla regla;
  };
  QHash<QString, DeLista> porLista;  // each list of the target, by code
  QString error;                     // a rule that cannot be read, named: nothing may be written
  bool conTope = false;              // some rule caps against the sale price
  // The list's rule (the default for a list that is not the target's).
  const DeLista& De(const QString& idLista) const;
};

// The rule of each list of the target: the list's key, else its group's, else everyone's. A
// failed read throws.
ReglasObjetivo LeerReglas(const Objetivo& o);

// What finishing writes for a line in a list, by the list's rule; `vigentes`: today's sale prices,
// for the caps.
PrecioLinea PrecioDeReglas(const ReglasObjetivo& r, const PreciosVigentes& vigentes);

}  // namespace compulsa
