/*
 * Holds the message service in force in a function-local shared pointer that starts as a console
 * service, and keeps the application title the same way. The free MsgBox, InputBox and Espera
 * forward to whatever service is installed at the time of the call.
 */
#include "MessageService.h"
#include <cstdio>

namespace ui {

namespace {
class ConsoleService : public MessageService {
public:
  int MsgBox(const QString& prompt, int style, const QString& title) override {
    std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(title.isEmpty() ? AppTitle() : title), qUtf8Printable(prompt));
    // The low three bits choose the button set, and the console answers with its first button; for
    // example, style vbYesNo | vbQuestion (36) masks to 4 and returns vbYes.
    switch (style & 7) {
      case vbAbortRetryIgnore: return vbAbort;
      case vbYesNoCancel: case vbYesNo: return vbYes;
      case vbRetryCancel: return vbRetry;
      default: return vbOK;
    }
  }
  // No one is asked, so the default text is the answer.
  QString InputBox(const QString&, const QString&, const QString& def) override { return def; }
};

std::shared_ptr<MessageService>& current() {
  static std::shared_ptr<MessageService> s = std::make_shared<ConsoleService>();
  return s;
}
QString& title() {
  static QString t = "Compulsa";
  return t;
}
}  // namespace

MessageService& Messages() { return *current(); }
void SetMessageService(std::shared_ptr<MessageService> service) {
  // Installing null puts a console service back, so Messages() always has an object to refer to.
  current() = service ? std::move(service) : std::make_shared<ConsoleService>();
}
QString AppTitle() { return title(); }
void SetAppTitle(const QString& t) { title() = t; }

int MsgBox(const QString& prompt, int style, const QString& t) { return Messages().MsgBox(prompt, style, t); }
void Espera(const QString& texto) { Messages().Espera(texto); }
QString InputBox(const QString& prompt, const QString& t, const QString& def) {
  return Messages().InputBox(prompt, t, def);
}

}  // namespace ui
