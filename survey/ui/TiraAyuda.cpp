/*
 * Keeps the help strip under the grid in step with the cursor row. LeerPagina reads the data for
 * the page's codes once. Mostrar, Desvio and Aviso then only look that data up by the code
 * codigoDeFila_ gives for a row. MarcarPrecios has the grid colour and add a tooltip to each price
 * cell whose value draws a warning. Historial creates the history window on first use and then
 * toggles it.
 */
#include "TiraAyuda.h"
#include "IniFile.h"
#include "Kordo2.h"
#include "Text.h"
#include "VxDbGrid.h"
#include <QColor>
#include <QLabel>

TiraAyuda::TiraAyuda(VxDbGrid* grilla, QLabel* tira, std::function<QString(int)> codigoDeFila, VentanaHistorial::Lector historial,
                     QWidget* ventana, std::function<QStringList()> codigosDePagina)
    : grilla_(grilla),
      tira_(tira),
      codigoDeFila_(std::move(codigoDeFila)),
      codigosDePagina_(std::move(codigosDePagina)),
      lector_(std::move(historial)),
      ventana_(ventana) {
  // The maximum deviation comes from the ini file, with 50 by default, and a zero or negative
  // value also falls back to 50.
  const double d = basic::Val(kordo2::iniFile().ReadValue("CN000pr.INI", "Compulsa", "DesvioMaximo", "50"));
  desvioMaximo_ = d > 0 ? d : 50;
}

// The strip's data for the rows on screen, read with the page: moving the cursor reads nothing.
void TiraAyuda::LeerPagina(const QString& condicion, int clase, qint64 hoja) {
  // A page of every article appended holds tens of thousands of rows: their codes at once.
  if (codigosDePagina_) {
    // When a page supplier is given, it replaces the row-by-row scan below.
    ayuda_.Leer(codigosDePagina_(), condicion, clase, hoja);
    return;
  }
  QStringList codigos;
  const int filas = grilla_->MsFlexGrid->Rows();
  codigos.reserve(filas);
  // Row 0 is the header, and rows whose code is empty are left out.
  for (int r = 1; r < filas; ++r)
    if (const QString k = codigoDeFila_(r); !k.isEmpty()) codigos << k;
  ayuda_.Leer(codigos, condicion, clase, hoja);
}

void TiraAyuda::Mostrar(int r, bool siempre) {
  // Calls on the row already shown do nothing unless siempre is set.
  if (r == fila_ && !siempre) return;
  fila_ = r;
  const QString codigo = codigoDeFila_(r);
  // A visible history window follows the cursor to the new code.
  if (historial_ && historial_->isVisible()) historial_->Seguir(codigo);
  tira_->setText(codigo.isEmpty() ? QString() : ayuda_.Texto(codigo));
}

double TiraAyuda::Desvio(int r, const QString& texto) const { return ayuda_.Desvio(codigoDeFila_(r), texto); }

QString TiraAyuda::Aviso(int r, const QString& texto) const { return ayuda_.Aviso(codigoDeFila_(r), texto, desvioMaximo_); }

void TiraAyuda::MarcarPrecios(const std::function<bool(int)>& esPrecio) {
  grilla_->MsFlexGrid->setCellRole([this, esPrecio](int r, int c, const QString& t, int role) -> QVariant {
    // The header row and non-price columns get no role. A price with a warning gets that warning
    // as its tooltip and an orange background.
    if (r < 1 || !esPrecio(c)) return {};
    const QString aviso = Aviso(r, t);
    if (aviso.isEmpty()) return {};
    if (role == Qt::ToolTipRole) return aviso;
    if (role == Qt::BackgroundRole) return QColor(255, 204, 128);
    return {};
  });
}

void TiraAyuda::Historial() {
  // The window is created once with ventana_ as parent, then kept and only shown or hidden.
  if (!historial_) historial_ = new VentanaHistorial(lector_, ventana_);
  if (historial_->isVisible()) {
    historial_->hide();
    return;
  }
  historial_->Abrir(codigoDeFila_(grilla_->MsFlexGrid->Row()));
}
