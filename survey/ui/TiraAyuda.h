#pragma once
#include "AyudaPagina.h"
#include "VentanaHistorial.h"
#include <functional>

class QLabel;
class VxDbGrid;

// Help while typing prices: the strip under the grid (the current row's current, draft and last
// surveyed prices, read with the page), the warning on a price far from the current one, and
// the history window ("Historial", F11) following the cursor while it is open.
class TiraAyuda {
public:
  // `codigoDeFila`: the article of a grid row ("" none); `historial`: an article's history;
  // `codigosDePagina`: the articles of every row of the page at once (when not given, row by row).
  TiraAyuda(VxDbGrid* grilla, QLabel* tira, std::function<QString(int fila)> codigoDeFila, VentanaHistorial::Lector historial,
            QWidget* ventana, std::function<QStringList()> codigosDePagina = {});
  // The page's rows were loaded or appended to: their data is read in one statement.
  void LeerPagina(const QString& condicion, int clase, qint64 hoja);
  // The strip for row r (`siempre`: even when it shows that row already).
  void Mostrar(int r, bool siempre = false);
  // Percent from the row's current price (0 when either is unknown), and the warning beyond the limit.
  double Desvio(int r, const QString& texto) const;
  QString Aviso(int r, const QString& texto) const;
  double DesvioMaximo() const { return desvioMaximo_; }
  // A price far from the article's current one is flagged on its cell (colour and tip), never
  // refused; `esPrecio` says which columns hold prices.
  void MarcarPrecios(const std::function<bool(int columna)>& esPrecio);
  // Opens the history of the current row, or closes it.
  void Historial();

private:
  VxDbGrid* grilla_;
  QLabel* tira_;
  std::function<QString(int)> codigoDeFila_;
  std::function<QStringList()> codigosDePagina_;
  VentanaHistorial::Lector lector_;
  QWidget* ventana_;
  VentanaHistorial* historial_ = nullptr;
  compulsa::AyudaPagina ayuda_;
  double desvioMaximo_ = 50;  // percent from the current price that gets a warning
  int fila_ = -1;             // the row the strip shows
};
