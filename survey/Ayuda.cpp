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
#include "VentanaHistorial.h"
#include <QHBoxLayout>

using basic::Variant;

namespace {
QString importe(double v) { return basic::Format(v, "########0.00"); }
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

// The strip's data for the rows on screen, read with the page: moving the cursor reads nothing.
void frmCompulsa::leerPreciosPagina() {
  QStringList codigos;
  ui::FlexGrid* g = VxDbGrid1->MsFlexGrid;
  const int c = columnaDe("IdArticulo");
  codigos.reserve(g->Rows());
  for (int r = 1; c > 0 && r < g->Rows(); ++r)
    if (const QString k = g->TextMatrix(r, c).trimmed(); !k.isEmpty()) codigos << k;
  ayuda_.Leer(codigos, compulsa::CondicionPrecios(objetivo()), ClasePrecio, NumeroHoja());
}

// How far a typed price is from the article's current one: empty when it is within the limit.
double frmCompulsa::desvioPrecio(int r, const QString& texto) const {
  const compulsa::AyudaArticulo* a = ayuda_.De(codigoDeFila(r));
  if (!a || a->referencia <= 0) return 0;
  double p = 0;
  if (!compulsa::LeerPrecio(texto, &p) || p == 0) return 0;  // no price, not a price of nothing
  return (p - a->referencia) / a->referencia * 100.0;
}

QString frmCompulsa::avisoPrecio(int r, const QString& texto) const {
  const double dif = desvioPrecio(r, texto);
  if (std::abs(dif) <= desvioMaximo_) return {};
  const compulsa::AyudaArticulo* a = ayuda_.De(codigoDeFila(r));
  return "Precio actual: " + importe(a->referencia) + "; diferencia: " + (dif > 0 ? "+" : "") + basic::Format(dif, "########0.0") + "%";
}

void frmCompulsa::mostrarAyuda(int r) {
  if (r == filaAyuda_) return;
  filaAyuda_ = r;
  const QString codigo = codigoDeFila(r);
  if (historial_ && historial_->isVisible()) historial_->Seguir(codigo);
  lblAyuda->setText(codigo.isEmpty() ? QString() : ayuda_.Texto(codigo));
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

void frmCompulsa::VerHistorial() {
  if (!historial_)
    historial_ = new VentanaHistorial(
        [this](const QString& codigo) { return compulsa::LeerHistorial(codigo, compulsa::CondicionPrecios(objetivo()), ClasePrecio); },
        this);
  if (historial_->isVisible()) {
    historial_->hide();
    return;
  }
  historial_->Abrir(codigoDeFila(VxDbGrid1->MsFlexGrid->Row()));
}
