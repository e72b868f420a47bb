/*
 * Implements the buttons and cancel path shared by both lookup forms, and the list lookup: a row
 * of editable search boxes over a sortable report list, with a horizontal scroll bar moving both
 * together. Loading (Cargar) reads the statement's rows through LeerLista, makes one search box
 * and column per field, fills and colours the rows, places the boxes and may sort; it runs on
 * first show, after F5 and after Nueva Busqueda. Typing in a box selects the first matching row,
 * and F5 narrows the statement by that box and reloads. Aceptar copies the chosen values into the
 * shared fields before closing, and the list's keys pass through eventFilter to ListKeyDown.
 */
#include "ComboKeys.h"
#include "Lib_FrmCons3.h"
#include "Colors.h"
#include "ConsultaLogic.h"
#include "LecturaConsulta.h"
#include "Format.h"
#include "Keys.h"
#include "MessageService.h"
#include "Registry.h"
#include "Sesion.h"
#include "Steps.h"
#include "Text.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTreeWidget>

using basic::RunSteps;

namespace {
// Rows sort as every comparison of the system does: ignoring letter case.
class ItemConsulta : public QTreeWidgetItem {
public:
  // Without a tree widget it compares on column 0; sortItems uses this operator, so header clicks
  // and ordenar both sort with case ignored.
  bool operator<(const QTreeWidgetItem& o) const override {
    const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
    return QString::compare(text(c), o.text(c), Qt::CaseInsensitive) < 0;
  }
};
}  // namespace

namespace {
// Geometry below is worked out in twips and converted to pixels only when applied to widgets.
int twips(int px) { return basic::PixelsToTwips(px); }
int px(double tw) { return basic::TwipsToPixels(int(tw)); }
}  // namespace

Lib_FrmConsBase::Lib_FrmConsBase(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Consulta...");
  setModal(true);
  Frame1 = new QFrame(this);
  Frame1->setObjectName("Frame1");
  auto* bl = new QHBoxLayout(Frame1);
  CmdNueva = new QPushButton("&Nueva Busqueda", Frame1);
  CmdNueva->setObjectName("CmdNueva");
  CmdCancelar = new QPushButton("&Cancelar", Frame1);
  CmdCancelar->setObjectName("CmdCancelar");
  CmdAceptar = new QPushButton("&Aceptar", Frame1);
  CmdAceptar->setObjectName("CmdAceptar");
  for (auto* b : {CmdNueva, CmdCancelar, CmdAceptar}) {
    // With auto-default off, Return in a search box does not press a button; eventFilter handles
    // it instead.
    b->setAutoDefault(false);
    bl->addWidget(b);
  }
  Frame1->adjustSize();
  connect(CmdAceptar, &QPushButton::clicked, this, [this] { Aceptar(); });
  connect(CmdCancelar, &QPushButton::clicked, this, [this] { Cancelar(); });
  connect(CmdNueva, &QPushButton::clicked, this, [this] { NuevaBusqueda(); });
}

void Lib_FrmConsBase::Cancelar() {
  // A cancelled lookup answers an empty string and null collections, which ConsultaSearch copies
  // back.
  ValorDevuelto = basic::Variant(QString());
  CmpsDevueltos.reset();
  Valores.reset();
  cerrar(false);
}

void Lib_FrmConsBase::cerrar(bool aceptado) {
  // QDialog::reject is called directly because this class's reject override calls Cancelar, which
  // would come back here.
  hide();
  if (aceptado) QDialog::accept();
  else QDialog::reject();
}

