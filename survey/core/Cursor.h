#pragma once

// Where the grid's cursor goes when a price entry ends, or a key moves it without an entry: the
// sheet's movement rules, apart from the grid that carries them out.
namespace compulsa {

struct Celda {
  int fila = 0, col = 0;
};
enum class Paso {
  Celda,            // to `destino`
  PaginaSiguiente,  // to the next page's first row, column `destino.col`; when there is no next
                    // page, the sheet's last row: the cursor stays and the operator is told
  Quieto,           // nowhere
};
struct Movimiento {
  Paso paso = Paso::Quieto;
  Celda destino;
};
// The page as the rules see it: its last row, its first and last price columns, its last column,
// and whether "Proxima Fila" is ticked (Enter goes down instead of right).
struct Pagina {
  int ultimaFila = 1, primeraPrecio = 1, ultimaPrecio = 1, ultimaCol = 1;
  bool proximaFila = false;
};
enum class Tecla { Enter, Arriba, Abajo, Escape };

// After an entry ends with a key: Enter goes right, and from the last price down to the next
// row's first price (down the same column with "Proxima Fila"), on to the next page from the
// page's last row; Up and Down keep the column and stay on the page; Esc stays.
Movimiento TrasEntrada(Tecla t, Celda c, const Pagina& p);
// A key that moves the cursor on a cell that takes no entry: down with "Proxima Fila" or from the
// last column, else right; never past the page's last row.
Movimiento SinEntrada(Celda c, const Pagina& p);

}  // namespace compulsa
