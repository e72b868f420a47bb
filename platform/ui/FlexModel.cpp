/*
 * Keeps the whole matrix in `cells`, with row 0 as the headers and column 0 as the ordinal. The
 * view sees only the inner rows-1 × cols-1 block, shifted by one, and headerData reads row 0 and
 * column 0 for the headers. Every change of shape calls cambioDeForma, which bumps `forma` and
 * empties `tocadas`. setText appends the rows it writes to `tocadas`, and TomarTocadas hands them
 * over sorted and unique. Background colours are kept in `back` under a packed (row, column) key,
 * and they are shifted or dropped whenever rows move.
 */
#include "FlexModel.h"
#include <algorithm>

namespace ui {

QVariant FlexModel::data(const QModelIndex& i, int role) const {
  // View index (0,0) is cell (1,1), because the fixed row and column are shown as headers and not
  // as cells.
  const int r = i.row() + 1, c = i.column() + 1;
  if (role == Qt::DisplayRole) {
    if (display)
      if (auto t = display(r, c, cells.value(r).value(c))) return *t;
    return cells.value(r).value(c);
  }
  // The cell is right-aligned only when `display` gives a text for it, so `display` is called
  // again here for this role.
  if (role == Qt::TextAlignmentRole && display && display(r, c, cells.value(r).value(c)))
    return int(Qt::AlignRight | Qt::AlignVCenter);
  // A valid value from `cellRole` wins over a colour stored with setCellBackColor; an invalid
  // value falls through to `back`.
  if ((role == Qt::ToolTipRole || role == Qt::BackgroundRole) && cellRole) {
    const QVariant v = cellRole(r, c, cells.value(r).value(c), role);
    if (v.isValid()) return v;
  }
  if (role == Qt::BackgroundRole) {
    auto it = back.find(key(r, c));
    if (it != back.end()) return *it;
  }
  return {};
}

QVariant FlexModel::headerData(int s, Qt::Orientation o, int role) const {
  // Horizontal section s is cell (0, s+1) and vertical section s is cell (s+1, 0); for example,
  // horizontal section 2 reads row 0, column 3.
  const int r = o == Qt::Horizontal ? 0 : s + 1, c = o == Qt::Horizontal ? s + 1 : 0;
  if (role == Qt::DisplayRole) {
    // The host may caption a column otherwise than the name its code finds it by.
    if (display && r == 0)
      if (auto t = display(r, c, cells.value(r).value(c))) return *t;
    return cells.value(r).value(c);
  }
  if (role == Qt::BackgroundRole) {
    auto it = back.find(key(r, c));
    if (it != back.end()) return *it;
  }
  return {};
}

// The shape counts as changed even when the size stays the same; sizes are clamped to at least 1
// so the header row and ordinal column always exist.
void FlexModel::resize(int r, int c) {
  cambioDeForma();
  r = std::max(1, r);
  c = std::max(1, c);
  if (c == cols && r != rows) {
    // Rows only: insert or remove at the end, so that appending stays cheap.
    if (r > rows) {
      // Model row i is view row i-1; going from 5 to 8 rows inserts view rows 4..6, which are
      // model rows 5..7.
      beginInsertRows({}, rows - 1, r - 2);
      cells.resize(r);
      for (int i = rows; i < r; ++i) cells[i] = QVector<QString>(c);
      rows = r;
      endInsertRows();
    } else {
      // Going from 8 to 5 rows removes view rows 4..6; colours of the dropped rows go too, with
      // the row in the key's high 32 bits.
      beginRemoveRows({}, r - 1, rows - 2);
      cells.resize(r);
      rows = r;
      for (auto it = back.begin(); it != back.end();) {
        if (int(it.key() >> 32) >= r) it = back.erase(it);
        else ++it;
      }
      endRemoveRows();
    }
    return;
  }
  // A change in columns resets the whole model and drops every colour that falls outside the new
  // bounds.
  beginResetModel();
  cells.resize(r);
  for (auto& row : cells) row.resize(c);
  rows = r;
  cols = c;
  for (auto it = back.begin(); it != back.end();) {
    const int br = int(it.key() >> 32), bc = int(it.key() & 0xffffffff);
    if (br >= r || bc >= c) it = back.erase(it);
    else ++it;
  }
  endResetModel();
}

void FlexModel::insertRowAt(int r) {
  cambioDeForma();
  // r is a model row of at least 1, and it is not range-checked here; colours at row r or below
  // move down one row.
  beginInsertRows({}, r - 1, r - 1);
  cells.insert(r, QVector<QString>(cols));
  ++rows;
  QHash<quint64, QColor> moved;
  for (auto it = back.begin(); it != back.end(); ++it) {
    const int br = int(it.key() >> 32), bc = int(it.key() & 0xffffffff);
    moved[key(br >= r ? br + 1 : br, bc)] = it.value();
  }
  back = moved;
  endInsertRows();
}

void FlexModel::insertRowsAt(int r, QVector<QVector<QString>> nuevas) {
  if (nuevas.isEmpty()) return;
  cambioDeForma();
  const int n = int(nuevas.size());
  beginInsertRows({}, r - 1, r - 1 + n - 1);
  cells.insert(r, n, QVector<QString>());
  // Rows move in: a row already as wide as the grid is held once, not copied.
  for (int i = 0; i < n; ++i) {
    cells[r + i] = std::move(nuevas[i]);
    // Each incoming row is padded or cut to exactly `cols` texts, so `Texto` can index any column.
    if (cells[r + i].size() != cols) cells[r + i].resize(cols);
  }
  rows += n;
  QHash<quint64, QColor> moved;
  for (auto it = back.begin(); it != back.end(); ++it) {
    const int br = int(it.key() >> 32), bc = int(it.key() & 0xffffffff);
    moved[key(br >= r ? br + n : br, bc)] = it.value();
  }
  back = moved;
  endInsertRows();
}

void FlexModel::replaceAll(QVector<QVector<QString>> c, int ncols) {
  // antesDeReemplazar runs before anything changes, so a subclass still sees the old cells;
  // `ncols` is taken as given and is not checked against the row widths.
  antesDeReemplazar();
  cambioDeForma();
  beginResetModel();
  cells = std::move(c);
  rows = int(cells.size());
  cols = ncols;
  back.clear();
  endResetModel();
}

void FlexModel::setText(int r, int c, const QString& t) {
  // Writes outside the matrix are ignored and emit no signal.
  if (r < 0 || c < 0 || r >= rows || c >= cols) return;
  cells[r][c] = t;
  // Once `tocadas` reaches kMaxTocadas the write counts as a change of shape and the owner
  // re-reads everything. A row written again straight away is listed once, and other repeats are
  // removed in TomarTocadas.
  if (tocadas.size() >= kMaxTocadas) cambioDeForma();
  else if (tocadas.empty() || tocadas.back() != r) tocadas.push_back(r);
  // Row 0 is a column caption, column 0 is a row ordinal, and anything else is a view cell one row
  // and one column up.
  if (r == 0) emit headerDataChanged(Qt::Horizontal, c - 1, c - 1);
  else if (c == 0) emit headerDataChanged(Qt::Vertical, r - 1, r - 1);
  else emit dataChanged(index(r - 1, c - 1), index(r - 1, c - 1));
  escrito(r, c);
}

std::vector<int> FlexModel::TomarTocadas() {
  // The moved-from vector is cleared so its state is known; for example, writes to rows 3, 5, 3
  // return [3, 5].
  std::vector<int> t = std::move(tocadas);
  tocadas.clear();
  std::sort(t.begin(), t.end());
  t.erase(std::unique(t.begin(), t.end()), t.end());
  return t;
}

}  // namespace ui
