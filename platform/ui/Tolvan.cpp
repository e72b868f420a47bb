/*
 * Lays out two button rows separated by a stretch. Agregar creates one tool button per action and
 * records the action and button under the key in upper case; buttons with `alFinal` go to the
 * right. Function-key codes are kept in the order added, and KeyDown fires the first enabled
 * action whose code matches.
 */
#include "Tolvan.h"
#include <QHBoxLayout>

namespace ui {

Tolvan::Tolvan(QWidget* parent) : QWidget(parent) {
  setObjectName("Tolvan1");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(4, 2, 4, 2);
  lay->setSpacing(2);
  inicio_ = new QHBoxLayout;
  final_ = new QHBoxLayout;
  for (QHBoxLayout* l : {inicio_, final_}) {
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
  }
  lay->addLayout(inicio_);
  lay->addStretch(1);
  lay->addLayout(final_);
}

QToolButton* Tolvan::Agregar(const QString& clave, QAction* a, int tecla, bool alFinal) {
  // Keys are upper-cased here and in Accion and Boton, so lookups ignore case.
  const QString key = clave.toUpper();
  // The key shows in the tip; the bar presses it itself (KeyDown), so the focused control gets
  // the keys of an action that is not enabled.
  if (tecla) a->setToolTip(a->text() + QString(" (F%1)").arg(tecla - 111));
  auto* b = new QToolButton(this);
  b->setObjectName("btn" + key);
  b->setDefaultAction(a);
  b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  b->setIconSize(QSize(24, 24));
  b->setMinimumWidth(64);
  // The buttons never take focus, so clicking one leaves the form's focused control where it was.
  b->setFocusPolicy(Qt::NoFocus);
  b->setAutoRaise(style_ != 0);
  b->setVisible(a->isVisible());
  connect(a, &QAction::changed, b, [a, b] { b->setVisible(a->isVisible()); });
  (alFinal ? final_ : inicio_)->addWidget(b);
  acciones_.insert(key, a);
  botones_.insert(key, b);
  if (tecla) teclas_.append({tecla, a});
  return b;
}

bool Tolvan::Habilitado(const QString& clave) const {
  QAction* a = Accion(clave);
  return a && a->isEnabled();
}

void Tolvan::setStyleBar(double v) {
  style_ = v;
  for (QToolButton* b : botones_) b->setAutoRaise(v != 0);
}

// Only the first entry with this code counts. If its action is disabled, keyCode is left as it is
// so the focused control gets the key; otherwise keyCode is zeroed before the action fires.
void Tolvan::KeyDown(int& keyCode) {
  for (const auto& [tecla, a] : teclas_) {
    if (tecla != keyCode) continue;
    if (!a->isEnabled()) return;
    keyCode = 0;
    a->trigger();
    return;
  }
}

}  // namespace ui
