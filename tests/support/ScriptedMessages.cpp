/*
 * Message and input boxes are answered from one queue, in order. Each box is recorded in `shown_`
 * first, then takes the front entry if that entry is of its kind. A box with no matching front
 * entry fails the test and gets Cancel or empty text, so the code under test goes on.
 * ScopedMessages installs a fresh instance and, on scope exit, checks that the queue is empty and
 * puts the strict service back.
 */
#include "ScriptedMessages.h"
#include <gtest/gtest.h>

ScriptedMessages& ScriptedMessages::answer(int code, const QString& containing) {
  queue_.push_back({false, code, {}, containing});
  return *this;
}

ScriptedMessages& ScriptedMessages::input(const QString& text, const QString& containing) {
  queue_.push_back({true, 0, text, containing});
  return *this;
}

int ScriptedMessages::MsgBox(const QString& prompt, int style, const QString& title) {
  shown_.push_back({prompt, style, title, false});
  // A queued input answer at the front does not serve a message box, so the script's order must
  // match the order the boxes appear.
  if (queue_.empty() || queue_.front().input) {
    ADD_FAILURE() << "Unexpected message box: [" << title.toStdString() << "] " << prompt.toStdString();
    return ui::vbCancel;
  }
  Expected e = queue_.front();
  queue_.pop_front();
  if (!e.containing.isEmpty()) {
    EXPECT_TRUE(prompt.contains(e.containing)) << "message was: " << prompt.toStdString()
                                               << "\nexpected to contain: " << e.containing.toStdString();
  }
  return e.code;
}

QString ScriptedMessages::InputBox(const QString& prompt, const QString& title, const QString&) {
  shown_.push_back({prompt, 0, title, true});
  if (queue_.empty() || !queue_.front().input) {
    ADD_FAILURE() << "Unexpected input box: " << prompt.toStdString();
    return {};
  }
  Expected e = queue_.front();
  queue_.pop_front();
  if (!e.containing.isEmpty()) {
    EXPECT_TRUE(prompt.contains(e.containing)) << prompt.toStdString();
  }
  return e.text;
}

const ScriptedMessages::Shown& ScriptedMessages::ShownList::operator[](size_t i) const {
  if (i < v_.size()) return v_[i];
  ADD_FAILURE() << "message box " << i + 1 << " was never shown (" << v_.size() << " shown)";
  static const Shown none;
  return none;
}

void ScriptedMessages::verifyDone() {
  EXPECT_TRUE(queue_.empty()) << queue_.size() << " scripted answer(s) never used";
  queue_.clear();
}

void InstallStrictMessages() { ui::SetMessageService(std::make_shared<ScriptedMessages>()); }

ScopedMessages::ScopedMessages() : m_(std::make_shared<ScriptedMessages>()) { ui::SetMessageService(m_); }
// Checked before the swap, so unused answers are reported against the test that scripted them.
ScopedMessages::~ScopedMessages() {
  m_->verifyDone();
  InstallStrictMessages();
}
