#pragma once
#include "Historial.h"
#include <QDialog>
#include <QTimer>
#include <functional>

class QChartView;
class QLabel;
class QTableWidget;

// The current row's article's price history as a chart: the lowest surveyed price of each
// finished sheet over time, its three prices as points, each list's sale and draft prices today as
// lines, and the rule that wrote each list's drafts.
// It follows the cursor while open; the read waits until the cursor rests, off the typing path.
class VentanaHistorial : public QDialog {
  Q_OBJECT
public:
  using Lector = std::function<compulsa::Historial(const QString& codigo)>;
  VentanaHistorial(Lector leer, QWidget* parent = nullptr);
  // Shown at once, with this article.
  void Abrir(const QString& codigo);
  // The cursor is on this article now: shown once the cursor has rested `kEspera` ms.
  void Seguir(const QString& codigo);
  void Mostrar(const compulsa::Historial& h);
  static constexpr int kEspera = 250;
  QChartView* grafico;
  QLabel* lblTitulo;
  QLabel* lblLeyenda;  // the legend, wrapped below the chart: no entry is ever cut
  QTableWidget* tblBorradores;  // the drafts each finish wrote for the article and what each undo did, newest first
  QLabel* lblRegistroHoja;      // who finished the sheet on screen and who undid it, when

private:
  Lector leer_;
  QTimer espera_;
  QString pendiente_, mostrado_;
};
