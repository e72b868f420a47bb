// Measures "Todos los Articulos" on a database file: how long appending every article takes.
// Usage: bench_todos DATABASE.db   (run with QT_QPA_PLATFORM=offscreen)
#include "DB_Dll.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Text.h"
#include "frmAcceso.h"
#include "frmCompulsa.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {
// Answers every question with Yes and every notice with OK, and remembers the last text.
class Automatico : public ui::MessageService {
public:
  QString ultimo;
  int MsgBox(const QString& p, int style, const QString&) override {
    ultimo = p;
    return (style & 7) == ui::vbYesNo ? ui::vbYes : ui::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString& d) override { return d; }
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "uso: bench_todos BASE.db\n");
    return 2;
  }
  basic::SetLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  auto msgs = std::make_shared<Automatico>();
  ui::SetMessageService(msgs);
  QTemporaryDir state;
  kordo2::SetStateFilePath(state.filePath("state.ini"));
  frmCompulsa w;
  w.AlTerminar = [] {};
  if (!w.Form_Load(QString("@Server=sqlite;@DbName=") + argv[1] + ";@Usuario=b;@Password=b;@UsuarioLogeado=OPERADOR;")) return 1;
  w.show();
  // The web list is the smallest; its last page is where articles are appended.
  for (int i = 0; i < w.dpdLista->count(); ++i)
    if (w.dpdLista->itemText(i).endsWith("0005")) w.dpdLista->setCurrentIndex(i);
  w.cmdFiltrar_Click();
  w.VxDbGrid1->cmdUltimo->click();
  QElapsedTimer t;
  t.start();
  w.CmdOpcion_Click(2);
  const double s = t.elapsed() / 1000.0;
  std::printf("Todos los Articulos: %d filas en la grilla, %.2f s\n%s\n", w.VxDbGrid1->MsFlexGrid->Rows() - 1, s,
              qPrintable(msgs->ultimo));
  w.Form_Unload();
  return 0;
}
