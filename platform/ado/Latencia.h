#pragma once
#include "Transport.h"
#include <memory>

namespace ado {

// A transport that waits a set time on every round trip before handing it to the real one:
// the embedded database behaves as a server across a slow network does, for measuring.
// A negative wait gives the real transport back as it is. With `kbps` above 0 each round trip
// also waits for its bytes at that many kilobits a second.
std::unique_ptr<Transport> ConLatencia(std::unique_ptr<Transport> real, int milisegundos, int kbps = 0);
// Round trips made through such transports since the process started.
long ViajesContados();
// Bytes those round trips moved, both ways, as a server's protocol carries them: texts in UTF-16
// (SQL Server's TDS), numbers and dates 8 bytes, a NULL 1, each column's name and type once.
qint64 BytesContados();
// What one statement and its result weigh on the wire, counted as above.
qint64 BytesSentencia(const QString& sql, const QList<basic::Variant>& params);
qint64 BytesResultado(const ExecResult& r);

}  // namespace ado
