#pragma once
#include <QByteArray>
#include <QString>

// One lookup definition of "consultas.vdx": a fixed record of 1202 single-byte characters.
struct MascaraConsulta {
  static constexpr int Largo = 1202;
  QString Titulo;       // 100
  QString Tabla;        // 100
  QString ListaCampos;  // 500
  QString Condicion;    // 500
  QString FinDeLinea = "\r\n";

  // Left-aligned, blank-padded fields in the Western single-byte code page.
  QByteArray Codificar() const;
  static MascaraConsulta Decodificar(const QByteArray& registro);
};
