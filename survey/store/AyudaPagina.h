#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// What the help strip shows for the rows of one page, read with the page in one statement, so
// that moving from row to row sends nothing to the server. A page longer than one stretch (all
// articles appended to it) is read a stretch at a time: the first with the page, the others
// when a row of theirs is first asked for.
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
  void Vaciar();
  const AyudaArticulo* De(const QString& codigo) const;
  // The strip's line for an article of the page.
  QString Texto(const QString& codigo) const;
  // How far a typed price is from the article's current one, in percent (0 when either is
  // unknown, or the text is no price); the warning when it is beyond `maximo` ("" when not).
  double Desvio(const QString& codigo, const QString& texto) const;
  QString Aviso(const QString& codigo, const QString& texto, double maximo) const;

  static constexpr qsizetype kPaginaMayor = 2000;  // the longest page the grid offers: one statement
  static constexpr qsizetype kTramo = 500;         // rows per statement beyond that

private:
  void leerTramo(int tramo) const;

  // Read on demand, hence mutable: asking for a row is not a change of the page.
  mutable QHash<QString, AyudaArticulo> datos_;  // by code, trimmed and upper case
  mutable QHash<QString, int> posicion_;          // code -> its place among the page's codes
  mutable std::vector<bool> leido_;               // stretches read
  QStringList codigos_;
  qsizetype tramo_ = kTramo;
  QString condicion_;
  int clase_ = 0;
  qint64 hoja_ = 0;
  bool conObjetivo_ = false;
};

}  // namespace compulsa
