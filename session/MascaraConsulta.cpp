/*
 * Converts the record to and from a fixed-width Latin-1 layout: Titulo 100 bytes, Tabla 100,
 * ListaCampos 500, Condicion 500 and FinDeLinea 2, each padded with spaces.
 */
#include "MascaraConsulta.h"

namespace {
QByteArray field(const QString& s, int width) {
  QByteArray b = s.toLatin1().left(width);
  // Longer text is cut to the width, and shorter text is padded with spaces on the right.
  return b + QByteArray(width - int(b.size()), ' ');
}
}  // namespace

QByteArray MascaraConsulta::Codificar() const {
  QByteArray r = field(Titulo, 100) + field(Tabla, 100) + field(ListaCampos, 500) + field(Condicion, 500) +
                 field(FinDeLinea, 2);
  return r;
}

MascaraConsulta MascaraConsulta::Decodificar(const QByteArray& reg) {
  // A shorter record is padded with spaces and a longer one is cut to Largo bytes; the fields keep
  // their trailing spaces.
  QByteArray r = reg.leftJustified(Largo, ' ', true);
  MascaraConsulta m;
  m.Titulo = QString::fromLatin1(r.mid(0, 100));
  m.Tabla = QString::fromLatin1(r.mid(100, 100));
  m.ListaCampos = QString::fromLatin1(r.mid(200, 500));
  m.Condicion = QString::fromLatin1(r.mid(700, 500));
  m.FinDeLinea = QString::fromLatin1(r.mid(1200, 2));
  return m;
}
