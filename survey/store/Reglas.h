#pragma once
#include "Ensayo.h"
#include "Regla.h"
#include "VistaPrevia.h"
#include <QHash>
#include <optional>

// The price rules in force for a target, read from the configuration table when a sheet is
// finished or previewed (not from the start-up's copy: an administrator may have changed one).
namespace compulsa {

struct ReglasObjetivo {
  struct DeLista {
    QString clave;       // the configuration key it came from ("" none: the default)
    QStringList claves;  // the keys that may hold it, in the order they are asked
    Regla regla;
  };
  QHash<QString, DeLista> porLista;  // each list of the target, by code
  QString error;                     // a rule that cannot be read, named: nothing may be written
  bool conTope = false;              // some rule caps against the sale price
  // The list's rule (the default for a list that is not the target's).
  const DeLista& De(const QString& idLista) const;
};

// The configuration table that holds the rules.
QString TablaReglas();

// The rule of each list of the target: the list's key, else its group's, else everyone's. A
// failed read throws.
ReglasObjetivo LeerReglas(const Objetivo& o);

// What finishing writes for a line in a list, by the list's rule; `vigentes`: today's sale prices,
// for the caps.
PrecioLinea PrecioDeReglas(const ReglasObjetivo& r, const PreciosVigentes& vigentes);

// What a finish preview computed with: the finish writes the same, and its batch stops when the
// configuration gives a list another rule meanwhile.
struct Finalizacion {
  ReglasObjetivo reglas;
  PreciosVigentes vigentes;
};
// Which lists' rules differ between `antes` and the configuration now ("" none): "La regla de
// precios de la lista 0004 cambió: era «…», ahora es «…»." A failed read throws.
QString ReglasCambiadas(const Objetivo& o, const ReglasObjetivo& antes);

// Every rule kept, by key (trimmed, upper case), and the targets that may have one: the sale lists
// with their groups, the groups. A failed read throws.
struct ReglasGuardadas {
  QHash<QString, QString> porClave;
  QList<std::pair<QString, QString>> listas;  // code, name
  QHash<QString, QString> grupoDe;            // list code -> its group ("" none)
  QStringList grupos;
  QStringList sinUso;  // keys with a rule that name no sale list, no group and not all lists
};
ReglasGuardadas LeerReglasGuardadas();
// Writes (or, empty, removes) the rule under `clave`, in one transaction; the server's message
// when it failed.
std::optional<QString> GuardarRegla(const QString& clave, const QString& texto);

// The sheets finished in the period [desde, hasta] (by the finish's recorded date; the load date for
// finishes recorded before it was kept) that wrote drafts of the target's lists: for each article
// and list, the line of the newest finish that holds a price, with today's sale price of the
// class. One or two statements; a failed read throws.
std::vector<LineaPasada> LeerPasado(const Objetivo& o, const QDate& desde, const QDate& hasta, int clase);

}  // namespace compulsa
