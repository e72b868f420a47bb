#pragma once
#include <QString>

// How long a price rule may be: the configuration's value and the rule recorded with a finish are
// NVARCHAR(255) on the server, which refuses a longer text.
namespace compulsa {

inline constexpr int kLargoMaximoRegla = 255;

// Why the rule cannot be stored ("" when it fits), counted as the server counts it.
inline QString ErrorLargoRegla(const QString& texto) {
  const qsizetype n = texto.trimmed().size();
  if (n <= kLargoMaximoRegla) return {};
  return "La regla tiene " + QString::number(n) + " caracteres; a lo sumo " + QString::number(kLargoMaximoRegla) + ".";
}

}  // namespace compulsa
