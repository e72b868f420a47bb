#include "QtMessageService.h"
#include "ScriptedMessages.h"
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Presses the button with the given caption on the message box that opens next.
void pressWhenShown(const QString& caption, QString* title, QString* text, QString* defaultCaption) {
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *title = box->windowTitle();
    *text = box->text();
    *defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
    for (auto* b : box->buttons())
      if (b->text() == caption) { b->click(); return; }
    ADD_FAILURE() << "no button " << caption.toStdString();
    box->reject();
  });
}
}  // namespace

TEST(QtMessageService, ButtonsDefaultsAndAnswersFollowTheStyle) {
  ui::QtMessageService s;
  ui::SetAppTitle("Compulsa");
  struct Case { int style; QString press; int answer; QString defaultCaption; } cases[] = {
      {ui::vbOKOnly, "Aceptar", ui::vbOK, "Aceptar"},
      {ui::vbYesNo | ui::vbQuestion, "&No", ui::vbNo, "&Sí"},
      {ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2, "&Sí", ui::vbYes, "&No"},
      {ui::vbAbortRetryIgnore | ui::vbCritical, "&Reintentar", ui::vbRetry, "&Anular"},
  };
  for (auto& c : cases) {
    QString title, text, def;
    pressWhenShown(c.press, &title, &text, &def);
    EXPECT_EQ(s.MsgBox("Texto", c.style, ""), c.answer);
    EXPECT_EQ(title, "Compulsa");  // empty title shows the application's title
    EXPECT_EQ(text, "Texto");
    EXPECT_EQ(def, c.defaultCaption);
  }
}

TEST(ScriptedMessages, AnswersFromTheQueueAndRecords) {
  ScopedMessages m;
  m->answer(ui::vbYes, "Grabar").input("abc");
  EXPECT_EQ(ui::MsgBox("¿Desea Grabar?", 36, "ATENCIÓN"), ui::vbYes);
  EXPECT_EQ(ui::InputBox("Buscar"), "abc");
  ASSERT_EQ(m->shown().size(), 2u);
  EXPECT_EQ(m->shown()[0].style, 36);
  EXPECT_EQ(m->shown()[0].title, "ATENCIÓN");
  EXPECT_TRUE(m->shown()[1].input);
}
