#pragma once
#include "Hoja.h"

// What the action bar offers, computed from where the sheet stands: no widget, no database.
// Each action of the bar names one of these predicates; a new action is a row of the window's
// table and, when none of these fits, one predicate more.
namespace compulsa {

using Predicado = bool (*)(const Situacion&);

namespace disponible {
bool Siempre(const Situacion&);
// Grabar and Borrar: a stored sheet not finished, or unsaved changes (a finished sheet counts
// only a list loaded over it: its save is then refused with a message).
bool Guardable(const Situacion& s);
// Planilla, Historial and Teléfono: the sheet has lines.
bool ConLineas(const Situacion& s);
// "Deshacer finalización": a finished sheet, for a user allowed to undo.
bool Deshacible(const Situacion& s);
}  // namespace disponible

}  // namespace compulsa