Lib_FrmCons3::Lib_FrmCons3(QWidget* parent) : Lib_FrmConsBase(parent) {
  setObjectName("Lib_FrmCons3");
  resize(640, 460);
  picFields = new QWidget(this);
  picFields->setObjectName("picFields");
  auto* first = new QComboBox(picFields);
  first->setObjectName("CmbSearch_0");
  first->setEditable(true);
  first->setToolTip("F5 realiza nueva busqueda");
  // Box 0 exists from construction so layout and focus code can always index CmbSearch[0];
  // encolumnar makes further boxes per column.
  ui::WatchComboKeys(first, this);
  CmbSearch << first;
  ListView1 = new QTreeWidget(picFields);
  ListView1->setObjectName("ListView1");
  ListView1->setRootIsDecorated(false);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setUniformRowHeights(true);
  ListView1->installEventFilter(this);
  ListView1->header()->setSectionsClickable(true);
  ListView1->header()->setSortIndicatorShown(true);
  HScroll1 = new QScrollBar(Qt::Horizontal, this);
  HScroll1->setObjectName("HScroll1");
  connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Aceptar(); });
  // The scroll value is in twips; the fields panel, holding the boxes and the list, moves left by
  // that amount.
  connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { picFields->move(-px(v), picFields->y()); });
  connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int col) {
    // The sort order flips on every click on the same column; the form keeps the order, not the header.
    ordenAscendente_ = col == ordenColumna_ ? !ordenAscendente_ : true;
    ordenColumna_ = col;
    ordenar();
  });
  connect(first, &QComboBox::editTextChanged, this, [this] { buscarIncremental(0); });
}

void Lib_FrmCons3::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Loading waits for the first show so the fields the request sets after construction are in
  // place; later shows do not reload.
  if (!loaded_) {
    loaded_ = true;
    Cargar();
    CmbSearch[0]->setFocus();
  }
}

void Lib_FrmCons3::Cargar() {
  auto& u = kordo2::utilities();
  consulta::Tabla t;
  RunSteps(u.HandleErrorRule("FORM_LOAD"), {
      [&] {
        // Read anew on each load: the stock-colour switch and one colour for each of levels 1 to
        // 4, a blank colour stored as 0.
        mostrarStock_ = LeerConfiguracion("MostrarStockenConsultas");
        stk_.clear();
        for (int i = 1; i <= 4; ++i) {
          const QString v = LeerConfiguracion("Stk_Nivel" + QString::number(i));
          stk_ << (v.trimmed().isEmpty() ? basic::Variant(qint64(0)) : basic::Variant(v));
        }
      },
      [&] { articulos_ = basic::InStr(Sql, "articulos") > 0; },
      [&] {
        // Fresh lists on each load, so values gathered before an F5 or Nueva Busqueda are dropped.
        Valores = std::make_shared<QList<basic::Variant>>();
        Cantidades = std::make_shared<QList<basic::Variant>>();
      },
      [&] { ListView1->clear(); },
      [&] {
        // inicial_ keeps the first statement for Nueva Busqueda; base_ follows each reload for F5
        // to narrow.
        if (inicial_.isEmpty()) inicial_ = Sql;
        base_ = Sql;
      },
      [&] { t = consulta::LeerLista(Sql); },
      [&] { ListView1->setProperty("Checkboxes", CheckBoxes); },
      [&] {
        // An unopened statement leaves the list cleared and the earlier columns and boxes in
        // place.
        if (!t.leida) return;
        encolumnar(t);
        leer(t);
      },
      [&] { ubicarBusquedas(); },
      [&] {
        // With the column set to 0 ascending, the next click on the first header flips it to
        // descending.
        if (OrdenarPorLwv) {
          ordenColumna_ = 0;
          ordenAscendente_ = true;
          ordenar();
        }
      },
      [&] { u.DecorateForm(this, 0); },
      [&] {
        // Set last, so its incremental search runs over the rows just loaded.
        if (!FiltroInicial.trimmed().isEmpty()) CmbSearch[0]->setEditText(FiltroInicial);
      },
  });
}

