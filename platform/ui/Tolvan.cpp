#include "Tolvan.h"
#include "Keys.h"
#include <QHBoxLayout>
#include <QStyle>

namespace ui {

void Tolvan::InsertarAntes(QList<Accion>& acciones, const Accion& a, const QString& antesDe) {
  qsizetype i = 0;
  while (i < acciones.size() && acciones[i].clave != antesDe) ++i;
  acciones.insert(i, a);
}

QList<Tolvan::Accion> Tolvan::AccionesDeLaSuite() {
  return {
      {"NUEVO", "Nuevo", QStyle::SP_FileIcon, basic::vbKeyF2, kNuevo},
      {"GRABAR", "Grabar", QStyle::SP_DialogSaveButton, basic::vbKeyF6, kGrabarBorrar},
      {"BORRAR", "Borrar", QStyle::SP_TrashIcon, basic::vbKeyF7, kGrabarBorrar},
      {"CONSULTAR", "Consultar", QStyle::SP_FileDialogContentsView, basic::vbKeyF3, kConsultar},
      {"REPORTE", "Reporte", QStyle::SP_FileDialogDetailedView, basic::vbKeyF8, kReporte},
      {"CANCELAR", "Cancelar", QStyle::SP_DialogCancelButton, basic::vbKeyF9, kCancelar},
      {"CERRAR", "Cerrar", QStyle::SP_DialogCloseButton, basic::vbKeyF12, 0},
  };
}

Tolvan::Tolvan(QWidget* parent, const QList<Accion>& acciones) : QWidget(parent), acciones_(acciones) {
  setObjectName("Tolvan1");
  auto* lay = new QHBoxLayout(this);
  lay->setContentsMargins(4, 2, 4, 2);
  lay->setSpacing(2);
  for (const Accion& d : acciones_) {
    auto* b = new QToolButton(this);
    b->setObjectName("btn" + d.clave);
    b->setText(d.texto);
    b->setIcon(style()->standardIcon(d.icono));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(24, 24));
    b->setMinimumWidth(64);
    b->setFocusPolicy(Qt::NoFocus);
    const QString fk = d.tecla ? QString(" (F%1)").arg(d.tecla - 111) : QString();
    b->setToolTip(d.texto + fk);
    b->setEnabled(d.flag == 0);
    const QString key = d.clave.toUpper();
    connect(b, &QToolButton::clicked, this, [this, key] { press(key); });
    buttons_.insert(key, b);
    if (key == "CERRAR") lay->addStretch(1);
    lay->addWidget(b);
  }
  setStyleBar(1);
}

void Tolvan::setFlag(int n, bool on) {
  flags_[n] = on;
  refresh();
}

void Tolvan::refresh() {
  for (const Accion& d : acciones_)
    if (d.flag) buttons_[d.clave.toUpper()]->setEnabled(flags_.value(d.flag, false));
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
  for (const Accion& d : acciones_) {
    if (d.tecla == 0 || d.tecla != keyCode) continue;
    if (!Habilitado(d.clave)) return;
    keyCode = 0;
    press(d.clave.toUpper());
    return;
  }
}

}  // namespace ui
