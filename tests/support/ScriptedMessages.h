#pragma once
#include "MessageService.h"
#include <QString>
#include <deque>
#include <memory>
#include <vector>

// Answers message and input boxes from a queue, records each one, and fails the test on a
// message nobody expected (or an expected one that never came).
class ScriptedMessages : public ui::MessageService {
public:
  struct Shown {
    QString text;
    int style = 0;
    QString title;
    bool input = false;
  };
  // The next message box gets this answer; when `containing` is given its text must contain it.
  ScriptedMessages& answer(int code, const QString& containing = {});
  // The next input box gets this text.
  ScriptedMessages& input(const QString& text, const QString& containing = {});

  int MsgBox(const QString& prompt, int style, const QString& title) override;
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText) override;

  // Waiting notices are recorded, never answered.
  void Espera(const QString& texto) override { esperas_.push_back(texto); }
  const std::vector<QString>& esperas() const { return esperas_; }

  // The boxes shown so far. A box asked for that never came fails the test and reads as an empty
  // one: a test whose flow went another way fails, it never reads past the end and crashes the
  // binary with every test after it.
  class ShownList {
  public:
    explicit ShownList(const std::vector<Shown>& v) : v_(v) {}
    const Shown& operator[](size_t i) const;
    const Shown& at(size_t i) const { return (*this)[i]; }
    const Shown& back() const { return (*this)[v_.size() - 1]; }
    size_t size() const { return v_.size(); }
    bool empty() const { return v_.empty(); }
    std::vector<Shown>::const_iterator begin() const { return v_.begin(); }
    std::vector<Shown>::const_iterator end() const { return v_.end(); }

  private:
    const std::vector<Shown>& v_;
  };
  ShownList shown() const { return ShownList(shown_); }
  const Shown& last() const { return shown().back(); }
  size_t pending() const { return queue_.size(); }
  void verifyDone();

private:
  struct Expected {
    bool input = false;
    int code = 0;
    QString text;
    QString containing;
  };
  std::deque<Expected> queue_;
  std::vector<Shown> shown_;
  std::vector<QString> esperas_;
};

// The service every test starts with: any message fails the test (and is answered Cancel).
void InstallStrictMessages();

// Installs a scripted service for the scope of a test and checks at the end that every
// scripted answer was used.
class ScopedMessages {
public:
  ScopedMessages();
  ~ScopedMessages();
  ScriptedMessages* operator->() { return m_.get(); }
  ScriptedMessages& operator*() { return *m_; }

private:
  std::shared_ptr<ScriptedMessages> m_;
};
