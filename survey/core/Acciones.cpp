#include "Acciones.h"

namespace compulsa::disponible {

bool Siempre(const Situacion&) { return true; }

bool Guardable(const Situacion& s) {
  switch (s.estado) {
    case Estado::Guardada: return true;
    case Estado::Nueva: return s.cambios > 0;
    case Estado::Finalizada: return false;
  }
  return false;
}

bool ConLineas(const Situacion& s) { return s.lineas > 0; }

bool Deshacible(const Situacion& s) { return s.estado == Estado::Finalizada && s.deshacerPermitido; }

}  // namespace compulsa::disponible
