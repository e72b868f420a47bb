#pragma once
#include "CompulsaLogic.h"
#include "Currency.h"
#include "LimitesRegla.h"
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
  // Amounts in ten-thousandths (a stored price's precision), so that the computation is exact.
  std::optional<qint64> ajustePorcentaje, ajusteImporte;
  std::optional<qint64> terminacion, multiplo;  // the cents an ending keeps (0,99), or the step
  std::optional<qint64> tope;                   // percent the draft may move from the sale price
  QString texto;                                // as it is stored ("" the default)

  // The rule in words: "Mediana de los precios relevados, 1 % menos, terminado en ,99, sin tope".
  // A shop's column is named as the grid's header names it (`titulos`: the configured names).
  QString Describir(const QStringList& titulos) const;
  QString Describir() const;
};


// `error` empty when the text is a rule (an empty text is the default: the lowest price). A
// shop's column may be named by its header (`titulos`, the configured names) or as columnaN.
struct LecturaRegla {
  Regla regla;
  QString error;
};
LecturaRegla LeerRegla(const QString& texto, const QStringList& titulos);
LecturaRegla LeerRegla(const QString& texto);

// A line's prices as the stored line reads them ("12,50" and "12.50" are 12.5); an empty or
// unreadable price is 0.
std::array<basic::Currency, kNumPrecios> Importes(const PreciosLinea& precios);
// The lowest price that is not 0: the default rule's reference, the report's "Menor" and the
// history's line. nullopt when every price is 0.
std::optional<basic::Currency> MenorPrecio(const std::array<basic::Currency, kNumPrecios>& precios);

// What a rule made of one line's prices for one list. The steps are exact; only the result is
// rounded, to cents (half a cent up): a draft is a price the shop charges.
struct Calculo {
  double referencia = 0, ajustado = 0, terminado = 0;
  double resultado = 0;    // in cents
  qint64 centavos = 0;     // the result, exactly
  bool topeado = false;    // the cap moved it
  bool sinBorrador = false;  // no price counts, or the rule gives 0 or less: no draft is written
};
inline const QString kSinBorrador = "la regla da 0 o menos: sin borrador";
// `venta`: the article's current sale price of the class in the list (-1 when none: no cap).
Calculo Aplicar(const Regla& r, const PreciosLinea& precios, double venta);

// What finishing writes into a list's drafts for a line, and how the list's rule got there.
using PrecioLinea = std::function<Calculo(const Linea& l, const QString& idLista)>;

// A line's surveyed prices as a table shows them, each as the grid shows it: "12,50 / - / 8,00"
// (none or 0: "-").
QString PreciosRelevados(const PreciosLinea& precios);

// The configuration keys that may hold the rule of a list, in the order they are asked: the
// list's, its group's, everyone's.
inline const QString kClaveRegla = "COMPULSA_REGLA";
QStringList ClavesRegla(const QString& idLista, const QString& grupo);

}  // namespace compulsa
