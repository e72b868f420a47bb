#pragma once
#include "BasicError.h"
#include "Ensayo.h"
#include "Reglas.h"
#include <QDialog>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// "Ensayar": a candidate rule tried on the finished sheets of a period, for a list or a group;
// per article and in total, what it would have written against what was written and today's
// sale price. Exportable as a spreadsheet; nothing is written to the database.
class DlgEnsayar : public QDialog {
public:
  // `clave`: the rule's key selected in "Reglas", whose list or group is offered first.
  DlgEnsayar(const compulsa::ReglasGuardadas& g, const QString& regla, const QString& clave, int clase, QWidget* parent = nullptr);

  QComboBox* cboObjetivo;
  QDateEdit* txtDesde;
  QDateEdit* txtHasta;
  QLineEdit* txtRegla;
  QPushButton* cmdEnsayar;
  QPushButton* cmdExportar;
  QTableView* tabla;
  QLabel* lblTotales;
  // Tests: the file a person would pick, in place of the file dialog.
  std::function<QString(const QString& sugerido)> ElegirArchivo;

private:
  void ensayar();
  void exportar();
  int clase_;
  compulsa::Ensayo e_;
};
