/*
 * DecorarFormulario runs its steps in order under basic::RunSteps with the Skip error rule. The
 * steps are: the icon named in the INI file, a fallback icon file, an early exit for FRMMDI forms,
 * workstation preparation, and the flat-bar setting applied to the form's Tolvan1 bar.
 * CerrarSesion writes the exit record and then releases the shared objects.
 */
#include "Decoracion.h"
#include "DB_Dll.h"
#include "Kordo2.h"
#include "Sesion.h"
#include "Steps.h"
#include "Text.h"
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace {
// The tool's own icon resources, by name.
QIcon iconResource(const QString& name) {
  // Only this one name is drawn; any other name gives a null icon, which leaves the window icon to
  // the next step.
  if (!basic::TextEq(name, "ICONVALDIXMC")) return {};
  QPixmap pm(64, 64);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(0, 84, 147));
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(2, 2, 60, 60, 12, 12);
  p.setPen(Qt::white);
  QFont f("DejaVu Sans", 34, QFont::Bold);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, "V");
  return QIcon(pm);
}
}  // namespace

void DecorarFormulario(QWidget* form) {
  basic::RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        // The INI default is this same icon name, so the drawn icon is used when the key is
        // absent.
        const QString name = kordo2::iniFile().ReadValue("CN000pr.INI", "Iconos", "IconoDelSistema", "ICONVALDIXMC");
        const QIcon icon = iconResource(name);
        if (!icon.isNull()) form->setWindowIcon(icon);
      },
      [&] {
        if (form->windowIcon().isNull() && QFile::exists("valdix.ico")) form->setWindowIcon(QIcon("valdix.ico"));
      },
      [&] {
        // Forms of class FRMMDI throw basic::LeaveProcedure at this step, before workstation
        // preparation and the bar style.
        if (basic::TextEq(form->metaObject()->className(), "FRMMDI")) throw basic::LeaveProcedure{};
      },
      [&] { kordo2::workstation().PrepareForm(form); },
      [&] {
        QObject* bar = form->findChild<QObject*>("Tolvan1");
        // Basic error 730 is raised when the form has no control named Tolvan1.
        if (!bar) throw basic::BasicError(730, "Control 'Tolvan1' not found");
        // The value is set through the StyleBar property, and a non-zero value makes the bar's
        // buttons flat.
        bar->setProperty("StyleBar", sesion().FlatToolbars);
      },
      [&] { QApplication::processEvents(); },
  });
}

void CerrarSesion() {
  // The exit record is written first, while the database objects are still in place, before
  // ResetDb and the releases.
  RegistrarEgreso();
  kordo2::ReleaseIniFile();
  kordo2::ReleaseUtilities();
  kordo2::ReleaseProgressWindow();
  kordo2::ReleaseFieldBinder();
  ResetDb();
  kordo2::ReleaseWorkstation();
  kordo2::ReleaseReportPrinter();
}
