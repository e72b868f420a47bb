#pragma once
#include <QHash>
#include <QToolButton>
#include <QWidget>
#include <functional>

namespace ui {

// The suite's action bar: buttons by key, eight enabled flags and keyboard shortcuts.
//
// Which flag governs which button (the sheet sets flags 1-4 and 6-8; flag 5 keeps its stored value):
//   flag 1 PLANILLA  (F4: the sheet as a spreadsheet, while the sheet has lines)
//   flag 2 NUEVO     flag 3 GRABAR and BORRAR (off for a new sheet without lines and for a finished one)
//   flag 4 none      flag 6 CONSULTAR    flag 7 REPORTE    flag 8 CANCELAR
//   CERRAR is always available.
class Tolvan : public QWidget {
  Q_OBJECT
  Q_PROPERTY(double StyleBar READ StyleBar WRITE setStyleBar)
public:
  explicit Tolvan(QWidget* parent = nullptr);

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
  QHash<QString, QToolButton*> buttons_;
  QHash<int, bool> flags_;
  double style_ = 1;
};

}  // namespace ui
