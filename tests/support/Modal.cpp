/*
 * Waits for the next modal dialog by polling: a timer checks every 10 ms for a visible QDialog
 * other than the one that was modal at call time. It runs `step` on that dialog once, or fails the
 * test after `timeoutMs`.
 */
#include "Modal.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

void OnNextModal(std::function<void(QDialog*)> step, int timeoutMs) {
  auto* timer = new QTimer;
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  QWidget* before = QApplication::activeModalWidget();
  QObject::connect(timer, &QTimer::timeout, [=] {
    auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (dlg && dlg != before && dlg->isVisible()) {
      timer->stop();
      timer->deleteLater();
      step(dlg);
      return;
    }
    if (clock->elapsed() > timeoutMs) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog opened";
    }
  });
  timer->start(10);
}
