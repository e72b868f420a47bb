#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QTableView>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

namespace ado { class Recordset; }

namespace ui {

class FlexModel;

// The flex grid the paged grid control wraps: a matrix of texts whose row 0 and column 0 are
// fixed (shown as headers, so they stay in view while scrolling). Sizes are in twips.
class FlexGrid : public QWidget {
  Q_OBJECT
public:
  explicit FlexGrid(QWidget* parent = nullptr);

  int Rows() const;
  void setRows(int rows);
  int Cols() const;
  void setCols(int cols);
  int FixedRows() const { return 1; }
  int FixedCols() const { return 1; }
  int Row() const { return row_; }
  void setRow(int r);
  int Col() const { return col_; }
  void setCol(int c);
  int RowSel() const { return row_; }
  int ColSel() const { return col_; }
  int TopRow() const;
  void setTopRow(int r);
  QString TextMatrix(int r, int c) const;
  void setTextMatrix(int r, int c, const QString& text);
  int ColWidth(int c) const;
  void setColWidth(int c, int twips);
  // The current cell, relative to this widget.
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const;
  int CellHeight() const;
  QRect CellRectPixels() const;
  long CellBackColor() const;
  void setCellBackColor(long basicColor);
  QColor BackColorAt(int r, int c) const;
  void Clear();
  // Inserts a blank row at index r (AddItem with an index).
  void AddItemAt(int r);
  // Inserts rows of texts (one text a column) before row r, in one go.
  void InsertRowsAt(int r, QVector<QVector<QString>> rows);
  // Where a selection began: Row() is where it ends when the operator extended it.
  int SelStartRow() const { return anchor_; }
  // Row 0 the field names; one record a row from row 1, field i in column i + 1.
  void BindRecordset(ado::Recordset& rs);
  // Width in twips of a text in the grid's font.
  double TextWidth(const QString& text) const;
  void ensureCurrentVisible();

  QTableView* view() const { return view_; }
  // What changed since the caller last took it: Forma() moves whenever rows or columns change (or
  // too many cells to list); between two equal values, TomarFilasTocadas() lists the rows whose
  // text changed, each once.
  quint64 Forma() const;
  std::vector<int> TomarFilasTocadas();
  // How a cell is shown, right-aligned, when the function gives a text; the cell's own text is
  // unchanged (what is read and saved).
  using DisplayFn = std::function<std::optional<QString>(int r, int c, const QString& text)>;
  void setDisplayText(DisplayFn fn);
  // Further roles of a cell (tool tip, background), when the function gives a value.
  using RoleFn = std::function<QVariant(int r, int c, const QString& text, int role)>;
  void setCellRole(RoleFn fn);

  // Events, with by-reference arguments as the Basic control passes them.
  std::function<void()> Click, DblClick, GotFocus, LostFocus, EnterCell, LeaveCell;
  std::function<void(int& keyCode, int& shift)> KeyDown;
  std::function<void(int& keyAscii)> KeyPress;
  std::function<void(int& button, int& shift, float& x, float& y)> MouseDown;

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void onCurrentChanged(const QModelIndex& cur);
  void syncView();
  FlexModel* model_;
  QTableView* view_;
  int row_ = 0, col_ = 0, anchor_ = 1;
  bool syncing_ = false;
};

class FlexModel : public QAbstractTableModel {
public:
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
  FlexGrid::DisplayFn display;
  FlexGrid::RoleFn cellRole;
  static quint64 key(int r, int c) { return (quint64(quint32(r)) << 32) | quint32(c); }

  int rowCount(const QModelIndex& = {}) const override { return std::max(0, rows - 1); }
  int columnCount(const QModelIndex& = {}) const override { return std::max(0, cols - 1); }
  QVariant data(const QModelIndex& i, int role) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  void resize(int r, int c);
  void setText(int r, int c, const QString& t);
  void replaceAll(QVector<QVector<QString>> cells, int cols);
  void insertRowAt(int r);
  void insertRowsAt(int r, QVector<QVector<QString>> rows);
  void refresh() { beginResetModel(); endResetModel(); }
};

}  // namespace ui
