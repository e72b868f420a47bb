/*
 * Runs the modal column chooser. The caller fills gCampos, gCamposSel and gOrdinalSel, then calls
 * Cargar, which lists the selected fields first and the rest after them. Subir and Bajar reorder
 * the list. Aplicar writes the chosen fields, their positions and the full order back into the
 * same strings, with the key field appended; Todas empties only the selection; Cerrar just sets
 * Cancelar. An event filter drives the press markers and the hover frame.
 */
#include "FrmCampos.h"
#include "Steps.h"
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVariant>

FrmCampos::FrmCampos(QWidget* parent) : QDialog(parent) {
  setObjectName("FrmCampos");
  setWindowTitle("Columnas");
  setModal(true);
  auto* g = new QGridLayout(this);
  Label1 = new QLabel("Seleccionar Columnas", this);
  Label1->setObjectName("Label1");
  QFont f = Label1->font();
  f.setBold(true);
  Label1->setFont(f);
  Label2 = new QLabel("Control o Mayúscula para selección Múltiple", this);
  Label2->setObjectName("Label2");
  LstCampos = new QListWidget(this);
  LstCampos->setObjectName("LstCampos");
  LstCampos->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LstCampos->setMinimumSize(220, 220);
  auto arrow = [this](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setIcon(style()->standardIcon(icon));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
  };
  ImgSubir = arrow("ImgSubir", QStyle::SP_ArrowUp, "Subir");
  ImgBajar = arrow("ImgBajar", QStyle::SP_ArrowDown, "Bajar");
  // Builds a 6x6 square in the highlight color; it stays hidden except while eventFilter shows it
  // for a pressed arrow.
  auto shape = [this](const char* name) {
    auto* s = new QFrame(this);
    s->setObjectName(name);
    s->setFrameShape(QFrame::Box);
    s->setFixedSize(6, 6);
    s->setStyleSheet("background: palette(highlight);");
    s->hide();
    return s;
  };
  shpSubir = shape("shpSubir");
  shpBajar = shape("shpBajar");
  cmdAplicar = new QPushButton("&Aplicar Seleccón", this);
  cmdAplicar->setObjectName("cmdAplicar");
  cmdAplicar->setDefault(true);
  cmdTodos = new QPushButton("&Todas", this);
  cmdTodos->setObjectName("cmdTodos");
  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  // The style property mirrors the hover state: eventFilter sets 1 while the pointer is on
  // ImgCancelar and 0 once it is back on the dialog or Label1.
  Shape1->setProperty("style", 0);
  auto* sl = new QGridLayout(Shape1);
  sl->setContentsMargins(2, 2, 2, 2);
  ImgCancelar = new QToolButton(Shape1);
  ImgCancelar->setObjectName("ImgCancelar");
  ImgCancelar->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  ImgCancelar->setToolTip("Cerrar");
  ImgCancelar->setAutoRaise(true);
  sl->addWidget(ImgCancelar);

  g->addWidget(Label1, 0, 0);
  g->addWidget(Shape1, 0, 2, Qt::AlignRight);
  g->addWidget(Label2, 1, 0, 1, 3);
  g->addWidget(LstCampos, 2, 0, 4, 1);
  g->addWidget(ImgSubir, 2, 1);
  g->addWidget(shpSubir, 2, 2);
  g->addWidget(ImgBajar, 3, 1);
  g->addWidget(shpBajar, 3, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdAplicar);
  buttons->addWidget(cmdTodos);
  g->addLayout(buttons, 6, 0, 1, 3);

  connect(cmdAplicar, &QPushButton::clicked, this, [this] { Aplicar(); });
  connect(cmdTodos, &QPushButton::clicked, this, [this] { Todas(); });
  connect(ImgCancelar, &QToolButton::clicked, this, [this] { Cerrar(); });
  connect(ImgSubir, &QToolButton::clicked, this, [this] { Subir(); });
  connect(ImgBajar, &QToolButton::clicked, this, [this] { Bajar(); });
  for (QObject* o : {static_cast<QObject*>(ImgSubir), static_cast<QObject*>(ImgBajar), static_cast<QObject*>(ImgCancelar),
                     static_cast<QObject*>(Label1), static_cast<QObject*>(this)})
    o->installEventFilter(this);
  // Without mouse tracking, MouseMove reaches the filter only while a button is held, so the hover
  // frame would not follow the pointer.
  setMouseTracking(true);
  Label1->setMouseTracking(true);
  ImgCancelar->setMouseTracking(true);
}

