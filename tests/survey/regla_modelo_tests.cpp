#include "Regla.h"
#include <gtest/gtest.h>
#include <array>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace compulsa;

// An independent model of what a price rule makes of a line's prices, in exact rational
// arithmetic (no binary floating point anywhere in it), checked against Aplicar on fixed cases
// and on many reproducible random ones.
namespace {

using i128 = __int128;

i128 Mcd(i128 a, i128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    const i128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// An exact fraction, always reduced with a positive denominator.
struct Q {
  i128 n = 0, d = 1;
  Q() = default;
  Q(i128 num, i128 den = 1) : n(num), d(den) {
    if (d < 0) n = -n, d = -d;
    const i128 g = Mcd(n, d);
    if (g > 1) n /= g, d /= g;
  }
};
Q operator+(Q a, Q b) { return Q(a.n * b.d + b.n * a.d, a.d * b.d); }
Q operator-(Q a, Q b) { return Q(a.n * b.d - b.n * a.d, a.d * b.d); }
Q operator*(Q a, Q b) { return Q(a.n * b.n, a.d * b.d); }
Q operator/(Q a, Q b) { return Q(a.n * b.d, a.d * b.n); }
bool operator<(Q a, Q b) { return a.n * b.d < b.n * a.d; }
bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
bool operator!=(Q a, Q b) { return !(a == b); }
bool operator<=(Q a, Q b) { return !(b < a); }
bool operator>(Q a, Q b) { return b < a; }

i128 Piso(Q q) {
  i128 f = q.n / q.d;
  if (q.n % q.d != 0 && q.n < 0) --f;
  return f;
}
i128 Diez(int k) {
  i128 p = 1;
  while (k-- > 0) p *= 10;
  return p;
}
bool EsEntero(Q q) { return q.d == 1; }

// Exactly `decimales` digits after a decimal comma; the value must fit them.
std::string Texto(Q v, int decimales) {
  const Q escalado = v * Q(Diez(decimales));
  i128 u = escalado.n;
  std::string signo = u < 0 ? "-" : "";
  if (u < 0) u = -u;
  const i128 p = Diez(decimales);
  auto cifras = [](i128 x, int ancho) {
    std::string s;
    do {
      s.insert(s.begin(), char('0' + int(x % 10)));
      x /= 10;
    } while (x != 0);
    while (int(s.size()) < ancho) s.insert(s.begin(), '0');
    return s;
  };
  std::string s = signo + cifras(u / p, 1);
  if (decimales > 0) s += "," + cifras(u % p, decimales);
  return s;
}
int DecimalesMinimos(Q v) {
  for (int k = 0; k <= 8; ++k)
    if (EsEntero(v * Q(Diez(k)))) return k;
  return -1;
}
double Aprox(Q q) { return double(q.n) / double(q.d); }

// The model's own reading of an amount: sign, thousands points, decimal comma.
Q Exacto(std::string s) {
  bool negativo = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negativo = s[0] == '-';
    s.erase(0, 1);
  }
  i128 entero = 0, frac = 0;
  int decimales = 0;
  bool enDecimales = false;
  for (char c : s) {
    if (c == '.') continue;
    if (c == ',') {
      enDecimales = true;
      continue;
    }
    if (c < '0' || c > '9') throw std::runtime_error("importe ilegible: " + s);
    if (enDecimales) {
      frac = frac * 10 + (c - '0');
      ++decimales;
    } else {
      entero = entero * 10 + (c - '0');
    }
  }
  const Q v = Q(entero) + Q(frac, Diez(decimales));
  return negativo ? Q(0) - v : v;
}

std::string Minusculas(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}
std::string Recortado(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

enum class Ref { Menor, Segundo, Mediana, Promedio, Columna };

struct Modelo {
  Ref ref = Ref::Menor;
  int col = 0;
  std::optional<Q> porcentaje, importe, terminacion, multiplo, tope;
};

// The model's own reading of a rule text (only texts the reader accepts reach it).
Modelo LeerModelo(const std::string& texto) {
  Modelo m;
  std::stringstream items(texto);
  std::string item;
  while (std::getline(items, item, ';')) {
    item = Recortado(item);
    if (item.empty()) continue;
    const size_t igual = item.find('=');
    const std::string clave = Minusculas(Recortado(item.substr(0, igual)));
    std::string valor = Recortado(item.substr(igual + 1));
    const bool pct = !valor.empty() && valor.back() == '%';
    if (pct) valor.pop_back();
    if (clave == "referencia") {
      const std::string v = Minusculas(valor);
      if (v == "menor") m.ref = Ref::Menor;
      else if (v == "segundo") m.ref = Ref::Segundo;
      else if (v == "mediana") m.ref = Ref::Mediana;
      else if (v == "promedio") m.ref = Ref::Promedio;
      else if (v.rfind("columna", 0) == 0) m.ref = Ref::Columna, m.col = std::stoi(v.substr(7)) - 1;
      else throw std::runtime_error("referencia: " + v);
    } else if (clave == "ajuste") {
      (pct ? m.porcentaje : m.importe) = Exacto(valor);
    } else if (clave == "terminacion" || clave == "terminaci\xc3\xb3n") {
      m.terminacion = Exacto(valor);
    } else if (clave == "multiplo") {
      m.multiplo = Exacto(valor);
    } else if (clave == "tope") {
      m.tope = Exacto(valor);
    } else {
      throw std::runtime_error("clave: " + clave);
    }
  }
  return m;
}

struct Esperado {
  bool sinBorrador = false;
  long long centavos = 0;
  bool topeado = false;
  Q antesDelTope;  // the adjusted and ended price, before the cap
  // What the case reached, to show the random cases cover each edge.
  bool sinPrecios = false, ajustadoNoPositivo = false, centavosNoPositivos = false;
  bool empate = false, menorPositivo = false, medioCentavo = false, enElBorde = false;
  bool casiEmpate = false, casiMedio = false;  // within 0,0001 of the tie, not on it
};

// The nearest of the candidates base + k*paso (the lower on a tie; the smallest positive one
// when the chosen is 0 or less).
Q Cercano(Q x, Q base, Q paso, Esperado& e) {
  const Q c0 = base + Q(Piso((x - base) / paso)) * paso, c1 = c0 + paso;
  const Q lejos = (x - c0) - (c1 - x);  // twice the distance from the tie
  if (lejos == Q(0)) e.empate = true;
  else if ((lejos < Q(0) ? Q(0) - lejos : lejos) < Q(2, 10000)) e.casiEmpate = true;
  Q c = (x - c0 <= c1 - x) ? c0 : c1;
  if (c <= Q(0)) {
    e.menorPositivo = true;
    c = base + Q(Piso((Q(0) - base) / paso) + 1) * paso;
  }
  return c;
}

// precios: the prices' exact values (nullopt: empty); venta: nullopt when there is none.
Esperado Calcular(const Modelo& m, const std::array<std::optional<Q>, kNumPrecios>& precios,
                  std::optional<Q> venta) {
  Esperado e;
  std::vector<Q> cuentan;
  for (const auto& p : precios)
    if (p && *p != Q(0)) cuentan.push_back(*p);
  if (cuentan.empty()) {
    e.sinBorrador = e.sinPrecios = true;
    return e;
  }
  for (size_t i = 1; i < cuentan.size(); ++i)  // insertion sort: three at most
    for (size_t j = i; j > 0 && cuentan[j] < cuentan[j - 1]; --j) std::swap(cuentan[j], cuentan[j - 1]);
  const size_t n = cuentan.size();
  Q ref = cuentan[0];
  switch (m.ref) {
    case Ref::Menor:
      break;
    case Ref::Segundo:
      for (const Q& p : cuentan)
        if (p > cuentan[0]) {
          ref = p;
          break;
        }
      break;
    case Ref::Mediana:
      ref = n % 2 ? cuentan[n / 2] : (cuentan[n / 2 - 1] + cuentan[n / 2]) / Q(2);
      break;
    case Ref::Promedio: {
      Q suma;
      for (const Q& p : cuentan) suma = suma + p;
      ref = suma / Q(i128(n));
      break;
    }
    case Ref::Columna:
      if (precios[m.col] && *precios[m.col] != Q(0)) ref = *precios[m.col];
      break;
  }
  Q x = ref;
  if (m.porcentaje) x = ref * (Q(1) + *m.porcentaje / Q(100));
  if (m.importe) x = ref + *m.importe;
  if (x <= Q(0)) {
    e.sinBorrador = e.ajustadoNoPositivo = true;
    return e;
  }
  if (m.terminacion) x = Cercano(x, *m.terminacion, Q(1), e);
  if (m.multiplo) x = Cercano(x, Q(0), *m.multiplo, e);
  e.antesDelTope = x;
  if (m.tope && venta && *venta > Q(0)) {
    const Q bajo = *venta * (Q(1) - *m.tope / Q(100)), alto = *venta * (Q(1) + *m.tope / Q(100));
    e.enElBorde = x == bajo || x == alto;
    const Q y = x < bajo ? bajo : (alto < x ? alto : x);
    e.topeado = y != x;
    x = y;
  }
  const Q cien = x * Q(100);
  const Q resto = cien - Q(Piso(cien)) - Q(1, 2);
  e.medioCentavo = resto == Q(0);
  e.casiMedio = !e.medioCentavo && Q(-1, 100) < resto && resto < Q(1, 100);
  e.centavos = (long long)Piso(cien + Q(1, 2));
  if (e.centavos <= 0) e.sinBorrador = e.centavosNoPositivos = true;
  return e;
}

std::array<std::optional<Q>, kNumPrecios> Valores(const std::array<std::string, kNumPrecios>& textos) {
  std::array<std::optional<Q>, kNumPrecios> v;
  for (int i = 0; i < kNumPrecios; ++i)
    if (!textos[i].empty()) v[i] = Exacto(textos[i]);
  return v;
}

std::string Centavos(long long c) { return Texto(Q(c, 100), 2); }

// One case through the production code; an empty string when it agrees with the model.
std::string Diferencia(const std::string& regla, const std::array<std::string, kNumPrecios>& precios,
                       const std::string& ventaTexto, double venta, const Esperado& e) {
  std::ostringstream out;
  out << "regla \"" << regla << "\", precios \"" << precios[0] << "\" \"" << precios[1] << "\" \""
      << precios[2] << "\", venta " << ventaTexto << ": se espera "
      << (e.sinBorrador ? std::string("sin borrador")
                        : Centavos(e.centavos) + (e.topeado ? " (topeado)" : ""));
  const LecturaRegla l = LeerRegla(QString::fromUtf8(regla.c_str()));
  if (!l.error.isEmpty()) {
    out << ", la regla se rechaza: " << l.error.toStdString();
    return out.str();
  }
  PreciosLinea q;
  for (int i = 0; i < kNumPrecios; ++i) q[i] = QString::fromUtf8(precios[i].c_str());
  const Calculo c = Aplicar(l.regla, q, venta);
  const bool igual = c.sinBorrador == e.sinBorrador &&
                     (e.sinBorrador || (std::llround(c.resultado * 100) == e.centavos && c.topeado == e.topeado));
  if (igual) return "";
  out.precision(10);
  out << ", da " << (c.sinBorrador ? "sin borrador, " : "") << "resultado " << c.resultado
      << (c.topeado ? " (topeado)" : "") << " [referencia " << c.referencia << ", ajustado "
      << c.ajustado << ", terminado " << c.terminado << "]";
  return out.str();
}

// Reproducible choices: only mt19937_64's raw output, whose sequence the standard fixes.
struct Azar {
  std::mt19937_64 g;
  explicit Azar(uint64_t semilla) : g(semilla) {}
  int64_t Entre(int64_t a, int64_t b) { return a + int64_t(g() % uint64_t(b - a + 1)); }
  bool Si(int porCiento) { return Entre(1, 100) <= porCiento; }
  // A value with 0..4 decimals in [desde, hasta], and its text with exactly those decimals.
  std::pair<Q, std::string> Monto(Q desde, Q hasta, int decimales = -1) {
    const int d = decimales >= 0 ? decimales : int(Entre(0, 4));
    const Q escala(Diez(d));
    const i128 lo = -Piso(Q(0) - desde * escala), hi = Piso(hasta * escala);
    if (lo > hi) return Monto(desde, hasta, 4);
    const Q v(lo + i128(Entre(0, int64_t(hi - lo))), Diez(d));
    return {v, Texto(v, d)};
  }
  // A designed value's text: its own decimals, sometimes padded with zeros up to four.
  std::string TextoDe(Q v) {
    const int d = DecimalesMinimos(v);
    return Texto(v, int(Entre(d, 4)));
  }
  std::string Caso(const std::string& s) {  // any letter case
    switch (Entre(0, 2)) {
      case 0: return s;
      case 1: {
        std::string u = s;
        for (char& c : u)
          if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        return u;
      }
      default: {
        std::string u = s;
        if (!u.empty() && u[0] >= 'a' && u[0] <= 'z') u[0] = char(u[0] - 'a' + 'A');
        return u;
      }
    }
  }
};

const Q kMinimo(1, 100), kMaximo(999999999, 10000);

bool EsPrecio(Q v) { return kMinimo <= v && v <= kMaximo && EsEntero(v * Q(10000)); }

// The rule's parts as the generator chose them.
struct Partes {
  int ref = -1;  // -1: absent (the lowest), else a Ref
  int col = 0;
  int ajuste = 0;  // 0 none, 1 percent, 2 amount
  Q ajusteValor;
  std::string ajusteTexto;
  int fin = 0;  // 0 none, 1 ending, 2 multiple
  Q finValor;
  std::string finTexto;
  bool tope = false;
  Q topeValor;
  std::string topeTexto;
};

const char* kTerminaciones[] = {"0,99", "0,90", "0,50", "0,00", "0,49"};
const char* kMultiplos[] = {"0,05", "0,10", "0,25", "1", "5"};
const char* kTopes[] = {"5", "10", "20", "33,3"};
// Percents that turn a designed target back into a price of 4 decimals more often than not.
const char* kPorcentajesExactos[] = {"-60", "-50", "-37,5", "-20", "-36", "0",  "25", "60",
                                     "56,25", "-12,5", "12,5", "20", "-25", "10", "-10", "-4",
                                     "28", "-52", "50", "5", "-5", "2,5", "-2,5", "1"};

std::string Signado(Azar& a, Q v, int decimales) {
  if (v < Q(0)) return Texto(v, decimales);
  return (a.Si(30) ? "+" : "") + Texto(v, decimales);
}

void AjustePorcentaje(Azar& a, Partes& p, bool exacto) {
  p.ajuste = 1;
  if (exacto) {
    const std::string t = kPorcentajesExactos[a.Entre(0, std::size(kPorcentajesExactos) - 1)];
    p.ajusteValor = Exacto(t);
    p.ajusteTexto = Signado(a, p.ajusteValor, DecimalesMinimos(p.ajusteValor)) + "%";
    return;
  }
  const int d = int(a.Entre(0, 2));
  p.ajusteValor = Q(a.Entre(-60 * int64_t(Diez(d)), 60 * int64_t(Diez(d))), Diez(d));
  p.ajusteTexto = Signado(a, p.ajusteValor, d) + "%";
}
void AjusteImporte(Azar& a, Partes& p, bool negativo) {
  p.ajuste = 2;
  const int d = int(a.Entre(0, 2));
  const int64_t u = 5 * int64_t(Diez(d));
  p.ajusteValor = Q(negativo ? a.Entre(-u, -1) : a.Entre(-u, u), Diez(d));
  p.ajusteTexto = Signado(a, p.ajusteValor, d);
}
void Fin(Azar& a, Partes& p, bool obligatorio) {
  p.fin = obligatorio ? int(a.Entre(1, 2)) : int(a.Entre(0, 2));
  if (p.fin == 1) p.finTexto = kTerminaciones[a.Entre(0, 4)];
  if (p.fin == 2) p.finTexto = kMultiplos[a.Entre(0, 4)];
  if (p.fin) p.finValor = Exacto(p.finTexto);
}
void Tope(Azar& a, Partes& p) {
  p.tope = true;
  p.topeTexto = kTopes[a.Entre(0, 3)];
  p.topeValor = Exacto(p.topeTexto);
}

std::string TextoRegla(Azar& a, const Partes& p) {
  static const char* kRefs[] = {"menor", "segundo", "mediana", "promedio", "columna"};
  std::vector<std::string> items;
  if (p.ref >= 0) {
    std::string v = kRefs[p.ref];
    if (p.ref == int(Ref::Columna)) v += std::to_string(p.col + 1);
    items.push_back(a.Caso("referencia") + "=" + a.Caso(v));
  }
  if (p.ajuste) items.push_back(a.Caso("ajuste") + "=" + p.ajusteTexto);
  if (p.fin == 1) items.push_back(a.Caso("terminacion") + "=" + p.finTexto);
  if (p.fin == 2) items.push_back(a.Caso("multiplo") + "=" + p.finTexto);
  if (p.tope) items.push_back(a.Caso("tope") + "=" + p.topeTexto + "%");
  for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[size_t(a.Entre(0, int64_t(i) - 1))]);
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) s += (i ? (a.Si(20) ? "; " : ";") : "") + items[i];
  if (!s.empty() && a.Si(10)) s += ";";
  return s;
}

