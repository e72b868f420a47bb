#pragma once
#include "Transport.h"
#include <memory>

namespace ado {

// A transport that waits a set time on every round trip before handing it to the real one:
// the embedded database behaves as a server across a slow network does, for measuring.
// A negative wait gives the real transport back as it is.
std::unique_ptr<Transport> ConLatencia(std::unique_ptr<Transport> real, int milisegundos);
// Round trips made through such transports since the process started.
long ViajesContados();

}  // namespace ado
