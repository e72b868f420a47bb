// Qt's file dialog in Spanish: the texts its catalogue lacks come from ours.
#include "Espanol.h"
#include <QApplication>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(Espanol, TheFileDialogsTypeColumnIsSpanish) {
  ui::InstalarTraducciones();
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), "Carpeta");
  EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Something else"), "Something else");
  // Qt's own catalogue still answers what it has.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), "&Abrir");
  QTemporaryDir dir;
  QDir(dir.path()).mkdir("sub");
  QFileSystemModel m;
  const QModelIndex raiz = m.setRootPath(dir.path());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m.rowCount(raiz) == 1; }));
  EXPECT_EQ(m.type(m.index(0, 0, raiz)), "Carpeta");
}
