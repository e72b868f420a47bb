#pragma once
#include "CompulsaLogic.h"
#include <QString>

// The sheet on screen as data: its number, date, target and finish flag, where it stands
// (new, saved, finished) and what is on screen (lines, unsaved changes), from which the action
// bar is computed (Acciones.h). The window shows it; no widget holds any of it.
namespace compulsa {

enum class Estado { Nueva, Guardada, Finalizada };

// The sheet as the action bar sees it: one state value and what is on screen.
struct Situacion {
  Estado estado = Estado::Nueva;
  int lineas = 0;   // rows with an article, as last counted (0 until a new or opened sheet is counted)
  int cambios = 0;  // unsaved changes: prices typed, rows appended or imported (not on a finished sheet), a list loaded
  bool deshacerPermitido = false;  // the logged user may undo finishes (the configuration)
};

class Hoja {
public:
  qint64 numero = 0;     // the number of the sheet on screen, as confirmed
  QString fecha;         // the load date as typed (dd/mm/yyyy)
  Objetivo objetivo;     // the list or group the drafts go to
  bool finalizar = false;  // "Finalizar la Compulsa" ticked for this save
  // Where the sheet stands. A sheet being deleted is neither new nor existing.
  bool esNueva = true, existente = false, borrando = false, grabando = false;
  bool finalizada = false;

  Estado estado() const { return finalizada ? Estado::Finalizada : esNueva ? Estado::Nueva : Estado::Guardada; }

  // A new sheet under number n; the lines on screen stay (they can be saved under it).
  void Nueva(qint64 n);
  // A stored sheet is being opened (its header read next).
  void Abrir();
  // The stored header read: finished or not.
  void Leida(bool finalizada);
  // A delete under way, and one that did not delete.
  void Borrar();
  void NoBorrada();

  // Lines loaded with a list (true), or the sheet's lines not yet counted (false).
  void ConDetalle(bool on);
  // Something was typed, appended or imported: worth saving unless finished.
  void Cambiada();
  // The sheet's rows with an article were counted, over every page.
  void Lineas(int total) { lineas_ = total; }
  // Nothing to save (an empty sheet, a load that found nothing).
  void SinCambios() { cambios_ = 0; }
  // Where it stands and what is on screen, from which the action bar is computed.
  Situacion situacion() const { return {estado(), lineas_, cambios_, false}; }

  // A number typed over the sheet's own and not confirmed names another sheet.
  bool NumeroConfirmado(qint64 tipeado) const { return tipeado == numero; }
  // What finishing will write, for the save's question: `borradores` drafts as the preview
  // counted them (a line for each list that prices it; -1: a draft per line), `sinBorrador` lines
  // whose rule gives 0 or less and keep their draft.
  QString TextoFinalizacion(int lineas, int borradores = -1, int sinBorrador = 0) const;
  // The save's question: `con` lines with a price of `total` with an article; finishing says
  // what it writes.
  QString PreguntaGrabar(const QString& numero, int con, int total, int borradores = -1, int sinBorrador = 0) const;
  // The status line after "Nuevo": the lines kept from sheet `anterior`.
  static QString TextoNueva(int total, const QString& anterior);

private:
  int lineas_ = 0, cambios_ = 0;
};

}  // namespace compulsa