void Lib_FrmCons3::encolumnar(const consulta::Tabla& t) {
  try {
    ListView1->setColumnCount(0);
    QStringList headers;
    QList<int> widths;
    for (int c = 0; c < int(t.columnas.size()); ++c) {
      const consulta::Columna& f = t.columnas[size_t(c)];
      // Field sizes are capped at 60 characters. Example: a size of 200 measures 60 X's, while a
      // size of 2 measures 4 X's, which loses to ten X's plus 50 pixels.
      const long x = std::min<long>(f.ancho, 60);
      // Boxes are made only past the current count and reused on reloads; each one's text change
      // searches its own column c.
      if (c >= CmbSearch.size()) {
        auto* box = new QComboBox(picFields);
        box->setObjectName(QString("CmbSearch_%1").arg(c));
        box->setEditable(true);
        box->setToolTip("F5 realiza nueva busqueda");
        ui::WatchComboKeys(box, this);
        connect(box, &QComboBox::editTextChanged, this, [this, c] { buscarIncremental(c); });
        CmbSearch << box;
      }
      // The Tag holds the field name that F5 narrows on.
      CmbSearch[c]->setProperty("Tag", f.nombre);
      CmbSearch[c]->setVisible(true);
      QString header = f.nombre;
      // Article statements show the configured price-class names in place of the PRECIO1 to
      // PRECIO8 headers.
      if ((basic::InStr(Sql, "V_MA_ARTICULOS") > 0 || basic::InStr(Sql, "STK_MA_ARTICULOS") > 0)) {
        for (int d = 1; d <= 8; ++d)
          if (basic::TextEq(f.nombre, "PRECIO" + QString::number(d))) header = LeerConfiguracion("NOM_PCLASE" + QString::number(d));
      }
      headers << header;
      // Wide enough for its search box to show what is typed in it (the box is 50 pixels narrower).
      const QFontMetrics fm = ListView1->fontMetrics();
      widths << std::max(fm.horizontalAdvance(QString(int(std::max<long>(x, 4)), 'X')), fm.horizontalAdvance(QString(10, 'X')) + px(50));
    }
    // Boxes left over from a wider earlier result are hidden, not deleted.
    for (int c = int(t.columnas.size()); c < CmbSearch.size(); ++c) CmbSearch[c]->setVisible(false);
    ListView1->setHeaderLabels(headers);
    for (int c = 0; c < widths.size(); ++c) ListView1->setColumnWidth(c, widths[c]);
  } catch (const basic::BasicError& e) {
    // Only BasicError is caught here; any columns already set stay as they are.
    ui::MsgBox(e.Description, ui::vbOKOnly, {});
  }
}

void Lib_FrmCons3::leer(const consulta::Tabla& t) {
  auto& u = kordo2::utilities();
  // Colouring needs both columns (names matched with case ignored), and painting also needs the
  // switch set to SI and an articulos statement.
  const bool conStock = t.Indice("PUNTOPEDIDO") >= 0 && t.Indice("Stock") >= 0;
  const bool pintar = basic::TextEq(mostrarStock_, "SI") && articulos_;
  QList<QTreeWidgetItem*> items;
  const int columnas = int(t.columnas.size());
  for (size_t r = 0; r < t.filas.size(); ++r) {
    const std::vector<basic::Variant>& fila = t.filas[r];
    QString color;
    if (articulos_ && conStock) {
      const basic::Variant vp = t.Valor(r, "PUNTOPEDIDO"), vs = t.Valor(r, "Stock");
      const double pp = u.NullToEmpty(vp).toString().isEmpty() ? 0 : vp.toDouble();
      const double s = u.NullToEmpty(vs).toString().isEmpty() ? 0 : vs.toDouble();
      // Levels: 1 no reorder point and stock on hand, 2 above the point, 3 below it, 4 anything
      // else, such as stock equal to the point. Example: point 10 and stock 4 give level 3 and the
      // colour stk_[2].
      int nivel = 4;
      if (pp == 0 && s > 0) nivel = 1;
      else if (pp > 0 && s > pp) nivel = 2;
      else if (pp > 0 && s < pp) nivel = 3;
      color = stk_.value(nivel - 1).toString();
    }
    auto* it = new ItemConsulta;
    if (columnas > 0) it->setText(0, u.NullToEmpty(fila[0]).toString().trimmed());
    for (int i = 1; i < columnas; ++i) it->setText(i, u.PadCode(u.NullToEmpty(fila[size_t(i)]).toString()));
    // Check boxes sit in column 0 only, which is where Aceptar and ListKeyDown read them.
    if (CheckBoxes) it->setCheckState(0, Qt::Unchecked);
    if (pintar && !color.trimmed().isEmpty()) {
      const QColor qc = basic::ToQColor(long(basic::Val(color)));
      QFont f = it->font(0);
      f.setBold(true);
      for (int i = 0; i < columnas; ++i) {
        it->setForeground(i, qc);
        it->setFont(i, f);
      }
    }
    items << it;
  }
  ListView1->addTopLevelItems(items);
}

