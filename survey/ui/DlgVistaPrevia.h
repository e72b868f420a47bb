#pragma once
#include "LecturaHoja.h"
#include "VistaPrevia.h"
#include <QDialog>
#include <functional>

class QPushButton;
class QTableView;
class QCheckBox;
class QLabel;

// "Vista previa de la finalización": what finishing will write, before the operator commits to it.
// Accepted (Finalizar) the save goes on; rejected (Volver, Esc) nothing is saved.
class DlgVistaPrevia : public QDialog {
  Q_OBJECT
public:
  DlgVistaPrevia(const compulsa::VistaPrevia& v, const QString& hoja, QWidget* parent = nullptr);
  using Eleccion = std::function<QString(const QString& sugerido)>;
  // What finishing sheet `hoja` will write, computed and shown: true when the operator goes on
  // to finish (also when there is no list, or no line, to preview). `elegir`: the export's file.
  // `usada` gets what the preview computed with, and `conteo` how many drafts it writes and how
  // many lines keep theirs (the rule gives 0 or less); -1 when there was nothing to preview.
  static bool Preguntar(const std::vector<compulsa::Linea>& lineas, const compulsa::Objetivo& o, int clase, double desvioMaximo,
                        const QString& hoja, QWidget* parent, const Eleccion& elegir, compulsa::Finalizacion* usada = nullptr,
                        std::pair<int, int>* conteo = nullptr);
  QPushButton* cmdFinalizar;
  QPushButton* cmdExportar;
  QPushButton* cmdVolver;
  QTableView* tabla;
  QLabel* lblTotales;
  QCheckBox* chkMarcadas;  // only the rows beyond the limit or capped
  // The file a person would pick for the export (tests put one here in place of the file dialog).
  std::function<QString(const QString& sugerido)> ElegirArchivo;

private:
  void exportar();
  const compulsa::VistaPrevia& v_;
  QString hoja_;
};
