/*
 * Exercises the two message back ends. QtMessageService is driven by a zero-delay timer that runs
 * once the modal box's loop starts, reads what the box shows and presses a button.
 * ScriptedMessages answers from a queue without showing anything and records each request. The
 * timer must be armed before MsgBox is called, because MsgBox blocks until the box closes.
 */
#include "QtMessageService.h"
#include "ScriptedMessages.h"
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {
// Presses the button with the given caption on the message box that opens next.
void pressWhenShown(const QString& caption, QString* title, QString* text, QString* defaultCaption) {
  // A zero-delay single shot fires only when control reaches an event loop, which here is the
  // message box's own modal loop, so the box already exists.
  QTimer::singleShot(0, [=] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *title = box->windowTitle();
    *text = box->text();
    *defaultCaption = box->defaultButton() ? box->defaultButton()->text() : QString();
    // Captions are compared exactly, including the '&' mnemonic marker, so "&No" and "No" are
    // different captions.
    for (auto* b : box->buttons())
      if (b->text() == caption) { b->click(); return; }
    ADD_FAILURE() << "no button " << caption.toStdString();
    // Rejecting closes the box so that MsgBox returns and the failure is reported instead of the
    // test hanging.
    box->reject();
  });
}
}  // namespace

TEST(QtMessageService, ButtonsDefaultsAndAnswersFollowTheStyle) {
  ui::QtMessageService s;
  ui::SetAppTitle("Compulsa");
  // Each case pairs a style with the caption to press, the answer MsgBox must return and the
  // caption expected as default; adding vbDefaultButton2 moves the default from "&Sí" to "&No".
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

// What the operator sees of a message: a title never wider than its box, and a long answer with
// its buttons on screen and the whole text in a box that scrolls.
TEST(QtMessageService, LongTitlesAndLongTextsStayOnScreen) {
  ui::QtMessageService s;
  struct Caso { QString texto, titulo; } casos[] = {
      {"Desea Imprimir el Testigo ?", "Opciones de Impresion del testigo de la compulsa"},
      {QStringList(QList<QString>(60, "fila 12, A0001, Compulsa 1: no es un precio")).join("\r\n"), "Importar precios"},
      {QString(5000, 'x'), "Aviso"}};
  for (const Caso& c : casos) {
    int ancho = 0, alto = 0, titulo = 0;
    bool detalle = false;
    // Capturing the locals by reference works because MsgBox blocks until this lambda has clicked
    // a button.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      ancho = box->width();
      alto = box->sizeHint().height();
      // The title is measured in the font Qt uses for MDI title bars, as an estimate of the width
      // the frame needs.
      titulo = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
      detalle = box->findChild<QWidget*>("txtDetalle") != nullptr;
      box->buttons().first()->click();
    });
    s.MsgBox(c.texto, ui::vbOKOnly, c.titulo);
    // The box must be at least 100 pixels wider than its title text.
    EXPECT_GE(ancho, titulo + 100) << c.titulo.toStdString();
    EXPECT_LT(alto, 700) << c.titulo.toStdString();
    // The 60-row list (about 2700 characters) and the 5000 x's are over 1000 characters and expect
    // the scrolling txtDetalle widget; the short question does not.
    EXPECT_EQ(detalle, c.texto.size() > 1000) << c.titulo.toStdString();
  }
}

TEST(ScriptedMessages, AnswersFromTheQueueAndRecords) {
  ScopedMessages m;
  // Answers are queued in the order the dialogs will ask: vbYes for the MsgBox, given with
  // "Grabar", then "abc" for the InputBox.
  m->answer(ui::vbYes, "Grabar").input("abc");
  EXPECT_EQ(ui::MsgBox("¿Desea Grabar?", 36, "ATENCIÓN"), ui::vbYes);
  EXPECT_EQ(ui::InputBox("Buscar"), "abc");
  // The message and the input box are both recorded, in the order shown, and the input flag marks
  // the second one.
  ASSERT_EQ(m->shown().size(), 2u);
  EXPECT_EQ(m->shown()[0].style, 36);
  EXPECT_EQ(m->shown()[0].title, "ATENCIÓN");
  EXPECT_TRUE(m->shown()[1].input);
}