void Lib_FrmCons3::ubicarBusquedas() {
  QHeaderView* h = ListView1->header();
  int total = 0;
  for (int i = 0; i < ListView1->columnCount(); ++i) {
    // Each box starts at its column's header position and is 50 pixels narrower, never under 20
    // pixels; total sums the column widths in twips.
    CmbSearch[i]->setGeometry(h->sectionPosition(i), 0, std::max(20, h->sectionSize(i) - px(50)), CmbSearch[i]->sizeHint().height());
    total += twips(h->sectionSize(i));
  }
  const int boxH = CmbSearch[0]->sizeHint().height();
  // The panel and list are made 360 twips wider than the sum of the columns.
  picFields->resize(px(total + 360), picFields->height());
  ListView1->setGeometry(0, boxH + 2, px(total + 360), std::max(100, picFields->height() - boxH - 2));
  const int width = twips(picFields->width());
  // Example: a panel 10000 twips wide gives a scroll maximum of (10000 + 480) * 0.6 = 6288; over
  // 32700 twips the maximum is 32700.
  HScroll1->setMaximum(width > 32700 ? 32700 : int((width + 480) * 0.6));
  HScroll1->setPageStep(twips(this->width()));
  // Only the first load sizes the form: F5 and Nueva Busqueda keep the size on screen.
  if (dimensionado_) return;
  dimensionado_ = true;
  const int screenW = screen() ? twips(screen()->availableGeometry().width()) : 20000;
  const int lw = twips(ListView1->width());
  // Example: a 9000-twip list on a 20000-twip screen gives a form 9280 twips wide; when the list
  // plus 360 reaches the screen width, the form takes the screen width less 480. With no screen,
  // 20000 is assumed.
  resize(px(lw + 360 < screenW ? lw + 280 : screenW - 480), height());
}

void Lib_FrmCons3::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The list fills the form above the buttons, which stay centred at the bottom (sizes in twips).
  RunSteps(basic::ErrorRule::Skip(), {[&] {
    Frame1->resize(Frame1->sizeHint());
    const int H = twips(height()), W = twips(width()), fh = twips(Frame1->height());
    const int boxH = CmbSearch[0]->sizeHint().height();
    // The panel takes the height above the buttons less 480 twips; its width and the list's only
    // grow, so a narrower form scrolls rather than squeezing the columns.
    const int picH = H - fh - 480;
    picFields->resize(std::max(picFields->width(), px(W - 120)), px(picH));
    ListView1->setGeometry(0, boxH + 2, std::max(ListView1->width(), px(W - 120 - 20)), std::max(60, px(picH - fh - 600) + boxH));
    // Buttons are centred across the form, 120 twips above the bottom edge.
    Frame1->move(px(W / 2.0 - twips(Frame1->width()) / 2.0), px(H - fh - 120));
    HScroll1->setGeometry(0, px(picH) + 2, px(W - 120), HScroll1->sizeHint().height());
  }});
}

void Lib_FrmCons3::buscarIncremental(int index) {
  try {
    // The round trip through text gives back index: a box's position is its column.
    const int col = kordo2::utilities().TextToLong(QString::number(index));
    const int pos = Busqueda(col, CmbSearch[index]->currentText().trimmed());
    // Busqueda is 1-based with 0 for no match; an empty box matches the first row.
    if (pos != 0) {
      QTreeWidgetItem* it = ListView1->topLevelItem(pos - 1);
      ListView1->setCurrentItem(it);
      ListView1->scrollToItem(it);
    }
  } catch (...) {
  }
}

// Compares the start of the trimmed column text, as long as the query, with case ignored. Example:
// "ab" matches "ABC" but not "xab"; column numbers below 1 search column 0.
int Lib_FrmCons3::Busqueda(int clave, const QString& queValor) const {
  const QString q = queValor.trimmed();
  for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
    const QString v = ListView1->topLevelItem(i)->text(clave < 1 ? 0 : clave).trimmed();
    if (basic::TextEq(v.left(q.size()).trimmed(), q)) return i + 1;
  }
  return 0;
}

