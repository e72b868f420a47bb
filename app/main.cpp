// The process entry: the survey sheet window is the start-up object.
#include "Espanol.h"
#include "QtMessageService.h"
#include "Reporte.h"
#include "Text.h"
#include "frmAcceso.h"
#include "frmCompulsa.h"
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

int main(int argc, char** argv) {
  ui::PrepararEntornoEspanol();
  QApplication app(argc, argv);
  QApplication::setApplicationName("compulsa");
  ui::SetAppTitle("Compulsa");
  ui::SetMessageService(std::make_shared<ui::QtMessageService>());
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  // Qt's own dialogs (print, preview, files) speak the tool's language.
  ui::InstalarTraducciones();
  InstallAccessDialog();
  reporte::InstalarMotor();

  // The command line is one parameter string.
  QStringList args = app.arguments();
  args.removeFirst();
  const QString parametros = args.join(' ');

  auto* w = new frmCompulsa;
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  if (!w->Form_Load(parametros)) {
    delete w;  // the operator gave up the connection: no window, no exit record
    return 0;
  }
  w->show();
  const int rc = app.exec();
  delete w;
  return rc;
}