std::string PrecioAzar(Azar& a) {
  const int64_t r = a.Entre(1, 10);
  if (r <= 3) return a.Monto(kMinimo, Q(2)).second;
  if (r <= 8) return a.Monto(Q(1), Q(500)).second;
  return a.Monto(Q(500), kMaximo).second;
}
std::string CeldaAzar(Azar& a) {
  const int64_t r = a.Entre(1, 100);
  if (r <= 15) return "";
  if (r <= 25) return "0";
  return PrecioAzar(a);
}

// Prices whose reference (of the rule's kind) is exactly r.
std::array<std::string, kNumPrecios> Colocar(Azar& a, const Partes& p, Q r) {
  std::array<std::string, kNumPrecios> s;
  int orden[kNumPrecios] = {0, 1, 2};
  for (int i = kNumPrecios; i > 1; --i) std::swap(orden[i - 1], orden[a.Entre(0, i - 1)]);
  const std::string rt = a.TextoDe(r);
  auto vacia = [&] { return a.Si(60) ? std::string() : std::string("0"); };
  auto mayor = [&] { return a.Monto(r + Q(1, 10000), r * Q(3) + Q(1)).second; };
  const bool hayMenor = r > kMinimo;
  auto menor = [&] { return a.Monto(kMinimo, r - Q(1, 10000)).second; };
  const int ref = p.ref < 0 ? int(Ref::Menor) : p.ref;
  switch (Ref(ref)) {
    case Ref::Menor:
      s[orden[0]] = rt;
      for (int i = 1; i < kNumPrecios; ++i) s[orden[i]] = a.Si(40) ? vacia() : a.Si(15) ? rt : mayor();
      break;
    case Ref::Segundo:
      s[orden[0]] = rt;
      if (hayMenor && a.Si(75)) {
        s[orden[1]] = menor();
        const int64_t t = a.Entre(0, 3);
        s[orden[2]] = t == 0 ? vacia() : t == 1 ? s[orden[1]] : t == 2 ? rt : mayor();
      } else {
        for (int i = 1; i < kNumPrecios; ++i) s[orden[i]] = a.Si(50) ? vacia() : rt;
      }
      break;
    case Ref::Mediana: {
      const int64_t t = a.Entre(0, 9);
      s[orden[0]] = rt;
      if (t < 4) {
        s[orden[1]] = hayMenor && a.Si(85) ? menor() : rt;
        s[orden[2]] = a.Si(85) ? mayor() : rt;
      } else if (t < 7) {
        s[orden[1]] = vacia();
        s[orden[2]] = vacia();
      } else {
        s[orden[1]] = rt;
        s[orden[2]] = vacia();
      }
      break;
    }
    case Ref::Promedio: {
      const int64_t t = a.Entre(0, 9);
      const Q hueco = r - kMinimo;
      if (t < 4 || hueco < Q(1, 10000)) {
        s[orden[0]] = rt;
        s[orden[1]] = vacia();
        s[orden[2]] = vacia();
      } else {
        const Q d = a.Monto(Q(1, 10000), hueco < Q(50) ? hueco : Q(50), 4).first;
        s[orden[0]] = a.TextoDe(r - d);
        s[orden[1]] = a.TextoDe(r + d);
        s[orden[2]] = t < 7 ? vacia() : rt;
      }
      break;
    }
    case Ref::Columna:
      s[p.col] = rt;
      for (int i = 0; i < kNumPrecios; ++i)
        if (i != p.col) s[i] = CeldaAzar(a);
      break;
  }
  return s;
}

