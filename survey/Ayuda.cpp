// Help while typing prices: the current row's current, draft and last surveyed prices, a warning
// on a price far from the current one, and how many lines have a price.
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Format.h"
#include "IniFile.h"
#include "Kordo2.h"
#include "Steps.h"
#include "Text.h"
#include "Tolvan.h"
#include "frmCompulsa.h"
#include <QHBoxLayout>

using basic::Variant;

namespace {
QString importe(double v) { return basic::Format(v, "########0.00"); }
// The target's condition on v_ma_precios and the draft table: the list, or the lists of the group.
QString condicionObjetivo(const QString& selector) {
  switch (compulsa::TipoEntrada(selector)) {
    case compulsa::Entrada::Lista: return "IDLISTA=" + db().SQLValue(Variant(compulsa::CodigoLista(selector)), "'");
    case compulsa::Entrada::Grupo: return "GRUPO=" + db().SQLValue(Variant(compulsa::NombreGrupo(selector)), "'");
    default: return {};
  }
}
}  // namespace

void frmCompulsa::construirAyuda() {
  lblAyuda = new QLabel(this);
  lblAyuda->setObjectName("lblAyuda");
  lblAyuda->setTextFormat(Qt::PlainText);
  lblConPrecio = new QLabel(VxDbGrid1->FrmComandos);
  lblConPrecio->setObjectName("lblConPrecio");
  if (auto* l = qobject_cast<QHBoxLayout*>(VxDbGrid1->FrmComandos->layout()))
    l->insertWidget(l->indexOf(VxDbGrid1->lblPaginas) + 1, lblConPrecio);
  const double d = basic::Val(kordo2::iniFile().ReadValue("CN000pr.INI", "Compulsa", "DesvioMaximo", "50"));
  desvioMaximo_ = d > 0 ? d : 50;
}

QString frmCompulsa::codigoDeFila(int r) const {
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  const int c = columnaDe("IdArticulo");
  return c > 0 && r >= 1 && r < g->Rows() ? g->TextMatrix(r, c).trimmed() : QString();
}

// One statement for the current prices of the rows on screen.
void frmCompulsa::leerPreciosPagina() {
  preciosActuales_.clear();
  const QString cond = condicionObjetivo(dpdLista->currentText());
  if (cond.isEmpty()) return;
  QStringList codigos;
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  for (int r = 1; r < g->Rows(); ++r)
    if (const QString c = codigoDeFila(r); !c.isEmpty()) codigos << compulsa::ArticuloLiteral(c);
  if (codigos.isEmpty()) return;
  basic::RunSteps(basic::ErrorRule::Skip(), {[&] {
    ado::Recordset rs;
    QString q = "SELECT IDARTICULO, Precio" + QString::number(ClasePrecio) + " FROM v_ma_precios WHERE " + cond +
                " AND IDARTICULO IN (" + codigos.join(",") + ")";
    db().AbrirRecordset(q, rs);
    if (rs.State() != ado::adStateOpen) return;
    for (; !rs.EOF_(); rs.MoveNext()) {
      const Variant v = rs.Fields(1).Value();
      if (v.isNull() || v.isEmpty()) continue;
      // For a group, the lowest current price of its lists is the reference.
      const QString k = rs.Fields(0).Value().toString().trimmed().toUpper();
      const double p = v.toDouble();
      auto it = preciosActuales_.find(k);
      if (it == preciosActuales_.end() || p < *it) preciosActuales_[k] = p;
    }
    db().CierraRecordset(rs);
  }});
}

// How far a typed price is from the article's current one: empty when it is within the limit.
QString frmCompulsa::avisoPrecio(int r, const QString& texto) const {
  if (texto.trimmed().isEmpty() || !compulsa::ErrorPrecio(texto).isEmpty()) return {};
  auto it = preciosActuales_.find(codigoDeFila(r).toUpper());
  if (it == preciosActuales_.end() || *it <= 0) return {};
  const double p = kordo2::utilities().TextToCurrency(texto).toDouble();
  if (p == 0) return {};  // no price, not a price of nothing
  const double dif = (p - *it) / *it * 100.0;
  if (std::abs(dif) <= desvioMaximo_) return {};
  return "Precio actual: " + importe(*it) + "; diferencia: " + (dif > 0 ? "+" : "") + basic::Format(dif, "########0.0") + "%";
}

