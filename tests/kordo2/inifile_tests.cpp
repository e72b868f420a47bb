/*
 * Checks that IniFile looks a file up across the search folders in order, matching file, section
 * and key names without regard to case, and returns the caller's default when the file, section or
 * key is missing. Only the first folder holding the file is read, so a later copy is not merged
 * in.
 */
#include "Registry.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
void write(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}
}  // namespace

TEST(IniFile, SectionsAndKeysIgnoreCaseAndFirstFolderWins) {
  QTemporaryDir tool, user;
  // The tool copy uses CRLF endings and spaces around "=", so the expected "0" shows both are
  // trimmed when the value is read.
  write(tool.filePath("cn000PR.ini"), "[PC01|JUAN]\r\nflattoolbars = 0\r\n[Iconos]\r\nIconoDelSistema=ICONO2\r\n");
  write(user.filePath("CN000pr.INI"), "[PC01|JUAN]\nFlatToolbars=5\n[Otra]\nClave=x\n");
  kordo2::IniFile::SetSearchFolders({tool.path(), user.path()});
  const auto& ini = kordo2::iniFile();
  // Both copies set FlatToolbars, and "0" rather than "5" shows that the tool folder, listed
  // first, wins.
  EXPECT_EQ(ini.ReadValue("CN000pr.INI", "pc01|juan", "FLATTOOLBARS", "1"), "0");
  EXPECT_EQ(ini.ReadValue("CN000pr.INI", "ICONOS", "iconodelsistema", "ICONVALDIXMC"), "ICONO2");
  EXPECT_EQ(ini.ReadValue("CN000pr.INI", "Iconos", "Falta", "def"), "def");
  EXPECT_EQ(ini.ReadValue("CN000pr.INI", "Otra", "Clave", "def"), "def");  // only the first file found is read
  EXPECT_EQ(ini.ReadValue("NOEXISTE.INI", "a", "b", "d"), "d");

  // The first folder here does not hold the file, so the lookup goes on to the user folder.
  kordo2::IniFile::SetSearchFolders({QTemporaryDir().path(), user.path()});
  EXPECT_EQ(ini.ReadValue("CN000pr.INI", "Otra", "Clave", "def"), "x");  // user's folder when the tool's has none
  // Clearing the folders keeps this setting out of later tests, which use the same iniFile().
  kordo2::IniFile::SetSearchFolders({});
}
