/*
 * Wraps a QTableView over a FlexModel as a grid addressed in Basic style. Row 0 and column 0 are
 * the fixed header row and column, and grid cell (r, c) with r, c ≥ 1 is view index (r-1, c-1).
 * row_ and col_ hold the current cell in grid terms, and anchor_ holds the row a selection starts
 * from. Code that moves the view's cursor sets syncing_ so that onCurrentChanged does not fire the
 * cell events again.
 */
#include <algorithm>
#include "FlexGrid.h"
#include <utility>
#include "Ado.h"
#include <QItemSelectionModel>
#include "Colors.h"
#include "Keys.h"
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ui {

FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent), model_(new FlexModel), view_(new QTableView(this)) {
  // Parented to the grid so that it dies with it; setModelo deletes only a model owned this way.
  model_->setParent(this);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(view_);
  view_->setModel(model_);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionMode(QAbstractItemView::ContiguousSelection);
  view_->setSelectionBehavior(QAbstractItemView::SelectItems);
  view_->horizontalHeader()->setHighlightSections(true);
  view_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
  view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->setAlternatingRowColors(true);
  view_->setWordWrap(false);
  setFocusProxy(view_);
  // Keys and focus arrive at the view and mouse presses at its viewport, so both are filtered.
  view_->installEventFilter(this);
  view_->viewport()->installEventFilter(this);
  // Needs the selection model that setModel just created; setModelo connects again after it
  // replaces the model.
  seguirCursor();
  connect(view_, &QTableView::clicked, this, [this] { if (Click) Click(); });
  connect(view_, &QTableView::doubleClicked, this, [this] { if (DblClick) DblClick(); });
}

void FlexGrid::seguirCursor() {
  connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& cur, const QModelIndex&) { onCurrentChanged(cur); });
}

void FlexGrid::setModelo(FlexModel* m) {
  if (m == nullptr || m == model_) return;
  // Deleted later, since the view keeps using the old model until setModel below.
  if (model_->parent() == this) model_->deleteLater();
  model_ = m;
  model_->display = {};
  model_->cellRole = {};
  // The new model starts as an empty 2 by 2 grid with no display or role callbacks.
  model_->replaceAll({QVector<QString>(2), QVector<QString>(2)}, 2);
  QItemSelectionModel* antes = view_->selectionModel();
  view_->setModel(model_);
  delete antes;
  seguirCursor();
  row_ = col_ = 0;
  anchor_ = 1;
}

void FlexGrid::setCellRole(RoleFn fn) {
  model_->cellRole = std::move(fn);
  model_->refresh();
}

void FlexGrid::setDisplayText(DisplayFn fn) {
  model_->display = std::move(fn);
  model_->refresh();
}

int FlexGrid::Rows() const { return model_->rows; }
int FlexGrid::Cols() const { return model_->cols; }

void FlexGrid::setRows(int r) {
  // The row is kept but clamped to the new last row: row_ 5 with r 3 gives 2.
  const int keepRow = std::min(row_, std::max(0, r - 1)), keepCol = col_;
  // Resizing can move the view's cursor; syncing_ keeps that from firing cell events, and the
  // saved row and column are put back afterwards.
  syncing_ = true;
  model_->resize(r, model_->cols);
  syncing_ = false;
  row_ = keepRow;
  col_ = keepCol;
  if (row_ >= 1 && col_ >= 1) {
    syncing_ = true;
    view_->setCurrentIndex(model_->index(row_ - 1, col_ - 1));
    syncing_ = false;
  }
}

void FlexGrid::setCols(int c) {
  syncing_ = true;
  model_->resize(model_->rows, c);
  syncing_ = false;
  // The column is clamped the same way, but the view's cursor is not moved.
  col_ = std::min(col_, std::max(0, c - 1));
}

void FlexGrid::onCurrentChanged(const QModelIndex& cur) {
  if (syncing_ || !cur.isValid()) return;
  int r = cur.row() + 1, c = cur.column() + 1;
  // With Shift held the selection is being extended, so the anchor stays where it began.
  if (!(QApplication::keyboardModifiers() & Qt::ShiftModifier)) anchor_ = r;
  if (r == row_ && c == col_) return;
  // LeaveCell runs while row_ and col_ still name the old cell, and EnterCell runs after they name
  // the new one.
  if (LeaveCell) LeaveCell();
  row_ = r;
  col_ = c;
  if (EnterCell) EnterCell();
}

void FlexGrid::setRow(int r) {
  if (r < 0 || r >= Rows()) throw basic::BasicError(30009, "Invalid Row value");
  // Setting the same row fires no events and keeps the anchor.
  if (r == row_) return;
  if (LeaveCell) LeaveCell();
  row_ = r;
  anchor_ = r;
  // syncView is silenced, so the events fire once here and not again from onCurrentChanged.
  syncView();
  if (EnterCell) EnterCell();
}

