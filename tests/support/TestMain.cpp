// Test entry: a Qt application object (widgets when the test links them), the Spanish locale pinned.
#include "ScriptedMessages.h"
#include "Text.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

#ifdef COMPULSA_WIDGET_TESTS
#include <QApplication>
using App = QApplication;
#else
using App = QCoreApplication;
#endif

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  App app(argc, argv);
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  InstallStrictMessages();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
