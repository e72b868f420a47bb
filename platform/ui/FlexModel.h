#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

namespace ui {

// The flex grid's cells: a matrix of texts, row 0 the headers and column 0 the ordinal (shown as
// the view's headers). The grid is its view; an owner may give the grid a model of its own kind.
class FlexModel : public QAbstractTableModel {
public:
  using DisplayFn = std::function<std::optional<QString>(int r, int c, const QString& text)>;
  using RoleFn = std::function<QVariant(int r, int c, const QString& text, int role)>;
  // What changed since an owner last took it: `forma` moves whenever rows or columns change (or
  // too many cells to list); between two equal values, `tocadas` lists the rows written.
  static constexpr size_t kMaxTocadas = 4096;
  int rows = 2, cols = 2;
  quint64 forma = 0;
  std::vector<int> tocadas;
  void cambioDeForma() {
    ++forma;
    tocadas.clear();
  }
  QVector<QVector<QString>> cells{QVector<QString>(2), QVector<QString>(2)};
  QHash<quint64, QColor> back;
  DisplayFn display;
  RoleFn cellRole;
  static quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }

  // A table: no cell has children.
  int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : std::max(0, rows - 1); }
  int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : std::max(0, cols - 1); }
  QVariant data(const QModelIndex& i, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void resize(int r, int c);
  void setText(int r, int c, const QString& t);
  void replaceAll(QVector<QVector<QString>> cells, int cols);
  void insertRowAt(int r);
  // Rows moved in before row r (an owner may take them as they come).
  virtual void insertRowsAt(int r, QVector<QVector<QString>> rows);
  void refresh() { beginResetModel(); endResetModel(); }

  // The cells as an owner reads and writes them (row 0 the headers, column 0 the ordinal).
  int Filas() const { return rows; }
  int Columnas() const { return cols; }
  const QString& Texto(int r, int c) const { return cells[r][c]; }
  // A row's texts, shared: kept by an owner without a copy.
  const QVector<QString>& Fila(int r) const { return cells[r]; }
  void Fijar(int r, int c, const QString& t) { setText(r, c, t); }
  void FijarFilas(int n) { resize(n, cols); }
  quint64 Forma() const { return forma; }
  // The rows written since last taken, each once, in order.
  std::vector<int> TomarTocadas();

protected:
  // A cell's text changed through setText (never for a resize, a reset or an insertion).
  virtual void escrito(int /*r*/, int /*c*/) {}
  // Every cell is about to be replaced (replaceAll).
  virtual void antesDeReemplazar() {}
};

}  // namespace ui
