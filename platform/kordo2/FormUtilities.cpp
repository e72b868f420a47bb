// The widget side of Utilities and Workstation.
#include "Kordo2.h"
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace kordo2 {

void Workstation::PrepareForm(QWidget* form) const {
  if (!form) return;
  // Centre on the screen the window will appear on.
  if (QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen()) {
    QRect avail = s->availableGeometry();
    QSize sz = form->size().boundedTo(avail.size());
    form->resize(sz);
    form->move(avail.center() - QPoint(sz.width() / 2, sz.height() / 2));
  }
}

void Utilities::DecorateForm(QWidget* form, int) const {
  if (!form) return;
  QSettings st(StateFilePath(), QSettings::IniFormat);
  const QByteArray g = st.value("Forms/" + form->objectName() + "/Geometry").toByteArray();
  if (!g.isEmpty()) form->restoreGeometry(g);
}

void Utilities::ReleaseForm(QWidget* form, const QString&) const {
  if (!form) return;
  QSettings st(StateFilePath(), QSettings::IniFormat);
  st.setValue("Forms/" + form->objectName() + "/Geometry", form->saveGeometry());
}

}  // namespace kordo2
