// The process entry: the survey sheet window is the start-up object.
#include "Demo.h"
#include "Espanol.h"
#include "QtMessageService.h"
#include "Text.h"
#include "frmAcceso.h"
#include "frmCompulsa.h"
#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstring>
#include <QTranslator>

namespace {
const char* kUso =
    "Uso: compulsa [PARÁMETROS | --demo | --help | --version]\n"
    "\n"
    "Carga de compulsas de precios de la suite Valdix.\n"
    "\n"
    "  PARÁMETROS  la cadena de inicio, por ejemplo\n"
    "              \"@Server=SRV01;@DbName=GESTION;@Usuario=u;@Password=p;@UsuarioLogeado=OPERADOR;\"\n"
    "              (sin ella se pide la conexión en el diálogo de acceso)\n"
    "  --demo      abre la base de demostración, que se crea la primera vez en la carpeta de datos\n"
    "              del usuario (~/.local/share/compulsa)\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n"
    "\n"
    "Más información: man compulsa\n";
}  // namespace

int main(int argc, char** argv) {
  // Answered before any window: these work without a display.
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
      std::fputs(kUso, stdout);
      return 0;
    }
    if (!std::strcmp(argv[i], "--version")) {
      std::puts("compulsa " COMPULSA_VERSION);
      return 0;
    }
  }
  ui::PrepararEntornoEspanol();
  QApplication app(argc, argv);
  QApplication::setApplicationName("compulsa");
  ui::SetAppTitle("Compulsa");
  ui::SetMessageService(std::make_shared<ui::QtMessageService>());
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  // Qt's own dialogs (print, preview, files) speak the tool's language.
  ui::InstalarTraducciones();
  InstallAccessDialog();

  // The command line is one parameter string.
  QStringList args = app.arguments();
  args.removeFirst();
  QString parametros = args.join(' ');
  if (args.contains("--demo")) {
    // The scripts the package installs, or the source tree's when run from a build.
    const QString share = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/compulsa");
    const demo::Demo d = demo::Preparar(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), {share, COMPULSA_GUIONES_FUENTE},
                                        qEnvironmentVariable("USER"));
    if (!d.error.isEmpty()) {
      ui::MsgBox(d.error, ui::vbCritical, "Compulsa");
      return 1;
    }
    parametros = d.parametros;
  }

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
