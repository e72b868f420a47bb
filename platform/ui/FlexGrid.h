#pragma once
#include "FlexModel.h"
#include <QColor>
#include <QHash>
#include <QTableView>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

namespace ado { class Recordset; }

namespace ui {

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
  // The cells shown: a model its owner keeps (the grid's own until then), blank when given.
  void setModelo(FlexModel* m);
  FlexModel* modelo() const { return model_; }
  // How a cell is shown, right-aligned, when the function gives a text; the cell's own text is
  // unchanged (what is read and saved).
  using DisplayFn = FlexModel::DisplayFn;
  void setDisplayText(DisplayFn fn);
  // Further roles of a cell (tool tip, background), when the function gives a value.
  using RoleFn = FlexModel::RoleFn;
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
  void seguirCursor();
  FlexModel* model_;
  QTableView* view_;
  int row_ = 0, col_ = 0, anchor_ = 1;
  bool syncing_ = false;
};

}  // namespace ui
