#pragma once
#include <QString>
#include <memory>

namespace ui {

// Basic MsgBox styles and answers.
enum MsgStyle : int {
  vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3, vbYesNo = 4, vbRetryCancel = 5,
  vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64,
  vbDefaultButton2 = 256, vbDefaultButton3 = 512,
};
enum MsgAnswer : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// Every message box and input box of the tool goes through this service.
class MessageService {
public:
  virtual ~MessageService() = default;
  // Shows a message; title empty means the application's title. Returns the Basic answer code.
  virtual int MsgBox(const QString& prompt, int style, const QString& title) = 0;
  // Asks for a text; returns empty text when cancelled (as InputBox does).
  virtual QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) = 0;
  // Shows, or updates, a notice that the tool is waiting for something outside it; empty text
  // takes it away. Without a screen there is nothing to show.
  virtual void Espera(const QString& texto) { (void)texto; }
};

// The service in force. Without one installed, messages go to standard error and are answered
// with the first button, so that a tool without a screen never blocks.
MessageService& Messages();
void SetMessageService(std::shared_ptr<MessageService> service);

QString AppTitle();
void SetAppTitle(const QString& title);

// Shortcuts the code calls as Basic does.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = {});
QString InputBox(const QString& prompt, const QString& title = {}, const QString& defaultText = {});
void Espera(const QString& texto);

}  // namespace ui