void FrmCampos::Cargar() {
  basic::RunSteps(basic::ErrorRule::Skip(), {
      [&] { Cancelar = false; LstCampos->clear(); },
      [&] {
        // The key field is the last '|'-separated entry of gCampos, without its brackets. For
        // example, "[A]|[B]|[ID]" gives "ID", and no entries give an empty key.
        const QStringList e = gCampos.split('|', Qt::SkipEmptyParts);
        CampoClave = e.isEmpty() ? QString() : QString(e.last()).remove('[').remove(']');
      },
      [&] {
        if (gCamposSel.trimmed().isEmpty()) return;
        // The number of selected fields comes from gOrdinalSel, not from gCamposSel. With "[B],
        // [A], [ID]" and "1|0|" there are two rounds, because the trailing empty part is skipped.
        // So B and A are listed first and selected, and the appended key is never read.
        const int rounds = int(gOrdinalSel.split('|', Qt::SkipEmptyParts).size());
        QString rest = gCamposSel;
        for (int k = 0; k < rounds; ++k) {
          const int comma = int(rest.indexOf(','));
          QString entry = comma < 0 ? rest : rest.left(comma);
          rest = comma < 0 ? QString() : rest.mid(comma + 1);
          entry = entry.remove('[').remove(']').trimmed();
          auto* item = new QListWidgetItem(entry);
          LstCampos->insertItem(k, item);
          item->setSelected(true);
        }
      },
      [&] {
        // The key is dropped first; then each field not named in gCamposSel is added unselected,
        // in gCampos order, after the selected ones.
        QStringList e = gCampos.split('|', Qt::SkipEmptyParts);
        if (!e.isEmpty()) e.removeLast();
        for (const QString& x : e)
          if (!gCamposSel.contains(x)) LstCampos->addItem(QString(x).remove('[').remove(']'));
      },
      [&] { if (LstCampos->count()) LstCampos->setCurrentRow(0, QItemSelectionModel::NoUpdate); },
  });
}

void FrmCampos::Aplicar() {
  Cancelar = false;
  gCamposSel.clear();
  gOrdinalSel.clear();
  gCamposOrden.clear();
  // The list is walked in its shown order. With B (selected), A (selected), C and key ID, the
  // results are "[B], [A], [ID]", "0|1|" and "[B], [A], [C], [ID]".
  for (int i = 0; i < LstCampos->count(); ++i) {
    const QString t = LstCampos->item(i)->text();
    if (LstCampos->item(i)->isSelected()) {
      gCamposSel += (gCamposSel.isEmpty() ? "[" : ", [") + t + "]";
      gOrdinalSel += (gOrdinalSel.isEmpty() ? "" : "|") + QString::number(i);
    }
    gCamposOrden += (gCamposOrden.isEmpty() ? "[" : ", [") + t + "]";
  }
  // The key is added only when something is selected, so an empty selection leaves gCamposSel
  // empty, as Todas does. gCamposOrden always ends with the key.
  if (!gCamposSel.trimmed().isEmpty()) gCamposSel += ", [" + CampoClave + "]";
  gCamposOrden += (gCamposOrden.isEmpty() ? "[" : ", [") + CampoClave + "]";
  // The trailing '|' is dropped by Cargar's SkipEmptyParts split, so it adds no round.
  if (!gOrdinalSel.isEmpty()) gOrdinalSel += "|";
  hide();
  done(QDialog::Accepted);
}

// Only gCamposSel is emptied; gOrdinalSel and gCamposOrden keep what the last Aplicar, or the
// caller, put there.
void FrmCampos::Todas() {
  Cancelar = false;
  gCamposSel.clear();
  hide();
  done(QDialog::Accepted);
}

void FrmCampos::Cerrar() {
  Cancelar = true;
  hide();
  done(QDialog::Rejected);
}

void FrmCampos::reject() { Cerrar(); }

void FrmCampos::Subir() {
  const int p = LstCampos->currentRow();
  // The first row, or no current row (-1), is left alone. NoUpdate moves the current row without
  // changing which items are selected.
  if (p <= 0) return;
  QListWidgetItem* it = LstCampos->takeItem(p);
  LstCampos->insertItem(p - 1, it);
  LstCampos->setCurrentRow(p - 1, QItemSelectionModel::NoUpdate);
}

void FrmCampos::Bajar() {
  const int p = LstCampos->currentRow();
  if (p < 0 || p >= LstCampos->count() - 1) return;
  QListWidgetItem* it = LstCampos->takeItem(p);
  LstCampos->insertItem(p + 1, it);
  LstCampos->setCurrentRow(p + 1, QItemSelectionModel::NoUpdate);
}

bool FrmCampos::eventFilter(QObject* o, QEvent* e) {
  // A left press on an arrow shows its marker, and the matching release hides it. Other buttons
  // leave the marker as it is.
  if ((o == ImgSubir || o == ImgBajar) && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonRelease)) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() == Qt::LeftButton) (o == ImgSubir ? shpSubir : shpBajar)->setVisible(e->type() == QEvent::MouseButtonPress);
  }
  if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
    if (o == ImgCancelar) {
      Shape1->setProperty("style", 1);
      Shape1->setFrameShape(QFrame::Box);
    } else if (o == this || o == Label1) {
      Shape1->setProperty("style", 0);
      Shape1->setFrameShape(QFrame::NoFrame);
    }
  }
  return QDialog::eventFilter(o, e);
}
