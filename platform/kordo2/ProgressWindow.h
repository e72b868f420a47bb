#pragma once
#include <QPointer>
#include <QString>
#include <QDialog>
class QLabel;
class QPushButton;

namespace kordo2 {

// A small window that shows the progress of a long loop and takes a cancel request.
class ProgressWindow {
public:
  ~ProgressWindow();
  void Open(const QString& caption, bool cancellable);
  // Shows the texts, lets pending events run, and sets cancel when the operator asked for it.
  void Update(bool& cancel, const QString& title, const QString& line1, const QString& line2);
  void Close();  // harmless when hidden
  bool IsOpen() const;
  QDialog* Window() const { return dlg_; }  // tests

private:
  QPointer<QDialog> dlg_;
  QLabel* title_ = nullptr;
  QLabel* line1_ = nullptr;
  QLabel* line2_ = nullptr;
  QPushButton* cancel_ = nullptr;
  bool cancelRequested_ = false;
};

}  // namespace kordo2
