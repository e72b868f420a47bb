/*
 * Gathers, for the codes of one page, each article's current and draft prices in the target's
 * lists and its latest finished survey, then answers row by row from memory. Leer drops duplicate
 * and blank codes by their trimmed, upper-case key, records each code's place, splits the codes
 * into stretches and reads the first one. De reads any other stretch the first time one of its
 * codes is asked for, and Texto, Desvio and Aviso all go through De. That is why the hashes and
 * the read flags are mutable.
 */
#include "AyudaPagina.h"
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Steps.h"
#include "Text.h"

namespace compulsa {

namespace {
QString importe(double v) { return basic::Format(v, "########0.00"); }
// The key of both datos_ and posicion_: a code written with other spacing or case still finds its
// entry.
QString clave(const QString& c) { return c.trimmed().toUpper(); }
// A price as the rest of the tool shows it: none, or 0 (an empty price kept as 0), is "-".
QString textoPrecio(const basic::Variant& v) { return v.isNull() || v.isEmpty() || v.toDouble() == 0 ? QString("-") : importe(v.toDouble()); }
}  // namespace

void AyudaPagina::Vaciar() {
  datos_.clear();
  posicion_.clear();
  leido_.clear();
  codigos_.clear();
}

void AyudaPagina::Leer(const QStringList& codigos, const QString& condicion, int clase, qint64 hoja) {
  Vaciar();
  condicion_ = condicion;
  clase_ = clase;
  hoja_ = hoja;
  conObjetivo_ = !condicion.isEmpty();
  posicion_.reserve(codigos.size());
  codigos_.reserve(codigos.size());
  for (const QString& c : codigos)
    if (const QString k = clave(c); !k.isEmpty() && !posicion_.contains(k)) {
      posicion_.insert(k, int(codigos_.size()));
      codigos_ << c;
    }
  // A page the grid offers is read whole; a longer one (every article appended) in stretches.
  tramo_ = codigos_.size() <= kPaginaMayor ? std::max<qsizetype>(1, codigos_.size()) : kTramo;
  // Ceiling division. 2500 codes exceed kPaginaMayor, so the stretches are 500 long and there are
  // 5 of them. 1200 codes make one stretch of 1200. No codes gives a stretch length of 1 (never a
  // zero divisor) and no stretches, so nothing is read.
  leido_.assign(size_t((codigos_.size() + tramo_ - 1) / tramo_), false);
  if (!leido_.empty()) leerTramo(0);
}

void AyudaPagina::leerTramo(int tramo) const {
  // The stretch is marked before the statement runs, so a read that fails and is skipped is not
  // tried again on later look-ups.
  leido_[size_t(tramo)] = true;
  QStringList literales;
  const qsizetype desde = qsizetype(tramo) * tramo_, hasta = std::min(codigos_.size(), desde + tramo_);
  for (qsizetype i = desde; i < hasta; ++i) {
    literales << ArticuloLiteral(codigos_[i]);
    // Each code of the stretch gets an entry even if the statement returns none of its rows. De
    // then finds it, and the loop at the end fills in its defaults.
    datos_.insert(clave(codigos_[i]), {});
  }
  const QString en = " IN (" + literales.join(",") + ")";
  const QString precio = "Precio" + QString::number(clase_);
  // One statement for the stretch: the current and draft prices of the target's lists ('P', 'B')
  // and every finished survey of the articles ('U', newest first).
  QStringList nulos;
  // The price parts pad the survey prices with NULLs, so every UNION ALL part has the same
  // columns.
  for (int k = 1; k <= compulsa::kNumPrecios; ++k) nulos << "NULL AS C" + QString::number(k);
  QStringList partes;
  // With no target, only the history part runs. conObjetivo_ is then false, and Texto leaves out
  // the current price.
  if (!condicion_.isEmpty())
    for (const char* o : {"P", "B"})
      partes << QString("SELECT '") + o + "' AS ORIGEN, IDARTICULO, IDLISTA AS CLAVE, " + precio +
                    " AS VALOR, NULL AS FECHA, " + nulos.join(", ") + " FROM " +
                    (o[0] == 'P' ? "v_ma_precios" : "v_ma_precios_borrador") + " WHERE " + condicion_ + " AND IDARTICULO" + en;
  partes << "SELECT 'U' AS ORIGEN, d.IDARTICULO, NULL AS CLAVE, c.IDCOMPULSA AS VALOR, c.FECHACARGA AS FECHA, " +
                compulsa::ListaPrecios("d.", ", ", "C") + " FROM V_MV_COMPULSA_DETALLE d JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = d.IDCOMPULSA "
            "WHERE d.IDARTICULO" + en + " AND c.FINALIZADO = 1 AND c.IDCOMPULSA <> " + QString::number(hoja_);
  // The order is origin, article, date newest first, survey number highest first, then list. So
  // the first 'U' row of each article is its latest survey.
  QString q = partes.join(" UNION ALL ") + " ORDER BY 1, 2, 5 DESC, 4 DESC, 3";
  basic::RunSteps(basic::ErrorRule::Skip(), {[&] {
    ado::Recordset rs;
    db().AbrirRecordset(q, rs);
    for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
      auto it = datos_.find(clave(rs.Fields(1).Value().toString()));
      if (it == datos_.end()) continue;
      const QString origen = rs.Fields(0).Value().toString();
      const basic::Variant v = rs.Fields(3).Value();
      if (origen == "U") {
        // This relies on the ORDER BY: any later 'U' row for the article is older.
        if (!it->ultima.isEmpty()) continue;  // an older one
        QStringList p;
        for (int i = 5; i < 5 + compulsa::kNumPrecios; ++i) {
          const basic::Variant x = rs.Fields(i).Value();
          p << textoPrecio(x);
        }
        const basic::Variant f = rs.Fields(4).Value();
        it->ultima = "Última compulsa finalizada " + basic::Format(v.toDouble(), "00000000") + " del " +
                     (f.isNull() ? QString("?") : basic::ShortDateText(f.toDate().date())) + ": " + p.join(" / ");
        continue;
      }
      // A list whose price is empty adds no line and no reference.
      if (v.isNull() || v.isEmpty()) continue;
      const QString linea = rs.Fields(2).Value().toString().trimmed() + " " + textoPrecio(v);
      if (origen == "P") {
        it->actuales << linea;
        // For a group, the lowest current price of its lists is the reference.
        if (it->referencia < 0 || v.toDouble() < it->referencia) it->referencia = v.toDouble();
      } else {
        it->borradores << linea;
      }
    }
    db().CierraRecordset(rs);
  }});
  // Lists in their code's order, whatever order their prices came in.
  for (qsizetype i = desde; i < hasta; ++i) {
    // The entry already exists from the loop above. Each line starts with its list's code, so
    // sorting orders the lines by list.
    AyudaArticulo& a = datos_[clave(codigos_[i])];
    a.actuales.sort();
    a.borradores.sort();
    if (a.ultima.isEmpty()) a.ultima = "Sin compulsas finalizadas anteriores";
  }
}

