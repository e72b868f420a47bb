/*
 * Puts Qt's own texts and date formats into Argentine Spanish. One function sets the time locale
 * before the application starts. Another installs Qt's Spanish catalogue and, ahead of it, a fixed
 * table of the texts that catalogue lacks.
 */
#include "Espanol.h"
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>

namespace ui {

void PrepararEntornoEspanol() {
  // LC_ALL would override LC_TIME anyway, and a time locale that is already Spanish is left alone.
  if (qEnvironmentVariableIsEmpty("LC_ALL") && !qgetenv("LC_TIME").startsWith("es")) qputenv("LC_TIME", "es_AR.UTF-8");
}

QString TraduccionesFaltantes::translate(const char* context, const char* sourceText, const char*, int) const {
  struct Texto {
    const char* contexto;
    const char* original;
    const char* traduccion;
  };
  static const Texto kTextos[] = {
      {"QAbstractFileIconProvider", "Folder", "Carpeta"},  {"QAbstractFileIconProvider", "File", "Archivo"},
      {"QAbstractFileIconProvider", "Drive", "Unidad"},    {"QAbstractFileIconProvider", "%1 File", "Archivo %1"},
      {"QAbstractFileIconProvider", "Directory", "Carpeta"},
  };
  if (!context || !sourceText) return {};
  for (const Texto& t : kTextos)
    if (std::strcmp(context, t.contexto) == 0 && std::strcmp(sourceText, t.original) == 0) return QString::fromUtf8(t.traduccion);
  // An empty answer counts as untranslated, so Qt goes on to ask the next installed translator.
  return {};
}

void InstalarTraducciones() {
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  // Installed last, asked first: only the texts the catalogue lacks answer.
  static QTranslator qtEs;
  if (qtEs.load(QLocale(QLocale::Spanish), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(&qtEs);
  // Static, because the application keeps only a pointer to an installed translator.
  static TraduccionesFaltantes faltantes;
  QCoreApplication::installTranslator(&faltantes);
}

}  // namespace ui
