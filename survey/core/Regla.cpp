/*
 * Reads a price rule written as "clave=valor" items separated by ';' into a Regla, and applies it
 * to a line's surveyed prices. `Aplicar` takes a reference from the non-zero prices, adjusts it,
 * rounds it to an ending or a multiple, clamps it around the sale price, and rounds it to cents.
 * Every step works on exact GMP fractions of ten-thousandths, so no binary rounding enters before
 * the final cents. `Describir` writes the rule back in Spanish. `ClavesRegla` lists where a rule
 * may be stored, from the most specific key to the general one.
 */
#include "Regla.h"
#include "Format.h"
#include "Registry.h"
#include "Utilities.h"
#include <QRegularExpression>
#include <gmpxx.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace compulsa {

namespace {
using Exacto = mpq_class;

// An amount of a rule, read as the grid reads a typed price ("0,99", "0.99", "-1.000,50",
// "1.500" is fifteen hundred), in ten-thousandths; more than four decimals is no amount.
std::optional<qint64> numero(QString t) {
  // The sign is split off first so the patterns below only see digits and separators.
  t = t.trimmed().remove(' ');
  QString signo;
  if (t.startsWith('+') || t.startsWith('-')) {
    signo = t.left(1);
    t = t.mid(1);
  }
  // The pattern is one to three digits not starting with 0, a point, then exactly three digits. So
  // "1.500" is 1500, but "1.50" and "0.500" keep the point as a decimal.
  static const QRegularExpression miles(R"(^[1-9]\d{0,2}\.\d{3}$)");
  // With both marks present the points group thousands: "-1.000,50" becomes "1000,50", which reads
  // as 1000.5.
  if (t.contains(',') && t.contains('.')) t.remove('.');  // points group thousands, the comma is the decimal
  else if (miles.match(t).hasMatch()) t.remove('.');
  t.replace(',', '.');
  // The pattern takes whole digits with up to four decimals, or a bare decimal such as ".5". More
  // decimals, or any other character, give no match.
  static const QRegularExpression re(R"(^(\d+)(\.(\d{0,4}))?$|^\.(\d{1,4})$)");
  const auto m = re.match(t);
  if (!m.hasMatch() || t.size() > 18) return std::nullopt;
  const QString entero = m.captured(1), dec = m.captured(3) + m.captured(4);
  // For "0,99": entero "0" and dec "99", padded to "9900", give 9900. For ".5": dec "5" becomes
  // "5000".
  const qint64 v = entero.toLongLong() * 10000 + dec.leftJustified(4, '0').toLongLong();
  return signo == "-" ? -v : v;
}
// A `Currency`'s raw value is taken here in the same ten-thousandths.
Exacto exacto(qint64 diezMilesimos) { return Exacto(mpz_class(static_cast<long>(diezMilesimos)), 10000); }
Exacto exacto(const basic::Currency& c) { return exacto(c.raw()); }
double doble(const Exacto& x) { return x.get_d(); }
// Whole floor of an exact value.
mpz_class piso(const Exacto& x) {
  mpz_class q;
  // `fdiv` floors toward minus infinity, so -0.69 gives -1, not 0. `cercano` relies on this for
  // values below the origin.
  mpz_fdiv_q(q.get_mpz_t(), x.get_num_mpz_t(), x.get_den_mpz_t());
  return q;
}
// The nearest of the prices origen + k·paso to x (a tie goes down); a price is never 0 or less,
// so a non-positive choice moves up to the first positive one.
Exacto cercano(const Exacto& x, const Exacto& origen, const Exacto& paso) {
  // Worked example with the ending 0,99 (origin 0.99, step 1) and x = 12.40: bajo = 0.99 + 11 =
  // 11.99 and alto = 12.99. Since 0.41 ≤ 0.59, the result is 11.99.
  const Exacto bajo = origen + Exacto(piso((x - origen) / paso)) * paso, alto = bajo + paso;
  Exacto v = (x - bajo <= alto - x) ? bajo : alto;
  // For x = 0.30 with origin 0.99: bajo is -0.01 and is chosen. So k = floor(-0.99) + 1 = 0, which
  // gives 0.99.
  if (v <= 0) v = origen + Exacto(piso(-origen / paso) + 1) * paso;
  return v;
}
QString importe(double v) { return QString::number(v, 'f', 2).replace('.', ','); }
// An amount of ten-thousandths in words: "0,5", "33,3", "1000".
QString cifra(qint64 v) {
  // Example: 333000 gives "33.3000", which becomes "33,3". The absolute value is used because
  // callers say the sign in words.
  QString s = QString::number(double(std::llabs(v)) / 10000.0, 'f', 4);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s.replace('.', ',');
}
QString importe4(qint64 v) { return importe(double(std::llabs(v)) / 10000.0); }
// Keys and words compared as an operator types them: any case, with or without accents.
QString llano(QString t) {
  // NFD splits accented letters into a base letter and combining marks, which `\p{Mn}` removes:
  // "Terminación" becomes "terminacion".
  t = t.trimmed().toLower().normalized(QString::NormalizationForm_D);
  t.remove(QRegularExpression(R"(\p{Mn})"));
  return t;
}
}  // namespace

