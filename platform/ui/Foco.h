#pragma once
#include <QWidget>

namespace ui {

// The widget Tab (or Shift+Tab, `atras`) reaches after leaving `contenedor` and everything in
// it; nullptr when there is none.
inline QWidget* FocoFuera(QWidget* contenedor, bool atras) {
  QWidget* w = contenedor;
  for (int vueltas = 0; vueltas < 10000; ++vueltas) {
    w = atras ? w->previousInFocusChain() : w->nextInFocusChain();
    if (!w || w == contenedor) return nullptr;
    if (contenedor->isAncestorOf(w)) continue;
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == contenedor->window()) return w;
  }
  return nullptr;
}

}  // namespace ui