// 1-based, 0 when no header matches; callers subtract 1 or pass it to valorDeItem, which rejects
// 0.
int Lib_FrmCons3::IndiceColumna(const QString& columna) const {
  QTreeWidgetItem* h = ListView1->headerItem();
  for (int i = 0; i < ListView1->columnCount(); ++i)
    if (basic::TextEq(h->text(i).trimmed(), columna.trimmed())) return i + 1;
  return 0;
}

QString Lib_FrmCons3::valorDeItem(QTreeWidgetItem* it, int k) const {
  if (k < 1) throw basic::BasicError(35600, "Index out of bounds");
  return it->text(k - 1);
}

void Lib_FrmCons3::F5(int index) {
  try {
    QComboBox* box = CmbSearch[index];
    // Narrows the current statement, from base_, by the box's field and text, then clears the box
    // and reloads; any exception is swallowed and the form stays open.
    Sql = consulta::Narrow(Sql, base_, box->property("Tag").toString(), box->currentText());
    box->setEditText(QString());
    base_ = Sql;
    Cargar();
  } catch (...) {
  }
}

void Lib_FrmCons3::NuevaBusqueda() {
  // Goes back to the first statement loaded, dropping every F5 narrowing.
  Sql = inicial_;
  Cargar();
  CmbSearch[0]->setFocus();
}

void Lib_FrmCons3::Aceptar() {
  const bool acepto = RunSteps(kordo2::utilities().HandleErrorRule("HScroll1_Change"), {
      [&] {
        if (CheckBoxes) {
          // With check boxes, each checked row adds its value from CampoDevuelto or, when none was
          // given, the first column; ValorDevuelto is left unchanged.
          if (CampoDevuelto.isEmpty()) CampoDevuelto = ListView1->headerItem()->text(0);
          for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem* it = ListView1->topLevelItem(i);
            if (it->checkState(0) != Qt::Checked) continue;
            Valores->append(basic::Variant(valorDeItem(it, IndiceColumna(CampoDevuelto))));
          }
          return;
        }
        QTreeWidgetItem* it = ListView1->currentItem();
        // A current item that is not selected adds nothing, but the form still closes with the
        // earlier values.
        if (!it || !it->isSelected()) return;
        basic::Variant v;
        if (CmpsDevueltos) {
          for (const QString& name : *CmpsDevueltos) {
            const int k = IndiceColumna(name);
            // v carries over: a name with no column appends the last value found, or an empty
            // Variant if none was found yet.
            if (k >= 1) v = basic::Variant(valorDeItem(it, k));
            Valores->append(v);
          }
        }
        if (!CampoDevuelto.trimmed().isEmpty()) {
          const int k = IndiceColumna(CampoDevuelto);
          // With no returned field, or one that matches no header, ValorDevuelto is the last
          // returned-fields value.
          if (k >= 1) v = basic::Variant(valorDeItem(it, k));
        }
        ValorDevuelto = v;
      },
  });
  if (!acepto) return;  // the error was answered "leave": the form stays open
  cerrar(true);
}

void Lib_FrmCons3::ordenar() {
  const Qt::SortOrder o = ordenAscendente_ ? Qt::AscendingOrder : Qt::DescendingOrder;
  ListView1->header()->setSortIndicator(ordenColumna_, o);  // the items compare on this column
  ListView1->sortItems(ordenColumna_, o);
}

