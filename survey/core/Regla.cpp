#include "Regla.h"
#include "Format.h"
#include "Registry.h"
#include "Utilities.h"
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace compulsa {

namespace {
// Amounts as a typed price reads them: "0,99" and "0.99" alike.
std::optional<double> numero(QString t) {
  t = t.trimmed().replace(',', '.');
  static const QRegularExpression re(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)");
  if (!re.match(t).hasMatch()) return std::nullopt;
  return t.toDouble();
}
// Four decimals, the stored amounts' precision: 0,1 + 0,2 is 0,3.
double cuatro(double v) { return std::round(v * 10000.0) / 10000.0; }
QString importe(double v) { return QString::number(v, 'f', 2).replace('.', ','); }
QString cifra(double v) {
  QString s = QString::number(v, 'f', 4);
  while (s.endsWith('0')) s.chop(1);
  if (s.endsWith('.')) s.chop(1);
  return s.replace('.', ',');
}
// The nearest of `bajo` and `bajo + paso` to `x` (units of 1/10000); a tie goes down, and a price
// is never 0 or less.
double cercano(double x, long long bajo, long long paso) {
  const long long X = std::llround(x * 10000.0);
  long long v = (X - bajo <= bajo + paso - X) ? bajo : bajo + paso;
  if (v <= 0) v = bajo + paso;
  return double(v) / 10000.0;
}
}  // namespace

LecturaRegla LeerRegla(const QString& texto) {
  LecturaRegla l;
  Regla& r = l.regla;
  r.texto = texto.trimmed();
  QStringList vistas;
  for (const QString& item : texto.split(';')) {
    if (item.trimmed().isEmpty()) continue;
    const qsizetype igual = item.indexOf('=');
    const QString clave = item.left(igual).trimmed().toLower();
    const QString valor = igual < 0 ? QString() : item.mid(igual + 1).trimmed();
    const QString v = valor.toLower();
    auto falla = [&](const QString& porque) {
      l.error = "«" + item.trimmed() + "» " + porque;
      return l;
    };
    if (igual < 0 || valor.isEmpty()) return falla("no tiene la forma clave=valor.");
    if (vistas.contains(clave)) return falla("repite la clave " + clave + ".");
    vistas << clave;
    if (clave == "referencia") {
      static const QRegularExpression columna("^columna([1-9])$");
      if (v == "menor") r.referencia = Regla::Referencia::Menor;
      else if (v == "segundo") r.referencia = Regla::Referencia::Segundo;
      else if (v == "mediana") r.referencia = Regla::Referencia::Mediana;
      else if (v == "promedio") r.referencia = Regla::Referencia::Promedio;
      else if (const auto m = columna.match(v); m.hasMatch() && m.captured(1).toInt() <= kNumPrecios) {
        r.referencia = Regla::Referencia::Columna;
        r.columna = m.captured(1).toInt() - 1;
      } else {
        return falla("no es una referencia: menor, segundo, mediana, promedio o columna1 a columna" + QString::number(kNumPrecios) + ".");
      }
    } else if (clave == "ajuste") {
      const bool porcentaje = v.endsWith('%');
      const std::optional<double> n = numero(porcentaje ? v.chopped(1) : v);
      if (!n) return falla("no es un ajuste: un porcentaje (-1%) o un importe (-0,50), con su signo.");
      (porcentaje ? r.ajustePorcentaje : r.ajusteImporte) = *n;
    } else if (clave == "terminacion") {
      const std::optional<double> n = numero(v);
      if (!n || *n < 0 || *n >= 1) return falla("no es una terminación: los centavos, de 0 a 0,99 (0,99).");
      r.terminacion = *n;
    } else if (clave == "multiplo") {
      const std::optional<double> n = numero(v);
      if (!n || *n <= 0) return falla("no es un múltiplo: un importe mayor que 0 (0,05).");
      r.multiplo = *n;
    } else if (clave == "tope") {
      const std::optional<double> n = v.endsWith('%') ? numero(v.chopped(1)) : std::nullopt;
      if (!n || *n < 0) return falla("no es un tope: un porcentaje sin signo (20%).");
      r.tope = *n;
    } else {
      return falla("no es una clave de regla: referencia, ajuste, terminacion, multiplo o tope.");
    }
  }
  if (r.terminacion && r.multiplo) l.error = "Una regla lleva terminacion o multiplo, no los dos.";
  return l;
}

Calculo Aplicar(const Regla& r, const std::array<QString, kNumPrecios>& precios, double venta) {
  Calculo c;
  // Read as the stored line reads them; only the prices that are not 0 count.
  std::vector<double> p;
  for (const QString& t : precios)
    if (const double v = kordo2::utilities().TextToCurrency(t).toDouble(); v != 0) p.push_back(v);
  if (p.empty()) return c;
  std::sort(p.begin(), p.end());
  switch (r.referencia) {
    case Regla::Referencia::Menor: c.referencia = p.front(); break;
    case Regla::Referencia::Segundo: {
      const auto otro = std::upper_bound(p.begin(), p.end(), p.front());
      c.referencia = otro == p.end() ? p.front() : *otro;
      break;
    }
    case Regla::Referencia::Mediana:
      c.referencia = p.size() % 2 ? p[p.size() / 2] : (p[p.size() / 2 - 1] + p[p.size() / 2]) / 2;
      break;
    case Regla::Referencia::Promedio: {
      double s = 0;
      for (double v : p) s += v;
      c.referencia = s / double(p.size());
      break;
    }
    case Regla::Referencia::Columna: {
      const double v = kordo2::utilities().TextToCurrency(precios[size_t(r.columna)]).toDouble();
      c.referencia = v != 0 ? v : p.front();  // that shop's price; the lowest when it has none
      break;
    }
  }
  c.referencia = cuatro(c.referencia);
  c.ajustado = c.referencia;
  if (r.ajustePorcentaje) c.ajustado = cuatro(c.referencia * (1 + *r.ajustePorcentaje / 100));
  if (r.ajusteImporte) c.ajustado = cuatro(c.referencia + *r.ajusteImporte);
  c.terminado = c.ajustado;
  if (r.terminacion) {
    const long long E = std::llround(*r.terminacion * 10000.0);
    const long long X = std::llround(c.ajustado * 10000.0);
    const long long k = (X - E) >= 0 ? (X - E) / 10000 : -((E - X + 9999) / 10000);
    c.terminado = cercano(c.ajustado, k * 10000 + E, 10000);
  } else if (r.multiplo) {
    const long long M = std::llround(*r.multiplo * 10000.0);
    c.terminado = cercano(c.ajustado, (std::llround(c.ajustado * 10000.0) / M) * M, M);
  }
  c.resultado = c.terminado;
  if (r.tope && venta > 0) {
    const double bajo = cuatro(venta * (1 - *r.tope / 100)), alto = cuatro(venta * (1 + *r.tope / 100));
    c.resultado = std::clamp(c.terminado, bajo, alto);
    c.topeado = c.resultado != c.terminado;
  }
  return c;
}

QString Regla::Describir() const {
  QString s;
  switch (referencia) {
    case Referencia::Menor: s = "El menor de los precios relevados"; break;
    case Referencia::Segundo: s = "El segundo menor de los precios relevados"; break;
    case Referencia::Mediana: s = "Mediana de los precios relevados"; break;
    case Referencia::Promedio: s = "Promedio de los precios relevados"; break;
    case Referencia::Columna: s = "El precio de la columna " + QString::number(columna + 1) + " (el menor si está vacía)"; break;
  }
  if (ajustePorcentaje && *ajustePorcentaje != 0)
    s += ", " + cifra(std::abs(*ajustePorcentaje)) + " % " + (*ajustePorcentaje < 0 ? "menos" : "más");
  if (ajusteImporte && *ajusteImporte != 0) s += ", " + importe(std::abs(*ajusteImporte)) + (*ajusteImporte < 0 ? " menos" : " más");
  if (terminacion) s += ", terminado en ," + QString::number(std::llround(*terminacion * 100)).rightJustified(2, '0');
  if (multiplo) s += ", redondeado a múltiplos de " + importe(*multiplo);
  s += tope ? ", a lo sumo " + cifra(*tope) + " % del precio de venta" : QString(", sin tope");
  return s;
}

QString PreciosRelevados(const std::array<QString, kNumPrecios>& precios) {
  QStringList p;
  for (const QString& t : precios) p << (kordo2::utilities().TextToCurrency(t).toDouble() == 0 ? QString("-") : t.trimmed());
  return p.join(" / ");
}

QStringList ClavesRegla(const QString& idLista, const QString& grupo) {
  QStringList c;
  if (!idLista.trimmed().isEmpty()) c << kClaveRegla + "_" + idLista.trimmed().toUpper();
  if (!grupo.trimmed().isEmpty()) c << kClaveRegla + "_" + grupo.trimmed().toUpper();
  c << kClaveRegla;
  return c;
}

}  // namespace compulsa
