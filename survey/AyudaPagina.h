#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

// What the help strip shows for the rows of one page, read with the page (two statements),
// so that moving from row to row sends nothing to the server.
namespace compulsa {

struct AyudaArticulo {
  QStringList actuales;     // "0001 12,50" for each list of the target that prices the article
  QStringList borradores;   // the same from the draft prices
  QString ultima;           // the last finished survey of it, or "Sin compulsas finalizadas anteriores"
  double referencia = -1;   // the lowest current price of the target's lists; -1 when none
};

class AyudaPagina {
public:
  // `condicion`: the target's condition on the price tables ("IDLISTA='0001'", "GRUPO='X'"; empty
  // for none); `clase`: the price class; `hoja`: the sheet on screen, left out of the history.
  // A failed read leaves the strip empty rather than stop the page.
  void Leer(const QStringList& codigos, const QString& condicion, int clase, qint64 hoja);
  void Vaciar() { datos_.clear(); }
  const AyudaArticulo* De(const QString& codigo) const;
  // The strip's line for an article of the page.
  QString Texto(const QString& codigo) const;

private:
  QHash<QString, AyudaArticulo> datos_;  // by code, trimmed and upper case
  bool conObjetivo_ = false;
};

}  // namespace compulsa