// The reference that the adjustment turns into exactly t, when it is a price; or with `decimales`
// (2..4), the price of that many decimals nearest to it, which lands the adjusted price near t.
std::optional<Q> HaciaAtras(const Partes& p, Q t, int decimales = 0) {
  Q r = t;
  if (p.ajuste == 1) r = t / (Q(1) + p.ajusteValor / Q(100));
  if (p.ajuste == 2) r = t - p.ajusteValor;
  if (decimales) r = Q(Piso(r * Q(Diez(decimales)) + Q(1, 2)), Diez(decimales));
  if (!EsPrecio(r)) return std::nullopt;
  return r;
}

void ReferenciaAzar(Azar& a, Partes& p) {
  p.ref = int(a.Entre(-1, 4));
  p.col = int(a.Entre(0, kNumPrecios - 1));
}
void AjusteAzar(Azar& a, Partes& p, bool exacto) {
  const int64_t t = a.Entre(0, 9);
  if (t < 3) return;
  if (t < 7) AjustePorcentaje(a, p, exacto && a.Si(80));
  else AjusteImporte(a, p, false);
}

struct CasoAzar {
  std::string regla;
  std::array<std::string, kNumPrecios> precios;
  std::string ventaTexto = "-1";
  std::optional<Q> venta;  // nullopt: -1 or 0
  double ventaDouble = -1;
  std::string escenario;
};

