/*
 * Preparar makes the data folder and builds the parameter string for the demo database, which
 * names the file and the logged-in user. If the file already has content, it is kept as is.
 * Otherwise the first script folder holding both schema.sql and demo.sql supplies the scripts, and
 * a new database is built under a temporary name and then renamed into place. Any failure is
 * returned as text in `error`, and the other fields stay as far as they were filled.
 */
#include "Demo.h"
#include "Ado.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace demo {

Demo Preparar(const QString& carpetaDatos, const QStringList& carpetasGuiones, const QString& usuario) {
  Demo d;
  // mkpath also succeeds when the folder already exists.
  if (!QDir().mkpath(carpetaDatos)) {
    d.error = "No se pudo crear la carpeta " + carpetaDatos + ".";
    return d;
  }
  d.archivo = QDir(carpetaDatos).absoluteFilePath("compulsa_demo.db");
  // The parameter string separates its items with ';': a path with one would name another file.
  if (d.archivo.contains(';')) {
    d.error = "La carpeta " + carpetaDatos + " tiene un punto y coma en su nombre: la base de demostración no puede abrirse desde allí.";
    return d;
  }
  // ';' and '=' are removed from the user name so it cannot add items to the string; for example,
  // " ana;b " becomes "ANAB". A blank name becomes OPERADOR.
  const QString nombreUsuario = QString(usuario).remove(';').remove('=').trimmed();
  d.parametros = "@Server=sqlite;@DbName=" + d.archivo + ";@Usuario=demo;@Password=demo;@UsuarioLogeado=" +
                 (nombreUsuario.isEmpty() ? QString("OPERADOR") : nombreUsuario.toUpper()) + ";";
  // A non-empty file is reused with what it holds, while a missing or empty file is built again.
  if (QFileInfo(d.archivo).size() > 0) return d;
  QString carpeta;
  // The first folder in the list that holds both scripts is used.
  for (const QString& c : carpetasGuiones)
    if (QFile::exists(QDir(c).filePath("schema.sql")) && QFile::exists(QDir(c).filePath("demo.sql"))) {
      carpeta = c;
      break;
    }
  if (carpeta.isEmpty()) {
    d.error = "No se encontraron los guiones de la base de demostración (schema.sql y demo.sql) en " + carpetasGuiones.join(", ") + ".";
    return d;
  }
  QStringList guiones;
  for (const char* n : {"schema.sql", "demo.sql"}) {
    QFile f(QDir(carpeta).filePath(n));
    if (!f.open(QIODevice::ReadOnly)) {
      d.error = "No se pudo leer " + f.fileName() + ": " + f.errorString();
      return d;
    }
    guiones << QString::fromUtf8(f.readAll());
  }
  // Made under another name and moved in place: an interrupted start leaves no half-made demo.
  const QString temporal = d.archivo + ".nueva";
  // A leftover from an interrupted start is removed before building.
  QFile::remove(temporal);
  if (const QString e = ado::CreateSqliteDatabase(temporal, guiones); !e.isEmpty()) {
    QFile::remove(temporal);
    d.error = "No se pudo crear la base de demostración: " + e;
    return d;
  }
  // QFile::rename does not overwrite an existing file, so any empty database file is removed
  // first.
  QFile::remove(d.archivo);
  if (!QFile::rename(temporal, d.archivo)) d.error = "No se pudo crear " + d.archivo + ".";
  return d;
}

}  // namespace demo
