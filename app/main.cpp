#include "MessageService.h"
#include "QtMessageService.h"
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("compulsa");
  ui::SetMessageService(std::make_shared<ui::QtMessageService>());
  QMainWindow w;
  w.setWindowTitle("Carga de Compulsa");
  w.resize(1000, 700);
  w.show();
  return app.exec();
}
