#include "Hoja.h"

namespace compulsa {

void Hoja::Nueva(qint64 n) {
  numero = n;
  esNueva = true;
  existente = borrando = false;
  finalizada = false;
  finalizar = false;  // finishing is asked for each sheet anew
  acciones_.nuevo = true;
}

void Hoja::Abrir() {
  finalizar = false;
  existente = true;
  esNueva = borrando = false;
  ConDetalle(false);
}

void Hoja::Leida(bool fin) {
  finalizada = fin;
  acciones_.grabarBorrar = !fin;
}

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
  acciones_.cancelar = acciones_.reporte = true;
  acciones_.planilla = acciones_.grabarBorrar = on;
  acciones_.nuevo = acciones_.consultar = true;
}

void Hoja::Cambiada() {
  if (!finalizada) acciones_.grabarBorrar = true;
}

QString Hoja::TextoFinalizacion(int lineas) const {
  const QString hoja = "La compulsa quedará finalizada y no podrá modificarse.";
  switch (objetivo.tipo) {
    case Entrada::Lista:
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en la lista " + objetivo.codigoLista + ".";
    case Entrada::Grupo:
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en las listas del grupo " +
             objetivo.grupo + ".";
    default: return hoja + "\r\nSin lista ni grupo: no se escribirá ningún precio de borrador.";
  }
}

QString Hoja::PreguntaGrabar(const QString& numero, int con, int total) const {
  QString q = "¿Está seguro que desea Grabar la Compulsa: " + numero + " ?";
  // Only lines with a price are kept: the operator sees how many of each.
  q += "\r\nSe grabarán " + QString::number(con) + (con == 1 ? " línea" : " líneas") + " con precio";
  if (total > con)
    q += "; " + QString::number(total - con) + (total - con == 1 ? " artículo sin precio no se guarda." : " artículos sin precio no se guardan.");
  else
    q += ".";
  if (finalizar) {
    q += "\r\n Se actualizara el precio Compulsa del\r\n borrador de precios para los articulos Seleccionados";
    q += "\r\n\r\n" + TextoFinalizacion(con);  // finishing cannot be undone: what it writes
  }
  return q;
}

QString Hoja::TextoNueva(int total, const QString& anterior) {
  return total > 0 ? "Nueva Compulsa con las " + QString::number(total) + (total == 1 ? " línea" : " líneas") + " de la " + anterior + "."
                   : QString("Nueva Compulsa.");
}

}  // namespace compulsa
