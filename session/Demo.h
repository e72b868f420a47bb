#pragma once
#include <QString>
#include <QStringList>

// The demo a new user starts from the package alone: a database file in the user's own folder,
// made once from the installed schema and demo scripts, and the parameter string that opens it.
namespace demo {

struct Demo {
  QString archivo;     // the database file
  QString parametros;  // the start-up string that opens it
  QString error;       // why it could not be made
};

// `carpetaDatos`: where the file goes (made when missing); `carpetasGuiones`: folders to look
// for schema.sql and demo.sql in, in order. A file made before is kept with what was typed on it.
Demo Preparar(const QString& carpetaDatos, const QStringList& carpetasGuiones, const QString& usuario);

}  // namespace demo
