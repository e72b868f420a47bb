#pragma once
#include <QToolButton>
#include <QWidget>

// The filter frame that folds under its title, so that a small screen gives the grid the room.
// Folded or not is each user's own and survives the session.
class FiltrosPlegables : public QWidget {
  Q_OBJECT
public:
  // `contenido` is moved into this widget, under the title.
  FiltrosPlegables(QWidget* contenido, const QString& claveEstado, QWidget* parent = nullptr);
  bool Plegados() const { return plegados_; }
  void Plegar(bool si);
  QToolButton* Titulo() const { return titulo_; }

private:
  void mostrar();
  QWidget* contenido_;
  QToolButton* titulo_;
  QString clave_;
  bool plegados_ = false;
};