LecturaRegla LeerRegla(const QString& texto) { return LeerRegla(texto, TitulosPrecio()); }

LecturaRegla LeerRegla(const QString& texto, const QStringList& titulos) {
  LecturaRegla l;
  Regla& r = l.regla;
  r.texto = texto.trimmed();
  if (l.error = ErrorLargoRegla(r.texto); !l.error.isEmpty()) return l;
  QStringList vistas;
  // Empty items are skipped, so a trailing or doubled ';' is accepted.
  for (const QString& item : texto.split(';')) {
    if (item.trimmed().isEmpty()) continue;
    const qsizetype igual = item.indexOf('=');
    const QString clave = llano(item.left(igual));
    const QString valor = igual < 0 ? QString() : item.mid(igual + 1).trimmed();
    const QString v = llano(valor);
    auto falla = [&](const QString& porque) {
      l.error = "«" + item.trimmed() + "» " + porque;
      return l;
    };
    if (igual < 0 || valor.isEmpty()) return falla("no tiene la forma clave=valor.");
    // Keys are compared after `llano`, so "Ajuste" repeats "ajuste".
    if (vistas.contains(clave)) return falla("repite la clave " + clave + ".");
    vistas << clave;
    if (clave == "referencia") {
      static_assert(kNumPrecios <= 9, "columnaN names a price column by one digit");
      static const QRegularExpression columna("^columna *([1-9])$");
      // Shop names are tried after the four fixed words but before "columnaN". A shop titled
      // "menor" is never matched by name, and one titled "columna 2" wins over column 2.
      const qsizetype tienda = [&] {
        for (qsizetype k = 0; k < titulos.size() && k < kNumPrecios; ++k)
          if (!titulos[k].trimmed().isEmpty() && llano(titulos[k]) == v) return k;
        return qsizetype(-1);
      }();
      if (v == "menor") r.referencia = Regla::Referencia::Menor;
      else if (v == "segundo") r.referencia = Regla::Referencia::Segundo;
      else if (v == "mediana") r.referencia = Regla::Referencia::Mediana;
      else if (v == "promedio") r.referencia = Regla::Referencia::Promedio;
      else if (tienda >= 0) {
        r.referencia = Regla::Referencia::Columna;
        r.columna = int(tienda);
      } else if (const auto m = columna.match(v); m.hasMatch() && m.captured(1).toInt() <= kNumPrecios) {
        r.referencia = Regla::Referencia::Columna;
        r.columna = m.captured(1).toInt() - 1;
      } else {
        return falla("no es una referencia: menor, segundo, mediana, promedio o columna1 a columna" + QString::number(kNumPrecios) +
                     " (o el nombre del comercio).");
      }
    } else if (clave == "ajuste") {
      // A trailing '%' makes the value a percentage: "-1%" is -10000, meaning -1 %. Otherwise it
      // is an amount: "-0,50" is -5000.
      const bool porcentaje = v.endsWith('%');
      const std::optional<qint64> n = numero(porcentaje ? v.chopped(1) : v);
      if (!n) return falla("no es un ajuste: un porcentaje (-1%) o un importe (-0,50), con su signo, con 4 decimales a lo sumo.");
      // At -100 % or less, ref·(1 + p/100) would be zero or negative for any reference.
      if (porcentaje && *n <= -100 * 10000) return falla("no es un ajuste: un porcentaje de -100 % o menos no deja precio.");
      (porcentaje ? r.ajustePorcentaje : r.ajusteImporte) = *n;
    } else if (clave == "terminacion") {
      const std::optional<qint64> n = numero(v);
      // "0,99" is 9900. "terminacion=0" still counts as set, so results round to whole units.
      if (!n || *n < 0 || *n >= 10000) return falla("no es una terminación: los centavos, de 0 a 0,99 (0,99).");
      r.terminacion = *n;
    } else if (clave == "multiplo") {
      const std::optional<qint64> n = numero(v);
      if (!n || *n <= 0) return falla("no es un múltiplo: un importe mayor que 0 (0,05).");
      r.multiplo = *n;
    } else if (clave == "tope") {
      const std::optional<qint64> n = v.endsWith('%') && !v.startsWith('-') && !v.startsWith('+') ? numero(v.chopped(1)) : std::nullopt;
      if (!n || *n < 0) return falla("no es un tope: un porcentaje sin signo (20%).");
      r.tope = *n;
    } else {
      return falla("no es una clave de regla: referencia, ajuste, terminacion, multiplo o tope.");
    }
  }
  // This is checked after the loop because either key may come first.
  if (r.terminacion && r.multiplo) l.error = "Una regla lleva terminacion o multiplo, no los dos.";
  return l;
}