void VentaAzar(Azar& a, CasoAzar& c) {
  const int64_t t = a.Entre(0, 9);
  if (t < 4) return;  // -1
  if (t < 5) {
    c.ventaTexto = "0";
    c.ventaDouble = 0;
    return;
  }
  const auto [v, texto] = a.Monto(kMinimo, Q(1500));
  c.venta = v, c.ventaTexto = texto;
  c.ventaDouble = Aprox(v);
}
// A sale price that is v exactly (a decimal of up to 4 places: its double is the nearest).
void Venta(CasoAzar& c, Q v) {
  c.venta = v;
  c.ventaTexto = Texto(v, DecimalesMinimos(v));
  c.ventaDouble = double(v.n) / double(v.d);
}

// A rule with an ending and a cap, and prices mostly valid: what it gives before the cap.
Esperado ConTope(Azar& a, Partes& p, CasoAzar& c) {
  ReferenciaAzar(a, p);
  AjusteAzar(a, p, false);
  Fin(a, p, true);
  Tope(a, p);
  for (auto& s : c.precios) s = a.Si(15) ? CeldaAzar(a) : a.Monto(Q(1), Q(800)).second;
  return Calcular(LeerModelo(TextoRegla(a, p)), Valores(c.precios), std::nullopt);
}

CasoAzar Generar(Azar& a) {
  CasoAzar c;
  Partes p;
  const int64_t escenario = a.Entre(1, 100);
  if (escenario <= 30) {
    // Anything at all.
    c.escenario = "libre";
    ReferenciaAzar(a, p);
    AjusteAzar(a, p, false);
    Fin(a, p, false);
    if (a.Si(40)) Tope(a, p);
    for (auto& s : c.precios) s = CeldaAzar(a);
    VentaAzar(a, c);
  } else if (escenario <= 45) {
    // Small prices pushed to 0 or less, or near it.
    c.escenario = "pequenos";
    ReferenciaAzar(a, p);
    if (a.Si(75)) AjusteImporte(a, p, true);
    else AjustePorcentaje(a, p, false);
    Fin(a, p, false);
    if (a.Si(30)) Tope(a, p);
    for (auto& s : c.precios) s = a.Si(20) ? (a.Si(50) ? "" : "0") : a.Monto(kMinimo, Q(3, 2)).second;
    VentaAzar(a, c);
  } else if (escenario <= 75) {
    // The adjusted price lands exactly between two candidates of the ending or the multiple
    // (scenario "empate"), or exactly on half a cent without an ending ("medio").
    const bool empate = escenario <= 65;
    c.escenario = empate ? "empate" : "medio";
    ReferenciaAzar(a, p);
    // Near ties come from a percent whose reference had to be rounded to a price; a result
    // under a cent from a price lowered by an amount.
    const bool diminuto = !empate && a.Si(35), casi = !diminuto && a.Si(30);
    if (diminuto) AjusteImporte(a, p, true);
    else if (casi) AjustePorcentaje(a, p, false);
    else AjusteAzar(a, p, true);
    if (empate) Fin(a, p, true);
    if (a.Si(20)) Tope(a, p);
    std::optional<Q> r;
    for (int intento = 0; intento < 40 && !r; ++intento) {
      Q t;
      if (diminuto) {
        t = Q(a.Entre(1, 50), 10000);  // under half a cent, or just half of one
      } else if (!empate) {
        t = Q(a.Si(20) ? a.Entre(0, 30) : a.Entre(0, 200000), 100) + Q(1, 200);
      } else if (p.fin == 1) {
        t = Q(a.Si(20) ? a.Entre(-1, 3) : a.Entre(0, 3000)) + p.finValor + Q(1, 2);
      } else {
        const i128 k = a.Si(20) ? a.Entre(-1, 4) : i128(a.Entre(0, 3000)) * p.finValor.d / p.finValor.n;
        t = Q(k) * p.finValor + p.finValor / Q(2);
      }
      r = HaciaAtras(p, t, casi ? int(a.Entre(2, 4)) : 0);
    }
    if (r) {
      c.precios = Colocar(a, p, *r);
    } else {
      c.escenario += "-fallido";
      for (auto& s : c.precios) s = CeldaAzar(a);
    }
    if (p.tope) VentaAzar(a, c);
  } else if (escenario <= 95) {
    // A sale price near the ended price: the cap binds on either side or not at all.
    c.escenario = "tope";
    const Esperado sinTope = ConTope(a, p, c);
    if (!sinTope.sinBorrador) {
      // The ended price times 0,5..1,6, cut to 0..4 decimals.
      const Q escala(Diez(int(a.Entre(0, 4))));
      const Q v = Q(Piso(sinTope.antesDelTope * Q(a.Entre(5000, 16000), 10000) * escala)) / escala;
      Venta(c, v > Q(0) ? v : kMinimo);
    } else {
      VentaAzar(a, c);
    }
  } else {
    // The ended price sits exactly on a bound of the cap: not moved.
    c.escenario = "borde";
    const Esperado sinTope = ConTope(a, p, c);
    bool hecho = false;
    for (int intento = 0; intento < 8 && !sinTope.sinBorrador && !hecho; ++intento) {
      const Q t = p.topeValor / Q(100);
      const Q v = sinTope.antesDelTope / (a.Si(50) ? Q(1) + t : Q(1) - t);
      if (EsPrecio(v)) {
        Venta(c, v);
        hecho = true;
      } else {
        Tope(a, p);  // another percent may fit
      }
    }
    if (!hecho) {
      c.escenario += "-fallido";
      VentaAzar(a, c);
    }
  }
  c.regla = TextoRegla(a, p);
  return c;
}

}  // namespace

