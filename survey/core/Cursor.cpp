#include "Cursor.h"

namespace compulsa {

namespace {
Movimiento abajo(Celda c, int col, const Pagina& p) {
  if (c.fila < p.ultimaFila) return {Paso::Celda, {c.fila + 1, col}};
  return {Paso::PaginaSiguiente, {1, col}};
}
}  // namespace

Movimiento TrasEntrada(Tecla t, Celda c, const Pagina& p) {
  switch (t) {
    case Tecla::Enter:
      if (p.proximaFila) return abajo(c, c.col, p);
      if (c.col == p.ultimaPrecio) return abajo(c, p.primeraPrecio, p);
      return {Paso::Celda, {c.fila, c.col + 1}};
    case Tecla::Arriba: return c.fila > 1 ? Movimiento{Paso::Celda, {c.fila - 1, c.col}} : Movimiento{Paso::Celda, c};
    // As Enter does: the column stays, so the next digits go under the price just typed.
    case Tecla::Abajo: return c.fila < p.ultimaFila ? Movimiento{Paso::Celda, {c.fila + 1, c.col}} : Movimiento{Paso::Celda, c};
    case Tecla::Escape: return {Paso::Quieto, c};
  }
  return {Paso::Quieto, c};
}

Movimiento SinEntrada(Celda c, const Pagina& p) {
  // Moving on never adds a row: a row with no article holds no price that a save keeps.
  if (p.proximaFila || c.col == p.ultimaCol) return {Paso::Celda, {c.fila < p.ultimaFila ? c.fila + 1 : c.fila, c.col}};
  return {Paso::Celda, {c.fila, c.col + 1}};
}

}  // namespace compulsa
