#include "Hoja.h"

namespace compulsa {

void Hoja::Nueva(qint64 n) {
  numero = n;
  esNueva = true;
  existente = borrando = false;
  finalizada = false;
  finalizar = false;  // finishing is asked for each sheet anew
  lineas_ = cambios_ = 0;  // counted again when the grid is: lines kept on screen are not yet this sheet's
}

void Hoja::Abrir() {
  finalizar = false;
  existente = true;
  esNueva = borrando = false;
  ConDetalle(false);
}

void Hoja::Leida(bool fin) { finalizada = fin; }

void Hoja::Borrar() {
  borrando = true;
  existente = false;
}

void Hoja::NoBorrada() {
  if (!borrando) return;
  borrando = false;
  existente = true;  // the sheet stays as it was opened
}

void Hoja::ConDetalle(bool on) {
  if (on) {
    ++cambios_;  // the list's lines are not saved yet
  } else {
    lineas_ = cambios_ = 0;
  }
}

void Hoja::Cambiada() {
  if (!finalizada) ++cambios_;
}

QString Hoja::TextoFinalizacion(int lineas, int borradores, int sinBorrador) const {
  const QString hoja = "La compulsa quedará finalizada y no podrá modificarse.";
  const QString sin = sinBorrador <= 0 ? QString()
                      : "\r\n" + QString::number(sinBorrador) + (sinBorrador == 1 ? " precio de borrador queda" : " precios de borrador quedan") +
                            " como está: la regla da 0 o menos.";
  // What the preview counted: a group writes a draft only in the lists that price the article.
  const QString cuantos = QString::number(borradores) + (borradores == 1 ? " precio" : " precios") + " de borrador";
  switch (objetivo.tipo) {
    case Entrada::Lista:
      if (borradores >= 0)
        return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(borradores) + (borradores == 1 ? " línea" : " líneas") +
               " en la lista " + objetivo.codigoLista + "." + sin;
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en la lista " + objetivo.codigoLista + ".";
    case Entrada::Grupo:
      if (borradores >= 0) return hoja + "\r\nSe escribirán " + cuantos + " en las listas del grupo " + objetivo.grupo + "." + sin;
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en las listas del grupo " +
             objetivo.grupo + ".";
    default: return hoja + "\r\nSin lista ni grupo: no se escribirá ningún precio de borrador.";
  }
}

QString Hoja::PreguntaGrabar(const QString& numero, int con, int total, int borradores, int sinBorrador) const {
  QString q = "¿Está seguro que desea Grabar la Compulsa: " + numero + " ?";
  // Only lines with a price are kept: the operator sees how many of each.
  q += "\r\nSe grabarán " + QString::number(con) + (con == 1 ? " línea" : " líneas") + " con precio";
  if (total > con)
    q += "; " + QString::number(total - con) + (total - con == 1 ? " artículo sin precio no se guarda." : " artículos sin precio no se guardan.");
  else
    q += ".";
  if (finalizar) {
    q += "\r\n Se actualizara el precio Compulsa del\r\n borrador de precios para los articulos Seleccionados";
    q += "\r\n\r\n" + TextoFinalizacion(con, borradores, sinBorrador);  // finishing cannot be undone: what it writes
  }
  return q;
}

QString Hoja::TextoNueva(int total, const QString& anterior) {
  return total > 0 ? "Nueva Compulsa con las " + QString::number(total) + (total == 1 ? " línea" : " líneas") + " de la " + anterior + "."
                   : QString("Nueva Compulsa.");
}

}  // namespace compulsa
