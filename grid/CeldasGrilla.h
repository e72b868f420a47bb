/*
 * Shows a FlexGrid's cells through the Celdas interface that the edit buffer works on. The adapter
 * keeps only the grid pointer and never deletes the grid.
 */
#pragma once
#include "BufferEdicion.h"
#include "FlexGrid.h"

// The flex grid's cells as the edit buffer's page.
class CeldasGrilla final : public Celdas {
public:
  explicit CeldasGrilla(ui::FlexGrid* g) : g_(g) {}
  int Filas() const override;
  int Columnas() const override;
  QString Texto(int r, int c) const override;
  void Fijar(int r, int c, const QString& t) override;
  void FijarFilas(int n) override;
  quint64 Forma() const override;
  std::vector<int> TomarTocadas() override;

private:
  ui::FlexGrid* g_;
};
