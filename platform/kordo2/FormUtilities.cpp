// The widget side of Utilities and Workstation.
#include "Kordo2.h"
#include <algorithm>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace kordo2 {

void Workstation::PrepareForm(QWidget* form) const {
  if (!form) return;
  // Centre on the screen the window will appear on.
  if (QScreen* s = form->screen() ? form->screen() : QGuiApplication::primaryScreen()) {
    // move() places the frame: the title bar counts, or it would start above the screen.
    const QRect avail = s->availableGeometry();
    QSize marco = form->frameGeometry().size() - form->geometry().size();
    if (marco.height() <= 0) marco = QSize(16, 40);  // not yet framed by the window manager: a title bar's worth
    const QSize sz = form->size().boundedTo(avail.size() - marco);
    form->resize(sz);
    const QSize todo = sz + marco;
    form->move(avail.x() + std::max(0, (avail.width() - todo.width()) / 2), avail.y() + std::max(0, (avail.height() - todo.height()) / 2));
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
