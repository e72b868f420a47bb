#pragma once
#include "MessageService.h"

class QLabel;

namespace ui {

// Message boxes and input boxes as real modal Qt dialogs.
class QtMessageService : public MessageService {
public:
  int MsgBox(const QString& prompt, int style, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
  void Espera(const QString& texto) override;
  ~QtMessageService() override;

private:
  QLabel* espera_ = nullptr;
};

}  // namespace ui
