#pragma once
#include "Ado.h"
#include "ArmadoLote.h"
#include "BasicError.h"
#include "Concurrencia.h"
#include "Reglas.h"
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

// A save, finish or delete of the sheet, as one batch: the lines are checked and built, the
// reads the batch needs are made, the batch is sent, and what happened is told back. The
// window asks the operator what to do next; nothing here shows anything.
namespace compulsa {

enum class Operacion { Nueva, Existente, Borrado, Ninguna };

struct Resultado {
  enum class Tipo {
    Escrito,         // committed
    SinLineas,       // no line has a price: nothing was sent
    PrecioInvalido,  // a cell holds no valid price: `mensaje` says which; nothing was sent
    ReglaInvalida,   // a price rule of the target cannot be read: `mensaje` names it; nothing was sent
    LecturaFallida,  // a read the batch needs failed (`lectura`): nothing was sent
    Rechazado,       // the server refused the batch and rolled it back (`error`, `cambio`)
  };
  Tipo tipo = Tipo::Escrito;
  QString mensaje;
  std::optional<basic::BasicError> lectura;
  ado::Error error;
  Cambio cambio = Cambio::Ninguno;  // the batch stopped itself: the stored sheet changed
  bool numeroDuplicado = false;     // a new sheet's number is stored already
  bool reglaCambiada = false;       // the batch stopped itself: a list's price rule is not the one computed with
  int sinBorrador = 0;              // drafts the finish left as they were: the rule gives 0 or less
};

// Progress of a large sheet: what is under way and how far (called every 50 ms at most).
using Avance = std::function<void(const QString& paso, const QString& detalle)>;

// `filas`: the grid's rows, row 0 its headers (none for a delete). `huella`: the summary the
// stored sheet is held to (null: the batch always stops and the operator decides). `guardadas`:
// the stored lines that summary describes (null: unknown, every line is written again; given, a
// stored sheet's save on SQL Server sends only what differs from them). `vista`: what the finish
// preview computed with (null: the rules and sale prices are read now).
// `parcial`: `filas` holds only the rows typed on and appended (FilasParciales); the stored lines
// outside them stay as they are.
Resultado Grabar(Operacion op, const ArmadoLote::Hoja& h, const Huella* huella, const std::vector<LineaGuardada>* guardadas,
                 const std::vector<QStringList>& filas, const Avance& avance, const Finalizacion* vista = nullptr, bool parcial = false);

// The sheet's lines from the grid's rows.
std::vector<Linea> LineasDeFilas(const std::vector<QStringList>& filas);

}  // namespace compulsa