const AyudaArticulo* AyudaPagina::De(const QString& codigo) const {
  const QString k = clave(codigo);
  auto p = posicion_.constFind(k);
  if (p == posicion_.constEnd()) return nullptr;
  // The stretch is the code's place divided by its length: place 1234 with stretches of 500 is
  // stretch 2.
  if (const int tramo = int(*p / tramo_); !leido_[size_t(tramo)]) leerTramo(tramo);
  auto it = datos_.constFind(k);
  return it == datos_.constEnd() ? nullptr : &*it;
}

QString AyudaPagina::Texto(const QString& codigo) const {
  const AyudaArticulo* a = De(codigo);
  if (!a) return {};
  QStringList partes;
  // The current price appears only with a target, drafts only when there are some, and the last
  // survey always.
  if (conObjetivo_) partes << "Precio actual: " + (a->actuales.isEmpty() ? QString("sin precio") : a->actuales.join(", "));
  if (!a->borradores.isEmpty()) partes << "Borrador: " + a->borradores.join(", ");
  partes << a->ultima;
  return codigo.trimmed() + " — " + partes.join("   ·   ");
}

double AyudaPagina::Desvio(const QString& codigo, const QString& texto) const {
  const AyudaArticulo* a = De(codigo);
  // A reference of 0 or less covers "none" (-1), and it keeps the division away from zero.
  if (!a || a->referencia <= 0) return 0;
  double p = 0;
  if (!LeerPrecio(texto, &p) || p == 0) return 0;  // no price, not a price of nothing
  // With a reference of 10 and a typed 12, the result is (12 - 10) / 10 * 100 = +20.
  return (p - a->referencia) / a->referencia * 100.0;
}

QString AyudaPagina::Aviso(const QString& codigo, const QString& texto, double maximo) const {
  const double dif = Desvio(codigo, texto);
  // Differences within maximo either way give no warning. The warning shows the reference that
  // Desvio measured against.
  if (std::abs(dif) <= maximo) return {};
  return "Precio actual: " + basic::Format(De(codigo)->referencia, "########0.00") + "; diferencia: " + (dif > 0 ? "+" : "") +
         basic::Format(dif, "########0.0") + "%";
}

}  // namespace compulsa
