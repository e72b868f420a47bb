/*
 * Action-bar availability predicates over Situacion: save when stored or changed, lines present,
 * undo for finished sheets when allowed.
 */
#include "Acciones.h"

namespace compulsa::disponible {

bool Siempre(const Situacion&) { return true; }

bool Guardable(const Situacion& s) { return s.estado == Estado::Guardada || s.cambios > 0; }

bool ConLineas(const Situacion& s) { return s.lineas > 0; }

bool Deshacible(const Situacion& s) { return s.estado == Estado::Finalizada && s.deshacerPermitido; }

}  // namespace compulsa::disponible