std::array<basic::Currency, kNumPrecios> Importes(const PreciosLinea& precios) {
  std::array<basic::Currency, kNumPrecios> v;
  for (size_t k = 0; k < v.size(); ++k) v[k] = precios[k].importe();
  return v;
}

std::optional<basic::Currency> MenorPrecio(const std::array<basic::Currency, kNumPrecios>& precios) {
  std::optional<basic::Currency> menor;
  for (const basic::Currency& v : precios)
    if (v.raw() != 0 && (!menor || v < *menor)) menor = v;
  return menor;
}

Calculo Aplicar(const Regla& r, const PreciosLinea& precios, double venta) {
  Calculo c;
  // Read as the stored line reads them; only the prices that are not 0 count.
  const std::array<basic::Currency, kNumPrecios> importes = Importes(precios);
  const std::optional<basic::Currency> menor = MenorPrecio(importes);
  // Starts true so every early return leaves no draft.
  c.sinBorrador = true;
  if (!menor) return c;
  std::vector<Exacto> p;
  for (const basic::Currency& v : importes)
    if (v.raw() != 0) p.push_back(exacto(v));
  std::sort(p.begin(), p.end());
  Exacto ref;
  switch (r.referencia) {
    case Regla::Referencia::Menor: ref = exacto(*menor); break;
    case Regla::Referencia::Segundo: {
      // `upper_bound` skips every copy of the lowest price. Prices 10, 10, 12 give 12; when all
      // prices are equal, the lowest is used.
      const auto otro = std::upper_bound(p.begin(), p.end(), p.front());
      ref = otro == p.end() ? p.front() : *otro;
      break;
    }
    case Regla::Referencia::Mediana:
      // Prices 10, 12, 15, 20 give (12 + 15) / 2 = 13.5.
      ref = p.size() % 2 ? p[p.size() / 2] : (p[p.size() / 2 - 1] + p[p.size() / 2]) / 2;
      break;
    case Regla::Referencia::Promedio: {
      Exacto s;
      for (const Exacto& v : p) s += v;
      ref = s / long(p.size());
      break;
    }
    case Regla::Referencia::Columna: {
      const basic::Currency v = importes[size_t(r.columna)];
      ref = exacto(v.raw() != 0 ? v : *menor);  // that shop's price; the lowest when it has none
      break;
    }
  }
  Exacto x = ref;
  // With ref 10, "-1%" gives 9.90 and "-0,50" gives 9.50. Both adjustments start from ref.
  if (r.ajustePorcentaje) x = ref * (1 + exacto(*r.ajustePorcentaje) / 100);
  if (r.ajusteImporte) x = ref + exacto(*r.ajusteImporte);
  c.referencia = doble(ref);
  // Set before any early return, so a non-positive result still reports its value.
  c.ajustado = c.terminado = doble(x);
  if (x <= 0) return c;  // no ending or cap makes a price of that
  // An ending rounds with step 1 around that ending. A multiple rounds from 0: x = 12.37 with
  // multiple 0,05 gives 12.35, since 0.02 ≤ 0.03.
  if (r.terminacion) x = cercano(x, exacto(*r.terminacion), Exacto(1));
  else if (r.multiplo) x = cercano(x, Exacto(0), exacto(*r.multiplo));
  c.terminado = doble(x);
  if (r.tope && venta > 0) {
    // With a sale price of 100 and a 20 % cap, the band is 80 to 120, and 125 becomes 120. The
    // clamp comes after rounding, so a clamped price may lose its ending.
    const Exacto v = exacto(std::llround(venta * 10000.0)), t = exacto(*r.tope) / 100;
    const Exacto bajo = v * (1 - t), alto = v * (1 + t);
    const Exacto antes = x;
    if (x < bajo) x = bajo;
    if (x > alto) x = alto;
    c.topeado = x != antes;
  }
  // Cents, half a cent up.
  const mpz_class centavos = piso(x * 100 + Exacto(1, 2));
  c.centavos = centavos.get_si();
  c.resultado = double(c.centavos) / 100.0;
  c.sinBorrador = c.centavos <= 0;
  return c;
}