// Cases with a known answer: the model and the production code must both give it.
TEST(ReglaModelo, NamedCases) {
  struct Caso {
    const char* regla;
    std::array<std::string, kNumPrecios> precios;
    const char* venta;
    const char* resultado;  // "" for no draft
    bool topeado;
  } casos[] = {
      {"ajuste=33,3%;terminacion=0,99", {"169,91", "", ""}, "-1", "226,99", false},
      {"ajuste=-33,3%;multiplo=0,05", {"15,03", "", ""}, "-1", "10,05", false},
      {"ajuste=-0,50", {"0,30", "", ""}, "-1", "", false},
      {"ajuste=-0,50", {"0,50", "", ""}, "-1", "", false},
      {"ajuste=-1;multiplo=0,10", {"0,03", "", ""}, "-1", "", false},
      {"ajuste=5%", {"10,37", "", ""}, "-1", "10,89", false},
      {"terminacion=0,99;tope=20%", {"150", "", ""}, "100", "120,00", true},
      {"multiplo=5;tope=12%", {"150", "", ""}, "100", "112,00", true},
      {"", {"10,885", "", ""}, "-1", "10,89", false},      // half a cent goes up
      {"", {"10,8849", "", ""}, "-1", "10,88", false},
      {"", {"1121,747", "", ""}, "-1", "1121,75", false},
      {"ajuste=25%;terminacion=0,50", {"8", "", ""}, "-1", "9,50", false},  // 10: a tie goes down
      {"terminacion=0,99", {"0,49", "", ""}, "-1", "0,99", false},  // the lower of the tie is -0,01
      {"multiplo=0,10", {"0,03", "", ""}, "-1", "0,10", false},     // the nearest is 0
      {"terminaci\xc3\xb3n=0,99", {"24,75", "", ""}, "-1", "24,99", false},
      {"ajuste=-1.000,50", {"1500", "", ""}, "-1", "499,50", false},
      {"referencia=promedio;ajuste=+0,5", {"10", "10", "0"}, "-1", "10,50", false},
      {"", {"", "0", ""}, "100", "", false},
  };
  for (const Caso& c : casos) {
    const Q venta = Exacto(c.venta);
    std::optional<Q> v;
    if (venta > Q(0)) v = venta;
    const Esperado e = Calcular(LeerModelo(c.regla), Valores(c.precios), v);
    const std::string quiere = *c.resultado ? c.resultado : "sin borrador";
    EXPECT_EQ(e.sinBorrador ? "sin borrador" : Centavos(e.centavos), quiere) << "model, " << c.regla;
    if (!e.sinBorrador) {
      EXPECT_EQ(e.topeado, c.topeado) << "model, " << c.regla;
    }
    const std::string d = Diferencia(c.regla, c.precios, c.venta, Aprox(venta), e);
    EXPECT_EQ(d, "");
  }
}

