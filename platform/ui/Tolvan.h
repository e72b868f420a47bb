#pragma once
#include <QHash>
#include <QList>
#include <QStyle>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace ui {

// The suite's action bar: buttons by key, eight enabled flags and keyboard shortcuts. Its owner
// gives the actions, in order: the suite's own (AccionesDeLaSuite) and any of the form's.
//
// Which flag governs which of the suite's buttons (flag 5 keeps its stored value):
//   flag 1 (the form's own: the sheet's PLANILLA and HISTORIAL)
//   flag 2 NUEVO     flag 3 GRABAR and BORRAR
//   flag 4 none      flag 6 CONSULTAR    flag 7 REPORTE    flag 8 CANCELAR
//   CERRAR is always available.
class Tolvan : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double StyleBar READ StyleBar WRITE setStyleBar)
public:
  struct Accion {
    QString clave;                // the button's key, as Click gets it
    QString texto;                // its caption
    QStyle::StandardPixmap icono;
    int tecla = 0;                // Basic key code of its shortcut, 0 for none
    int flag = 0;                 // governing flag, 0: always available
  };
  // NUEVO, GRABAR, BORRAR, CONSULTAR, REPORTE, CANCELAR and CERRAR (after a stretch, at the end).
  static QList<Accion> AccionesDeLaSuite();
  // `a` put before the action of key `antesDe` (at the end when there is none).
  static void InsertarAntes(QList<Accion>& acciones, const Accion& a, const QString& antesDe);
  explicit Tolvan(QWidget* parent = nullptr, const QList<Accion>& acciones = AccionesDeLaSuite());

  // The flags by what they govern.
  static constexpr int kPlanilla = 1, kNuevo = 2, kGrabarBorrar = 3, kSinBoton = 4, kConsultar = 6, kReporte = 7, kCancelar = 8;

  bool Flag(int n) const { return flags_.value(n, false); }
  void setFlag(int n, bool on);
  double StyleBar() const { return style_; }
  void setStyleBar(double v);  // non-zero: flat buttons
  // The window passes every key-down here; a key that presses a button comes back as 0.
  void KeyDown(int& keyCode);
  QToolButton* Boton(const QString& key) const { return buttons_.value(key.toUpper()); }
  bool Habilitado(const QString& key) const;

  // Click event with the button's key.
  std::function<void(QString& key)> Click;

  // Stored properties: every "...enabled" property is stored False.
  bool nuevoenabled = false, borrarenabled = false, reporteenabled = false, consultaenabled = false,
       planillaenabled = false, cancelarenabled = false, grabarenabled = false, cerrarenabled = false;

private:
  void press(const QString& key);
  void refresh();
  QList<Accion> acciones_;
  QHash<QString, QToolButton*> buttons_;
  QHash<int, bool> flags_;
  double style_ = 1;
};

}  // namespace ui