QString Regla::Describir() const { return Describir(TitulosPrecio()); }

QString Regla::Describir(const QStringList& titulos) const {
  QString s;
  switch (referencia) {
    case Referencia::Menor: s = "El menor de los precios relevados"; break;
    case Referencia::Segundo: s = "El segundo menor de los precios relevados"; break;
    case Referencia::Mediana: s = "Mediana de los precios relevados"; break;
    case Referencia::Promedio: s = "Promedio de los precios relevados"; break;
    case Referencia::Columna:
      // `value` returns "" for a column past the titles, so the column's number is shown instead.
      s = titulos.value(columna).trimmed().isEmpty() ? "El precio de la columna " + QString::number(columna + 1) + " (el menor si está vacía)"
                                                      : "El precio de " + titulos.value(columna).trimmed() + " (el menor si no lo tiene)";
      break;
  }
  if (ajustePorcentaje && *ajustePorcentaje != 0)
    s += ", " + cifra(*ajustePorcentaje) + " % " + (*ajustePorcentaje < 0 ? "menos" : "más");
  if (ajusteImporte && *ajusteImporte != 0) s += ", " + importe4(*ajusteImporte) + (*ajusteImporte < 0 ? " menos" : " más");
  if (terminacion) {
    // 9900 gives "9900" after `mid(2)`, trimmed to "99". 500 gives "05". 9950 gives "995". At
    // least two digits are always kept.
    QString cents = QString::number(double(*terminacion) / 10000.0, 'f', 4).mid(2);
    while (cents.size() > 2 && cents.endsWith('0')) cents.chop(1);
    s += ", terminado en ," + cents;
  }
  if (multiplo) s += ", redondeado a múltiplos de " + importe4(*multiplo);
  s += tope ? ", a lo sumo " + cifra(*tope) + " % del precio de venta" : QString(", sin tope");
  return s;
}

QString PreciosRelevados(const PreciosLinea& precios) {
  QStringList p;
  for (const Precio& t : precios) {
    const double v = t.valor();
    // A zero price, meaning none was surveyed, shows as "-".
    p << (v == 0 ? QString("-") : basic::Format(v, "########0.00"));
  }
  return p.join(" / ");
}

QStringList ClavesRegla(const QString& idLista, const QString& grupo) {
  QStringList c;
  // Keys come from the most specific to the general one: list id, then group, then the bare key.
  // Ids are trimmed and upper-cased; blank ones are left out.
  if (!idLista.trimmed().isEmpty()) c << kClaveRegla + "_" + idLista.trimmed().toUpper();
  if (!grupo.trimmed().isEmpty()) c << kClaveRegla + "_" + grupo.trimmed().toUpper();
  c << kClaveRegla;
  return c;
}

}  // namespace compulsa
