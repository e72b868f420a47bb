#include "Tolvan.h"
#include "Keys.h"
#include <QHBoxLayout>
#include <QStyle>

namespace ui {

namespace {
struct Def {
  const char* key;
  const char* caption;
  QStyle::StandardPixmap icon;
  int fkey;  // Basic key code of its shortcut
  int flag;  // governing flag, 0 for none
};
const Def kDefs[] = {
    {"NUEVO", "Nuevo", QStyle::SP_FileIcon, basic::vbKeyF2, Tolvan::kNuevo},
    {"GRABAR", "Grabar", QStyle::SP_DialogSaveButton, basic::vbKeyF6, Tolvan::kGrabarBorrar},
    {"BORRAR", "Borrar", QStyle::SP_TrashIcon, basic::vbKeyF7, Tolvan::kGrabarBorrar},
    {"CONSULTAR", "Consultar", QStyle::SP_FileDialogContentsView, basic::vbKeyF3, Tolvan::kConsultar},
    {"REPORTE", "Reporte", QStyle::SP_FileDialogDetailedView, basic::vbKeyF8, Tolvan::kReporte},
    {"PLANILLA", "Planilla", QStyle::SP_FileDialogListView, basic::vbKeyF4, Tolvan::kPlanilla},
    {"CANCELAR", "Cancelar", QStyle::SP_DialogCancelButton, basic::vbKeyF9, Tolvan::kCancelar},
    {"HISTORIAL", "Historial", QStyle::SP_FileDialogInfoView, basic::vbKeyF11, Tolvan::kPlanilla},
    {"CERRAR", "Cerrar", QStyle::SP_DialogCloseButton, basic::vbKeyF12, 0},
};
}  // namespace

Tolvan::Tolvan(QWidget* parent) : QWidget(parent) {
  setObjectName("Tolvan1");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(4, 2, 4, 2);
  lay->setSpacing(2);
  for (const Def& d : kDefs) {
    auto* b = new QToolButton(this);
    b->setObjectName(QString("btn") + d.key);
    b->setText(d.caption);
    b->setIcon(style()->standardIcon(d.icon));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(24, 24));
    b->setMinimumWidth(64);
    b->setFocusPolicy(Qt::NoFocus);
    const QString fk = d.fkey ? QString(" (F%1)").arg(d.fkey - 111) : QString();
    b->setToolTip(QString(d.caption) + fk);
    b->setEnabled(false);
    const QString key = d.key;
    connect(b, &QToolButton::clicked, this, [this, key] { press(key); });
    buttons_.insert(key, b);
    if (key == "CERRAR") {
      lay->addStretch(1);
      b->setEnabled(true);
    }
    lay->addWidget(b);
  }
  setStyleBar(1);
}

void Tolvan::setFlag(int n, bool on) {
  flags_[n] = on;
  refresh();
}

void Tolvan::refresh() {
  for (const Def& d : kDefs)
    if (d.flag) buttons_[d.key]->setEnabled(flags_.value(d.flag, false));
}

bool Tolvan::Habilitado(const QString& key) const {
  QToolButton* b = Boton(key);
  return b && b->isEnabled();
}

void Tolvan::setStyleBar(double v) {
  style_ = v;
  for (QToolButton* b : buttons_) b->setAutoRaise(v != 0);
}

void Tolvan::press(const QString& key) {
  QString k = key;
  if (Click) Click(k);
}

void Tolvan::KeyDown(int& keyCode) {
  for (const Def& d : kDefs) {
    if (d.fkey == 0 || d.fkey != keyCode) continue;
    if (!Habilitado(d.key)) return;
    keyCode = 0;
    press(d.key);
    return;
  }
}

}  // namespace ui
