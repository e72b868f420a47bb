#pragma once
#include "Cursor.h"
#include <QString>
#include <QStringList>
#include <functional>

class QKeyEvent;
class QLineEdit;
class VxDbGrid;

// Typing prices on the grid: the in-cell editor opened over a price cell, the entry checked and
// written on the cell it was opened on, the cursor's moves after it, Insert and Completar. The
// sheet tells it what it needs to know through its hooks.
class EditorPrecios {
public:
  struct Ganchos {
    std::function<bool()> finalizada;                       // a finished sheet takes no price
    std::function<bool()> retorno;                          // "Proxima Fila": Enter goes down the column
    std::function<bool(QLineEdit*)> validar;                 // the sheet's field check; false: refused
    std::function<double(int fila, const QString&)> desvio;  // percent from the row's current price
    std::function<void(bool cambio)> cambiada;              // prices were written (or a copy ended)
    std::function<void()> activo;                           // the editor is the active control
    // A word for the operator on the window's status line (empty: the last word is over). Never
    // a message box, which would take the keys typed after it.
    std::function<void(const QString&)> aviso;
  };
  // The grid's fixed columns: the row number, then the article code.
  static constexpr int kColNumero = 0, kColClave = 1;

  EditorPrecios(VxDbGrid* grilla, Ganchos g);

  void Abrir(int KeyAscii);        // a key or a double click on a cell
  void Mover(int KeyCode);         // the key that ended an entry
  void TeclaEditor(int& KeyCode);  // a key down in the editor
  void TeclaGrilla(int KeyCode);   // a key down on the grid (Insert, Delete)
  void Completar();
  // The entry under way, validated and written on its own cell; false when it was refused.
  bool Confirmar();
  // Ctrl+Tab, or Tab past the grid's last cell (Shift+Tab before its first), leaves the grid.
  bool TabEnGrilla(const QKeyEvent* k);
  // Price cells are shown as they are read, right-aligned with two decimals (a refused text as it
  // is), and price columns under the names `titulos` gives them (read when shown).
  void MostrarPrecios(const QStringList* titulos);
  // Price columns are the only ones edited; the editor's properties for column `Columna`.
  bool EsPrecio(int Col) const;
  void Propiedades(int Columna);
  // Grid columns by their names, so that a chosen column layout moves nothing.
  int ColumnaDe(const QString& nombre) const;
  QString CodigoDeFila(int r) const;
  // CodigoDeFila of every row of the page that has one, in order (the column found once).
  QStringList CodigosDePagina() const;

private:
  void tomar();
  void borrar();
  void escribir(int r, int c, const QString& t);
  int primeraPrecio() const;
  int ultimaPrecio() const;
  compulsa::Pagina pagina() const;
  QString mensajePrecio(int fila, int col, const QString& texto, const QString& motivo) const;

  VxDbGrid* v_;
  Ganchos g_;
  int filaEdicion_ = -1, colEdicion_ = -1;  // the cell the editor was opened on
};
