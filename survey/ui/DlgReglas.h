#pragma once
#include "Reglas.h"
#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Reglas": the price rule of each list, each group and all lists, in words, with an example
// line; the selected one is edited and saved in the configuration table.
class DlgReglas : public QDialog {
public:
  // `clase`: the price class finishing writes and compares with.
  explicit DlgReglas(int clase, QWidget* parent = nullptr);
  // Tests: the file a person would pick for an export.
  std::function<QString(const QString& sugerido)> ElegirArchivo;

  QTableWidget* tabla;
  QLineEdit* txtRegla;
  QLabel* lblDescripcion;  // the rule being typed, in words, or why it cannot be read
  QLabel* lblEjemplo;
  QPushButton* cmdGuardar;
  QPushButton* cmdEnsayar;  // the selected rule, or the one typed, tried on the past
  QPushButton* cmdCerrar;

  // Cerrar, Esc or the window's close: a rule typed and not saved is asked about first.
  void reject() override;

private:
  enum class Salida { Quedarse, Descartada, Guardada };
  void leer(int fila);
  void elegida();
  void mostrarFila(int fila);
  void mostrar();
  bool guardar();
  bool sucia() const;
  Salida dejar();
  QString queAplica(int fila) const;
  QString clave(int fila) const;
  struct Fila {
    enum Tipo { Todas, Grupo, Lista, SinUso } tipo;
    QString nombre, clave, grupo;  // grupo: a list's group ("" none)
  };
  compulsa::ReglasGuardadas g_;
  std::vector<Fila> filas_;
  int fila_ = -1;                 // the row whose rule the editor holds
  bool moviendo_ = false;         // the table is being filled or put back: no row was chosen
  int clase_;
};
