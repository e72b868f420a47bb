/*
 * Shows a dialog with a title, two text lines and an optional cancel button. Open builds it once
 * and reuses it after that. Update refreshes the texts and runs pending events so that a click on
 * Cancel is seen, then reports that click once through its cancel argument.
 */
#include "ProgressWindow.h"
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kordo2 {

ProgressWindow::~ProgressWindow() { delete dlg_; }

void ProgressWindow::Open(const QString& caption, bool cancellable) {
  // dlg_ is a QPointer, so if the parent window deletes the dialog it reads null and the next Open
  // builds a new one.
  if (!dlg_) {
    dlg_ = new QDialog(QApplication::activeWindow(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg_->setObjectName("ProgressWindow");
    dlg_->setMinimumWidth(360);
    auto* lay = new QVBoxLayout(dlg_);
    title_ = new QLabel(dlg_);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    line1_ = new QLabel(dlg_);
    line2_ = new QLabel(dlg_);
    cancel_ = new QPushButton("&Cancelar", dlg_);
    cancel_->setObjectName("cmdCancelar");
    lay->addWidget(title_);
    lay->addWidget(line1_);
    lay->addWidget(line2_);
    lay->addWidget(cancel_, 0, Qt::AlignRight);
    QObject::connect(cancel_, &QPushButton::clicked, dlg_, [this] { cancelRequested_ = true; });
  }
  // A request left over from an earlier run must not cancel the new one.
  cancelRequested_ = false;
  dlg_->setWindowTitle(caption);
  cancel_->setVisible(cancellable);
  dlg_->show();
  dlg_->raise();
  QApplication::processEvents();
}

void ProgressWindow::Update(bool& cancel, const QString& title, const QString& line1, const QString& line2) {
  // The labels belong to the dialog, so they are not touched once it is gone.
  if (!dlg_) return;
  title_->setText(title);
  line1_->setText(line1);
  line2_->setText(line2);
  QApplication::processEvents();
  if (cancelRequested_) {
    cancel = true;
    cancelRequested_ = false;
  }
}

void ProgressWindow::Close() {
  if (dlg_) dlg_->hide();
}

bool ProgressWindow::IsOpen() const { return dlg_ && dlg_->isVisible(); }

}  // namespace kordo2