// The strip under the grid: read once each time the current row changes.
void frmCompulsa::mostrarAyuda(int r) {
  if (r == filaAyuda_) return;
  filaAyuda_ = r;
  const QString codigo = codigoDeFila(r);
  if (codigo.isEmpty()) {
    lblAyuda->clear();
    return;
  }
  const QString cond = condicionObjetivo(dpdLista->currentText());
  const QString art = compulsa::ArticuloLiteral(codigo);
  const QString clase = "Precio" + QString::number(ClasePrecio);
  QStringList partes;
  // The class price of each list of the target, from the sale prices or from the drafts.
  auto porLista = [&](const char* tabla) {
    QStringList l;
    if (cond.isEmpty()) return l;
    ado::Recordset rs;
    QString q = "SELECT IDLISTA, " + clase + " FROM " + tabla + " WHERE IDARTICULO=" + art + " AND " + cond + " ORDER BY IDLISTA";
    db().AbrirRecordset(q, rs);
    if (rs.State() != ado::adStateOpen) return l;
    for (; !rs.EOF_(); rs.MoveNext())
      if (!rs.Fields(1).Value().isNull()) l << rs.Fields(0).Value().toString().trimmed() + " " + importe(rs.Fields(1).Value().toDouble());
    db().CierraRecordset(rs);
    return l;
  };
  basic::RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        if (cond.isEmpty()) return;
        const QStringList l = porLista("v_ma_precios");
        partes << "Precio actual: " + (l.isEmpty() ? QString("sin precio") : l.join(", "));
      },
      [&] {
        if (const QStringList l = porLista("v_ma_precios_borrador"); !l.isEmpty()) partes << "Borrador: " + l.join(", ");
      },
      [&] {
        ado::Recordset rs;
        QString q = "SELECT TOP 1 c.IDCOMPULSA, c.FECHACARGA, d.COMPULSA1, d.COMPULSA2, d.COMPULSA3 FROM V_MV_COMPULSA_DETALLE d "
                    "JOIN V_MV_COMPULSA c ON c.IDCOMPULSA = d.IDCOMPULSA WHERE d.IDARTICULO=" + art +
                    " AND c.FINALIZADO = 1 AND c.IDCOMPULSA <> " + QString::number(NumeroHoja()) +
                    " ORDER BY c.FECHACARGA DESC, c.IDCOMPULSA DESC";
        db().AbrirRecordset(q, rs);
        if (rs.State() != ado::adStateOpen) return;
        if (rs.EOF_()) {
          partes << "Sin compulsas finalizadas anteriores";
        } else {
          QStringList p;
          for (int i = 2; i <= 4; ++i) {
            const Variant v = rs.Fields(i).Value();
            p << (v.isNull() || v.isEmpty() ? QString("-") : importe(v.toDouble()));
          }
          const Variant f = rs.Fields(1).Value();
          partes << "Última compulsa finalizada " + basic::Format(rs.Fields(0).Value().toDouble(), "00000000") + " del " +
                        (f.isNull() ? QString("?") : basic::ShortDateText(f.toDate().date())) + ": " + p.join(" / ");
        }
        db().CierraRecordset(rs);
      },
  });
  lblAyuda->setText(codigo + " — " + partes.join("   ·   "));
}

// "Con precio: N de M" over every row of the sheet.
int frmCompulsa::lineasConPrecio(int* total) const {
  int con = 0, todas = 0;
  VxDbGrid1->ContarFilas("IdArticulo", compulsa::kColumnasPrecio,
                         [](const QStringList& p) { return compulsa::EsLinea({"x", {}, p.value(0), p.value(1), p.value(2)}); },
                         &con, &todas);
  if (total) *total = todas;
  return con;
}

void frmCompulsa::contarPrecios() {
  int total = 0;
  const int con = lineasConPrecio(&total);
  lblConPrecio->setText(total ? "   Con precio: " + QString::number(con) + " de " + QString::number(total) : QString());
  // The spreadsheet is offered while the sheet has lines.
  Tolvan1->setFlag(ui::Tolvan::kPlanilla, total > 0);
}