void FlexGrid::setCol(int c) {
  if (c < 0 || c >= Cols()) throw basic::BasicError(30010, "Invalid Col value");
  if (c == col_) return;
  if (LeaveCell) LeaveCell();
  col_ = c;
  syncView();
  if (EnterCell) EnterCell();
}

// The view's cursor follows the current cell; a fixed row or column keeps it on the nearest cell.
void FlexGrid::syncView() {
  // There must be at least one non-fixed row and column, or there is no view index to move to.
  if (Rows() < 2 || Cols() < 2) return;
  syncing_ = true;
  // For example, row_ 0 and col_ 3 give view index (0, 2).
  view_->setCurrentIndex(model_->index(std::max(row_, 1) - 1, std::max(col_, 1) - 1));
  syncing_ = false;
}

void FlexGrid::AddItemAt(int r) {
  // Row 0, the fixed row, cannot receive an insert.
  if (r < 1 || r > Rows()) throw basic::BasicError(30009, "Invalid Row value");
  syncing_ = true;
  model_->insertRowAt(r);
  syncing_ = false;
  // The current row moves down with the rows below the insert: row_ 4 with r 2 becomes 5.
  if (row_ >= r) ++row_;
}

void FlexGrid::InsertRowsAt(int r, QVector<QVector<QString>> rows) {
  if (r < 1 || r > Rows()) throw basic::BasicError(30009, "Invalid Row value");
  const int n = int(rows.size());
  syncing_ = true;
  model_->insertRowsAt(r, std::move(rows));
  syncing_ = false;
  // The current row shifts by the number of rows inserted: row_ 4 with three rows at 4 becomes 7.
  if (row_ >= r) row_ += n;
}

// rowAt gives -1 when no row is at the top, so an empty view reports 0.
int FlexGrid::TopRow() const { return view_->rowAt(0) + 1; }
void FlexGrid::setTopRow(int r) {
  // The fixed row and rows past the end are ignored.
  if (r >= 1 && r < Rows()) view_->scrollTo(model_->index(r - 1, 0), QAbstractItemView::PositionAtTop);
}

QString FlexGrid::TextMatrix(int r, int c) const {
  if (r < 0 || c < 0 || r >= Rows() || c >= Cols()) throw basic::BasicError(381, "Subscript out of range");
  return std::as_const(model_->cells)[r][c];  // read only: a row shared with the lines' buffer stays shared
}
void FlexGrid::setTextMatrix(int r, int c, const QString& t) {
  if (r < 0 || c < 0 || r >= Rows() || c >= Cols()) throw basic::BasicError(381, "Subscript out of range");
  model_->setText(r, c, t);
}

int FlexGrid::ColWidth(int c) const {
  // Column 0 is the vertical header, and a hidden one measures 0.
  if (c == 0) return view_->verticalHeader()->isHidden() ? 0 : basic::PixelsToTwips(view_->verticalHeader()->width());
  return view_->isColumnHidden(c - 1) ? 0 : basic::PixelsToTwips(view_->columnWidth(c - 1));
}

void FlexGrid::setColWidth(int c, int twips) {
  // A negative width counts as 0; width 0 hides the column, and any other width shows it at that
  // size.
  const int px = basic::TwipsToPixels(std::max(0, twips));
  if (c == 0) {
    view_->verticalHeader()->setVisible(px > 0);
    view_->verticalHeader()->setFixedWidth(px);
    return;
  }
  if (px == 0) {
    view_->setColumnHidden(c - 1, true);
  } else {
    view_->setColumnHidden(c - 1, false);
    view_->setColumnWidth(c - 1, px);
  }
}

QRect FlexGrid::CellRectPixels() const {
  // A current cell in the fixed row or column has no view rectangle, so the result is empty.
  if (row_ < 1 || col_ < 1) return {};
  QRect r = view_->visualRect(model_->index(row_ - 1, col_ - 1));
  // visualRect is in viewport coordinates; mapping it to the grid adds the header offsets.
  return QRect(view_->viewport()->mapTo(this, r.topLeft()), r.size());
}
int FlexGrid::CellLeft() const { return basic::PixelsToTwips(CellRectPixels().left()); }
int FlexGrid::CellTop() const { return basic::PixelsToTwips(CellRectPixels().top()); }
int FlexGrid::CellWidth() const { return basic::PixelsToTwips(CellRectPixels().width()); }
int FlexGrid::CellHeight() const { return basic::PixelsToTwips(CellRectPixels().height()); }

