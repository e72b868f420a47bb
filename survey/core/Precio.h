#pragma once
#include "Currency.h"
#include <QString>

namespace compulsa {

// Nine whole digits: what the grid, the report and the draft prices show ("########0.00").
inline constexpr double kPrecioMaximo = 999999999.99;

// A price as typed on a sheet, read once where its text is taken: its text, and either its amount
// or why it is refused. Every path (the editor's check, the save and its drafts, the files, the
// count, the warnings, the phone) reads prices through it. "7.25" and "7,25" are both 7.25;
// "1.500" is 1500 where the point groups thousands.
class Precio {
public:
  Precio() = default;
  Precio(const QString& texto);  // NOLINT: a text taken is a price read
  Precio(const char* texto) : Precio(QString::fromUtf8(texto)) {}

  const QString& texto() const { return texto_; }
  // Blank (spaces only).
  bool vacio() const { return vacio_; }
  // Why the text is no price ("" when it is blank or an amount that fits).
  const QString& error() const { return error_; }
  bool valido() const { return error_.isEmpty(); }
  // An amount was typed (not blank, not refused).
  bool leido() const { return !vacio_ && error_.isEmpty(); }
  // The amount (0 when blank; a refused text as far as it reads).
  basic::Currency importe() const { return importe_; }
  double valor() const { return importe_.toDouble(); }
  // The amount as a statement writes it ("7.25").
  QString sql() const;

private:
  QString texto_, error_;
  basic::Currency importe_;
  bool vacio_ = true;
};

}  // namespace compulsa
