#pragma once
#include <QAction>
#include <QHash>
#include <QList>
#include <QToolButton>
#include <QWidget>

class QHBoxLayout;

namespace ui {

// The suite's action bar: its owner's actions as buttons, in the order given, the last ones after
// a stretch at the right end. The owner enables each action (QAction::setEnabled) and connects
// what it does; the bar shows it and presses it from its key.
class Tolvan : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double StyleBar READ StyleBar WRITE setStyleBar)
public:
  explicit Tolvan(QWidget* parent = nullptr);

  // Shows `a` under `clave` (the button's key); `tecla`: Basic key code of its shortcut, 0 for
  // none; `alFinal`: after the stretch. An action hidden (QAction::setVisible) hides its button.
  QToolButton* Agregar(const QString& clave, QAction* a, int tecla = 0, bool alFinal = false);
  QAction* Accion(const QString& clave) const { return acciones_.value(clave.toUpper()); }
  QToolButton* Boton(const QString& clave) const { return botones_.value(clave.toUpper()); }
  bool Habilitado(const QString& clave) const;

  double StyleBar() const { return style_; }
  void setStyleBar(double v);  // non-zero: flat buttons
  // The window passes every key-down here; a key that presses an enabled action comes back as 0.
  void KeyDown(int& keyCode);

private:
  QHash<QString, QAction*> acciones_;
  QHash<QString, QToolButton*> botones_;
  QList<std::pair<int, QAction*>> teclas_;
  QHBoxLayout* inicio_;
  QHBoxLayout* final_;
  double style_ = 1;
};

}  // namespace ui
