// make_db OUT.db SCRIPT.sql...: builds a database file from SQLite scripts.
#include "Ado.h"
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // At least an output path and one script are needed; otherwise usage is printed with exit code
  // 2.
  if (args.size() < 3) {
    std::fprintf(stderr, "uso: make_db SALIDA.db SCRIPT.sql...\n");
    return 2;
  }
  QStringList scripts;
  for (int i = 2; i < args.size(); ++i) {
    QFile f(args[i]);
    if (!f.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "no se puede leer %s\n", qPrintable(args[i]));
      return 1;
    }
    scripts << QString::fromUtf8(f.readAll());
  }
  // Every script is read before this call, so an unreadable one stops with nothing built. A
  // non-empty result is the error text, reported with exit code 1.
  const QString err = ado::CreateSqliteDatabase(args[1], scripts);
  if (!err.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(err));
    return 1;
  }
  return 0;
}
