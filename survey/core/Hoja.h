#pragma once
#include "CompulsaLogic.h"
#include <QString>

// The sheet on screen as data: its number, date, target and finish flag, where it stands
// (new, saved, finished) and which actions that allows. The window shows it; no widget holds
// any of it.
namespace compulsa {

enum class Estado { Nueva, Guardada, Finalizada };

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

  // The actions the sheet allows, each governing buttons of the action bar.
  struct Acciones {
    bool nuevo = true, grabarBorrar = false, planilla = false, consultar = true, reporte = true, cancelar = true;
    bool deshacer = false;  // a stored finished sheet: its finish may be undone (by a user the configuration allows)
  };
  const Acciones& acciones() const { return acciones_; }
  // Lines loaded (true) or an empty sheet shown (false).
  void ConDetalle(bool on);
  // Something was typed, appended or imported: worth saving unless finished.
  void Cambiada();
  // The sheet's rows were counted: the spreadsheet is offered while it has lines.
  void Lineas(int total) { acciones_.planilla = total > 0; }
  // Nothing to save (an empty sheet, a load that found nothing).
  void SinCambios() { acciones_.grabarBorrar = false; }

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
  Acciones acciones_;
};

}  // namespace compulsa
