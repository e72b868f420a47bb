#include "CamposCabecera.h"
#include "Keys.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

CamposCabecera::CamposCabecera(const QList<QLineEdit*>& campos, Ganchos g, QObject* parent)
    : QObject(parent), campos_(campos), g_(std::move(g)) {
  for (QLineEdit* c : campos_) c->installEventFilter(this);
}

bool CamposCabecera::eventFilter(QObject* o, QEvent* e) {
  const int i = int(campos_.indexOf(qobject_cast<QLineEdit*>(o)));
  if (i < 0) return false;
  QLineEdit* f = campos_[i];
  switch (e->type()) {
    case QEvent::FocusIn: {
      g_.activo(f);
      QPalette p = f->palette();
      p.setColor(QPalette::Base, QColor(0, 255, 255));
      f->setPalette(p);
      QMetaObject::invokeMethod(f, [f] { f->setSelection(0, int(f->text().size())); }, Qt::QueuedConnection);
      seleccionAlClic_ = f;
      break;
    }
    case QEvent::FocusOut: {
      QPalette p = f->palette();
      p.setColor(QPalette::Base, QColor(255, 255, 255));
      f->setPalette(p);
      break;
    }
    case QEvent::KeyPress: {
      seleccionAlClic_ = nullptr;
      auto* k = static_cast<QKeyEvent*>(e);
      int code = basic::KeyCodeFromQt(k->key());
      const int antes = code;
      // A key without a key code (*, /, Ñ, accented letters) is only a character.
      if (antes) {
        g_.keyDown(i, code, basic::ShiftFromQt(int(k->modifiers())));
        if (code == 0 || g_.teclaDeSalida(antes)) return true;
      }
      const QString t = k->text();
      if (!t.isEmpty()) {
        int ascii = t[0].unicode();
        g_.keyPress(i, ascii);
        if (ascii == 0) return true;
        if (ascii != t[0].unicode()) {
          f->insert(QString(QChar(ascii)));
          return true;
        }
      }
      break;
    }
    case QEvent::MouseButtonPress:
      g_.activo(f);
      if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        g_.consultar();
        return true;
      }
      break;
    // The first click on a field entered without the mouse (the number field at start-up)
    // selects it, as entering it by keyboard does: typing then replaces the text.
    case QEvent::MouseButtonRelease:
      if (seleccionAlClic_ == f && !f->hasSelectedText()) f->selectAll();
      seleccionAlClic_ = nullptr;
      break;
    default: break;
  }
  return false;
}
