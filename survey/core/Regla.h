#pragma once
#include "CompulsaLogic.h"
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// The price a finished line writes into a list's drafts: a rule per list, per group or for all,
// kept in the configuration table as items "clave=valor" separated by ';' (any order, any letter
// case, amounts with a decimal comma or point). Applied in order: the reference taken from the
// surveyed prices, the adjustment, the ending, the cap against the current sale price.
namespace compulsa {

struct Regla {
  enum class Referencia { Menor, Segundo, Mediana, Promedio, Columna };
  Referencia referencia = Referencia::Menor;
  int columna = 0;  // Referencia::Columna: the price column, from 0
  std::optional<double> ajustePorcentaje, ajusteImporte;
  std::optional<double> terminacion, multiplo;  // the cents an ending keeps (0,99), or the step
  std::optional<double> tope;                   // percent the draft may move from the sale price
  QString texto;                                // as it is stored ("" the default)

  // The rule in words: "Mediana de los precios relevados, 1 % menos, terminado en ,99, sin tope".
  QString Describir() const;
};

// `error` empty when the text is a rule (an empty text is the default: the lowest price).
struct LecturaRegla {
  Regla regla;
  QString error;
};
LecturaRegla LeerRegla(const QString& texto);

// What a rule made of one line's prices for one list.
struct Calculo {
  double referencia = 0, ajustado = 0, terminado = 0, resultado = 0;
  bool topeado = false;  // the cap moved it
  bool sinBorrador = false;  // the rule gives 0 or less (or no price counts): no draft is written
};
// `venta`: the article's current sale price of the class in the list (-1 when none: no cap).
Calculo Aplicar(const Regla& r, const std::array<QString, kNumPrecios>& precios, double venta);

// What finishing writes into a list's drafts for a line, and how the list's rule got there.
using PrecioLinea = std::function<Calculo(const Linea& l, const QString& idLista)>;

// A line's surveyed prices as a table shows them: "12,50 / - / 8" (none or 0: "-").
QString PreciosRelevados(const std::array<QString, kNumPrecios>& precios);

// The configuration keys that may hold the rule of a list, in the order they are asked: the
// list's, its group's, everyone's.
inline const QString kClaveRegla = "COMPULSA_REGLA";
QStringList ClavesRegla(const QString& idLista, const QString& grupo);

}  // namespace compulsa