long FlexGrid::CellBackColor() const {
  // Colours are keyed by the current grid cell, fixed cells included; a cell with no colour set
  // reads 0.
  auto it = model_->back.find(FlexModel::key(row_, col_));
  return it == model_->back.end() ? 0 : basic::FromQColor(*it);
}
void FlexGrid::setCellBackColor(long c) {
  model_->back[FlexModel::key(row_, col_)] = basic::ToQColor(c);
  // A row-0 colour is drawn by the horizontal header, so the header is notified instead of the
  // cells.
  if (row_ == 0) emit model_->headerDataChanged(Qt::Horizontal, col_ - 1, col_ - 1);
  else if (row_ >= 1 && col_ >= 1) emit model_->dataChanged(model_->index(row_ - 1, col_ - 1), model_->index(row_ - 1, col_ - 1));
  view_->viewport()->update();
  view_->horizontalHeader()->viewport()->update();
}
QColor FlexGrid::BackColorAt(int r, int c) const {
  auto it = model_->back.find(FlexModel::key(r, c));
  // An invalid QColor marks a cell with no colour of its own.
  return it == model_->back.end() ? QColor() : *it;
}

void FlexGrid::Clear() {
  model_->cambioDeForma();
  // Text is emptied in every cell, fixed ones too, while the grid keeps its size.
  for (auto& row : model_->cells)
    for (auto& cell : row) cell.clear();
  model_->back.clear();
  model_->refresh();
}

void FlexGrid::BindRecordset(ado::Recordset& rs) {
  const int fields = rs.FieldCount();
  QVector<QVector<QString>> cells;
  // Column 0 of every row stays empty for the fixed column, and fields fill columns 1 to fields.
  QVector<QString> head(fields + 1);
  for (int i = 0; i < fields; ++i) head[i + 1] = rs.Fields(i).Name();
  cells << head;
  for (rs.MoveFirst(); !rs.EOF_(); rs.MoveNext()) {
    QVector<QString> row(fields + 1);
    for (int i = 0; i < fields; ++i) {
      const basic::Variant v = rs.Fields(i).Value();
      row[i + 1] = v.isNull() ? QString() : v.toString();
    }
    cells << row;
  }
  syncing_ = true;
  model_->replaceAll(cells, fields + 1);
  syncing_ = false;
  // Example: 3 fields and 10 records give 11 rows and 4 columns, with row_ on the first record;
  // with no records row_ is 0.
  row_ = model_->rows > 1 ? 1 : 0;
  // col_ is clamped into 1 to Cols()-1; with no fields Cols() is 1, so col_ becomes 0.
  col_ = std::min(std::max(col_, 1), model_->cols - 1);
  // Columns hidden by a zero width are shown again for the new data.
  for (int c = 0; c < model_->cols - 1; ++c) view_->setColumnHidden(c, false);
  if (row_ >= 1 && col_ >= 1) {
    syncing_ = true;
    view_->setCurrentIndex(model_->index(row_ - 1, col_ - 1));
    syncing_ = false;
  }
}

double FlexGrid::TextWidth(const QString& text) const {
  // Converts pixels to twips at 96 dots per inch: 48 pixels give 720.
  return view_->fontMetrics().horizontalAdvance(text) * 1440.0 / 96.0;
}

void FlexGrid::ensureCurrentVisible() {
  if (row_ >= 1 && col_ >= 1) view_->scrollTo(model_->index(row_ - 1, col_ - 1));
}

bool FlexGrid::eventFilter(QObject* o, QEvent* e) {
  if (o == view_) {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      int code = basic::KeyCodeFromQt(k->key());
      int shift = basic::ShiftFromQt(int(k->modifiers()));
      // KeyDown sees only keys that have a Basic key code. When code reads 0 after the handler,
      // the key is consumed and the view never gets it.
      if (KeyDown && code) {
        KeyDown(code, shift);
        if (code == 0) return true;
      }
      const QString t = k->text();
      // Only a printable character is typed: Delete's text (DEL) and other key codes are keys.
      if (KeyPress && !t.isEmpty() && t[0].isPrint() && !(k->modifiers() & Qt::ControlModifier)) {
        int ascii = t[0].unicode();
        KeyPress(ascii);
        return true;  // characters never edit the grid itself
      }
      // Enter and Backspace are key presses too (ASCII 13 and 8), as the Basic control gives them.
      if ((code == basic::vbKeyReturn || code == basic::vbKeyBack) && KeyPress) {
        int ascii = code;
        KeyPress(ascii);
      }
      // Returning false lets the view handle navigation keys, Enter and Backspace included.
      return false;
    }
    if (e->type() == QEvent::FocusIn && GotFocus) GotFocus();
    if (e->type() == QEvent::FocusOut && LostFocus) LostFocus();
  } else if (o == view_->viewport() && e->type() == QEvent::MouseButtonPress && MouseDown) {
    auto* m = static_cast<QMouseEvent*>(e);
    // Left is 1, right is 2, and any other button is 4.
    int button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2 : 4;
    int shift = basic::ShiftFromQt(int(m->modifiers()));
    float x = float(basic::PixelsToTwips(int(m->position().x()))), y = float(basic::PixelsToTwips(int(m->position().y())));
    MouseDown(button, shift, x, y);
  }
  // Focus events and mouse presses are passed on as well, so the view still moves its cursor.
  return QWidget::eventFilter(o, e);
}

}  // namespace ui