void Lib_FrmCons3::ListKeyDown(int k, int shift) {
  RunSteps(kordo2::utilities().HandleErrorRule("ListView1_KeyDown"), {[&] {
    // With check boxes, Space toggles the current row rather than typing into a search box.
    if (k == basic::vbKeySpace && CheckBoxes) {
      if (QTreeWidgetItem* it = ListView1->currentItem())
        it->setCheckState(0, it->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
      return;
    }
    QTreeWidgetItem* it = ListView1->currentItem();
    if (k == basic::vbKeyReturn) {
      Aceptar();
    } else if (k == basic::vbKeyInsert && UsaCantidades && (shift == 1 || shift == 0)) {
      const int col = IndiceColumna("**Cantidad**") - 1;
      if (col < 0 || !it) throw basic::BasicError(35600, "Index out of bounds");
      if (shift == 1) {
        const QString ans = ui::InputBox("Ingrese la Cantidad del Articulo...", "Carga de Datos", it->text(col));
        const double v = basic::Val(ans);
        // A comma in the formatted text becomes a dot, and a zero or negative answer is written as
        // 0.00.
        it->setText(col, basic::Format(v, "########0.00").replace(',', '.'));
        if (v <= 0) it->setText(col, "0.00");
      } else {
        it->setText(col, basic::Format(basic::Val(it->text(col)) + 1, "########0.0").replace(',', '.'));
      }
      if (basic::Val(it->text(col)) > 0) it->setCheckState(0, Qt::Checked);
    } else if (k == basic::vbKeyDelete && UsaCantidades && shift == 0) {
      const int col = IndiceColumna("**Cantidad**") - 1;
      if (col < 0 || !it) throw basic::BasicError(35600, "Index out of bounds");
      // Example: 1.0 drops to 0, so the row is unchecked and shows 0.00; 3.0 becomes 2.0.
      const double v = basic::Val(it->text(col)) - 1;
      it->setText(col, basic::Format(v, "########0.0").replace(',', '.'));
      if (v <= 0) {
        it->setCheckState(0, Qt::Unchecked);
        it->setText(col, "0.00");
      }
    } else if ((k >= 47 && k <= 93) || (k >= 97 && k <= 125) || k == basic::vbKeySpace) {
      // value() falls back to box 0 if the remembered index is out of range.
      QComboBox* box = CmbSearch.value(ultimaBusqueda_, CmbSearch[0]);
      box->setFocus();
      box->setEditText(box->currentText() + QChar(k));
    }
  }});
}

bool Lib_FrmCons3::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::FocusIn) {
    // Remembers the box that last got focus, for the keys ListKeyDown passes on to it.
    for (int i = 0; i < CmbSearch.size(); ++i)
      if (ui::IsComboOrItsEdit(o, CmbSearch[i])) ultimaBusqueda_ = i;
  }
  if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
  auto* k = static_cast<QKeyEvent*>(e);
  const int code = basic::KeyCodeFromQt(k->key());
  if (o == ListView1) {
    // Navigation keys, Escape and Tab go on to the list or dialog as usual.
    if (code == basic::vbKeyUp || code == basic::vbKeyDown || code == basic::vbKeyPageUp || code == basic::vbKeyPageDown ||
        code == basic::vbKeyHome || code == basic::vbKeyEnd)
      return false;
    if (code == basic::vbKeyEscape || code == basic::vbKeyTab) return false;
    if (code == basic::vbKeySpace && !CheckBoxes) {
      ListKeyDown(code, basic::ShiftFromQt(int(k->modifiers())));
      return true;
    }
    // Any other key with a code is consumed after ListKeyDown, so the list's own type-ahead never
    // runs.
    if (code) {
      // Letters come as their upper-case key codes.
      ListKeyDown(code, basic::ShiftFromQt(int(k->modifiers())));
      return true;
    }
    return false;
  }
  for (int i = 0; i < CmbSearch.size(); ++i) {
    if (!ui::IsComboOrItsEdit(o, CmbSearch[i])) continue;
    if (code == basic::vbKeyF5) {
      F5(i);
      return true;
    }
    if (code == basic::vbKeyDown || code == basic::vbKeyUp || code == basic::vbKeyPageDown || code == basic::vbKeyPageUp) {
      ListView1->setFocus();
      // Arrow and page keys move to the list, making the first row current if none is, and are not
      // passed on.
      if (!ListView1->currentItem() && ListView1->topLevelItemCount()) ListView1->setCurrentItem(ListView1->topLevelItem(0));
      return true;
    }
    if (code == basic::vbKeyReturn) {
      Aceptar();
      return true;
    }
  }
  return QDialog::eventFilter(o, e);
}
