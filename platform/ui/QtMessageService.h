#pragma once
#include "MessageService.h"

namespace ui {

// Message boxes and input boxes as real modal Qt dialogs.
class QtMessageService : public MessageService {
public:
  int MsgBox(const QString& prompt, int style, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;
};

}  // namespace ui
