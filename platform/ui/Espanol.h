#pragma once
#include <QTranslator>

// Qt's own dialogs (files, print, preview) in the tool's language.
namespace ui {

// Before the application object exists: dates in Qt's dialogs follow the system locale's time
// category, which a workstation set to English would otherwise give them.
void PrepararEntornoEspanol();

// Qt's Spanish translations, and the few texts they lack (the file dialog's "Folder", "File").
void InstalarTraducciones();

// The texts Qt's Spanish catalogue lacks; empty for any other.
class TraduccionesFaltantes : public QTranslator {
public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr, int n = -1) const override;
  bool isEmpty() const override { return false; }
};

}  // namespace ui