// What the reader refuses, and two writings it accepts.
TEST(ReglaModelo, ReaderRefusals) {
  struct Caso {
    const char* texto;
    bool acepta;
  } casos[] = {
      {"ajuste=-100%", false},  // a percent of -100 or less leaves nothing
      {"ajuste=-150%", false},
      {"terminacion=1", false},
      {"multiplo=0", false},
      {"tope=20", false},
      {"terminacion=0,99;multiplo=0,05", false},
      {"ajuste=-99,99%", true},
      {"terminaci\xc3\xb3n=0,99", true},
      {"ajuste=-1.000,50", true},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(LeerRegla(QString::fromUtf8(c.texto)).error.isEmpty(), c.acepta) << c.texto;
}

// Many random cases, the same on every run, against the model.
TEST(ReglaModelo, RandomCasesAgreeWithTheModel) {
  Azar a(20261213);
  constexpr int kCasos = 5000;
  int desacuerdos = 0;
  std::map<std::string, int> escenarios, alcanzados, porTipo;
  for (int i = 0; i < kCasos; ++i) {
    const CasoAzar c = Generar(a);
    const Esperado e = Calcular(LeerModelo(c.regla), Valores(c.precios), c.venta);
    ++escenarios[c.escenario];
    if (e.sinPrecios) ++alcanzados["sin precios"];
    if (e.ajustadoNoPositivo) ++alcanzados["ajustado <= 0"];
    if (e.centavosNoPositivos) ++alcanzados["0 centavos"];
    if (e.empate) ++alcanzados["empate"];
    if (e.menorPositivo) ++alcanzados["elegido <= 0: menor positivo"];
    if (e.medioCentavo) ++alcanzados["medio centavo"];
    if (e.casiEmpate) ++alcanzados["casi empate"];
    if (e.casiMedio) ++alcanzados["casi medio centavo"];
    if (e.topeado) ++alcanzados["topeado"];
    if (e.topeado && (Minusculas(c.regla).find("terminacion") != std::string::npos ||
         Minusculas(c.regla).find("multiplo") != std::string::npos))
      ++alcanzados["topeado con terminacion o multiplo"];
    if (e.enElBorde && !e.topeado) ++alcanzados["en el borde del tope"];
    if (!e.sinBorrador && !e.topeado) ++alcanzados["borrador sin tope"];
    const std::string d = Diferencia(c.regla, c.precios, c.ventaTexto, c.ventaDouble, e);
    if (d.empty()) continue;
    ++desacuerdos;
    // A few of each kind, so one kind of fault does not hide the others.
    const std::string tipo = e.sinBorrador ? "sin borrador" : e.topeado ? "topeado" : e.empate ? "empate"
                             : e.casiEmpate ? "casi empate" : e.medioCentavo ? "medio centavo"
                             : e.casiMedio ? "casi medio centavo" : "otro";
    if (++porTipo[tipo] <= 6) ADD_FAILURE() << "case " << i << " (" << c.escenario << "): " << d;
  }
  if (desacuerdos > 0) {
    std::ostringstream tipos;
    for (const auto& [k, n] : porTipo) tipos << k << " " << n << "; ";
    ADD_FAILURE() << desacuerdos << " of " << kCasos << " cases disagree, by what the model expects: " << tipos.str();
  }
  std::ostringstream resumen;
  for (const auto& [k, n] : escenarios) resumen << k << " " << n << "; ";
  resumen << "|| ";
  for (const auto& [k, n] : alcanzados) resumen << k << " " << n << "; ";
  std::cout << "[ReglaModelo] " << kCasos << " cases, " << desacuerdos << " disagree: " << resumen.str()
            << "\n";
  // The generator reaches every edge of the definition in a good share of the cases.
  for (const char* k : {"sin precios", "ajustado <= 0", "0 centavos", "empate", "elegido <= 0: menor positivo",
                        "medio centavo", "casi empate", "casi medio centavo", "topeado con terminacion o multiplo", "en el borde del tope",
                        "borrador sin tope"})
    EXPECT_GE(alcanzados[k], 20) << k << "\n" << resumen.str();
}
