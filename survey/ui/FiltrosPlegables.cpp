/*
 * Folds a content widget under a toggle title button and keeps the folded state in the per-user
 * state file under the given key. The constructor reads the state, Plegar changes and writes it,
 * and mostrar applies it to the content's visibility and the title's arrow, text and tooltip.
 * Every path ends in mostrar, so the title and the content never disagree.
 */
#include "FiltrosPlegables.h"
#include "Kordo2.h"
#include <QApplication>
#include <QSettings>
#include <QVBoxLayout>

FiltrosPlegables::FiltrosPlegables(QWidget* contenido, const QString& claveEstado, QWidget* parent)
    : QWidget(parent), contenido_(contenido), titulo_(new QToolButton(this)), clave_(claveEstado) {
  setObjectName("FiltrosPlegables");
  titulo_->setObjectName("cmdPlegarFiltros");
  titulo_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  titulo_->setAutoRaise(true);
  titulo_->setFocusPolicy(Qt::StrongFocus);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(2);
  l->addWidget(titulo_, 0, Qt::AlignLeft);
  l->addWidget(contenido_);
  connect(titulo_, &QToolButton::clicked, this, [this] { Plegar(!plegados_); });
  // This is read before the first mostrar, so the widget appears in its stored state. A missing
  // key reads as unfolded.
  plegados_ = QSettings(kordo2::StateFilePath(), QSettings::IniFormat).value(clave_, false).toBool();
  mostrar();
}

void FiltrosPlegables::Plegar(bool si) {
  // The state is unchanged, so nothing is written and the focus is left where it is.
  if (si == plegados_) return;
  // Focus inside the folded frame would be lost from sight: it goes to the title.
  if (si && contenido_->isAncestorOf(QApplication::focusWidget())) titulo_->setFocus();
  plegados_ = si;
  QSettings(kordo2::StateFilePath(), QSettings::IniFormat).setValue(clave_, si);
  mostrar();
}

void FiltrosPlegables::mostrar() {
  contenido_->setVisible(!plegados_);
  titulo_->setArrowType(plegados_ ? Qt::RightArrow : Qt::DownArrow);
  titulo_->setText(plegados_ ? "&Filtros e Insertar (plegados)" : "&Filtros e Insertar");
  titulo_->setToolTip(plegados_ ? "Mostrar los filtros (Alt+F)" : "Plegar los filtros y dar lugar a la grilla (Alt+F)");
}
