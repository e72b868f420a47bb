#pragma once
#include "Reglas.h"
#include <QDialog>
#include <functional>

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

private:
  void leer();
  void elegida();
  void mostrar();
  void guardar();
  compulsa::ReglasGuardadas g_;
  QStringList claves_;  // the key of each row
  int clase_;
};
