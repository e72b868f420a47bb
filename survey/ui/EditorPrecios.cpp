#include "EditorPrecios.h"
#include "CompulsaLogic.h"
#include "Foco.h"
#include "Format.h"
#include "Keys.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Steps.h"
#include "Text.h"
#include "VxDbGrid.h"
#include <QApplication>
#include <QKeyEvent>

using basic::RunSteps;

namespace {
basic::ErrorRule reglaEdicion(const QString& label) { return kordo2::utilities().HandleErrorRuleResumingInvalidCall(label); }
}  // namespace

EditorPrecios::EditorPrecios(VxDbGrid* grilla, Ganchos g) : v_(grilla), g_(std::move(g)) {
  VxDbGrid* v = v_;
  v->MsFlexGridDblClick = [this] { Abrir(32); };
  v->MSFlexGridKeyPress = [this](int& k) { Abrir(k); };
  v->MSFlexGridLeaveCell = [this] { tomar(); };
  v->MsFlexGridGotFocus = [this] {
    g_.activo();
    Propiedades(v_->MsFlexGrid->Col());
    tomar();
  };
  v->MSFlexGridKeyDown = [this](int& k, int&) {
    TeclaGrilla(k);
    g_.activo();
    Propiedades(v_->MsFlexGrid->Col());
    v_->txtEdit->setText(v_->txtEdit->text().trimmed());
  };
  v->txtEditGotFocus = [this] {
    g_.activo();
    Propiedades(v_->MsFlexGrid->Col());
  };
  v->txtEditKeyPress = [this](int& k) {
    g_.activo();
    Propiedades(v_->MsFlexGrid->Col());
    kordo2::fieldBinder().FilterKey(v_->txtEdit, k);
  };
  v->txtEditKeyDown = [this](int& k, int&) { TeclaEditor(k); };
  v->AntesDeCambiar = [this] { return Confirmar(); };
}

void EditorPrecios::MostrarPrecios(const QStringList* titulos) {
  v_->ColumnasImporte = compulsa::kColumnasPrecio;  // searched as shown below
  v_->MsFlexGrid->setDisplayText([this, titulos](int r, int c, const QString& t) -> std::optional<QString> {
    if (r == 0) {
      // A price column under the name the configuration gives it; the code finds it as COMPULSAn.
      const int k = int(compulsa::kColumnasPrecio.indexOf(t.trimmed().toUpper()));
      if (k >= 0 && !titulos->value(k).isEmpty()) return titulos->value(k);
      return std::nullopt;
    }
    if (r < 1 || !EsPrecio(c)) return std::nullopt;
    // "0" is what a save stores for an empty price: shown blank, as it was typed.
    if (t.trimmed() == "0") return QString();
    const compulsa::Precio p(t);
    return p.leido() ? basic::Format(p.valor(), "########0.00") : t;
  });
}

// A price goes into the sheet's lines, which the grid shows.
void EditorPrecios::escribir(int r, int c, const QString& t) {
  ModeloLineas& m = v_->Lineas();
  m.setData(m.index(r - 1, c - 1), t);
}

QString EditorPrecios::CodigoDeFila(int r) const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  const int c = ColumnaDe("IdArticulo");
  return c > 0 && r >= 1 && r < g->Rows() ? g->TextMatrix(r, c).trimmed() : QString();
}

QStringList EditorPrecios::CodigosDePagina() const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  const int c = ColumnaDe("IdArticulo");
  QStringList out;
  if (c <= 0) return out;
  out.reserve(g->Rows());
  for (int r = 1; r < g->Rows(); ++r)
    if (QString k = g->TextMatrix(r, c).trimmed(); !k.isEmpty()) out << std::move(k);
  return out;
}

// The entry goes to the cell it was opened on, whatever the current cell is by now.
void EditorPrecios::tomar() {
  QLineEdit* ed = v_->txtEdit;
  if (!ed->isVisible()) return;
  ui::FlexGrid* g = v_->MsFlexGrid;
  const int r = filaEdicion_, c = colEdicion_;
  ed->hide();
  if (r < 1 || c < 1 || r >= g->Rows() || c >= g->Cols()) return;
  // Leaving the cell by a click takes no price that the editor would refuse.
  if (EsPrecio(c)) {
    if (const QString e = compulsa::ErrorPrecio(ed->text()); !e.isEmpty()) {
      ui::MsgBox(mensajePrecio(r, c, ed->text(), e), ui::vbCritical, "Aviso al operador...");
      return;
    }
  }
  if (g->TextMatrix(r, c) == ed->text()) return;
  // Fifty times the current price is more likely a slip (digits too many) than a price: asked
  // before it stays.
  if (EsPrecio(c)) {
    const double dif = g_.desvio(r, ed->text());
    if (dif > 4900 &&
        ui::MsgBox("El precio " + ed->text().trimmed() + " de " + CodigoDeFila(r) + " está a " + basic::Format(dif, "########0") +
                       " % del precio actual.\r\n¿Es correcto?",
                   ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, "Aviso al operador") != ui::vbYes)
      return;
  }
  escribir(r, c, ed->text());
  // A typed price makes the sheet worth saving.
  g_.cambiada(true);
}

bool EditorPrecios::TabEnGrilla(const QKeyEvent* k) {
  ui::FlexGrid* g = v_->MsFlexGrid;
  QWidget* foco = QApplication::focusWidget();
  if (!foco || !(foco == v_->txtEdit || g->isAncestorOf(foco))) return false;
  const bool atras = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
  int primera = -1, ultima = -1;  // the visible columns the cursor walks
  for (int c = 1; c < g->Cols(); ++c)
    if (g->ColWidth(c) > 0) {
      if (primera < 0) primera = c;
      ultima = c;
    }
  const bool borde = atras ? g->Row() <= 1 && g->Col() <= primera : g->Row() >= g->Rows() - 1 && g->Col() >= ultima;
  if (!(k->modifiers() & Qt::ControlModifier) && !borde) return false;
  if (!Confirmar()) return true;
  if (QWidget* destino = ui::FocoFuera(g, atras)) destino->setFocus(atras ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  return true;
}

bool EditorPrecios::Confirmar() {
  QLineEdit* ed = v_->txtEdit;
  if (!ed->isVisible()) return true;
  Propiedades(colEdicion_);
  if (!g_.validar(ed)) {
    ed->setFocus();
    return false;
  }
  tomar();
  return true;
}

QString EditorPrecios::mensajePrecio(int fila, int col, const QString& texto, const QString& motivo) const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  const int cc = ColumnaDe("IdArticulo");
  const QString articulo = cc > 0 ? g->TextMatrix(fila, cc).trimmed() : QString();
  return compulsa::MensajePrecio(articulo, g->TextMatrix(0, col).trimmed(), texto, motivo);
}

int EditorPrecios::ColumnaDe(const QString& nombre) const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  for (int c = 1; c < g->Cols(); ++c)
    if (basic::TextEq(g->TextMatrix(0, c).trimmed(), nombre)) return c;
  return -1;
}

int EditorPrecios::primeraPrecio() const {
  for (const QString& n : compulsa::kColumnasPrecio)
    if (int c = ColumnaDe(n); c > 0) return c;
  return -1;
}

int EditorPrecios::ultimaPrecio() const {
  for (auto it = compulsa::kColumnasPrecio.rbegin(); it != compulsa::kColumnasPrecio.rend(); ++it)
    if (int c = ColumnaDe(*it); c > 0) return c;
  return -1;
}

bool EditorPrecios::EsPrecio(int Col) const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  if (Col < 1 || Col >= g->Cols() - 1) return false;  // never the ordinals or the key column
  return compulsa::kColumnasPrecio.contains(g->TextMatrix(0, Col).trimmed(), Qt::CaseInsensitive);
}

void EditorPrecios::Propiedades(int Columna) {
  QLineEdit* ed = v_->txtEdit;
  // Setting the length again would set the text again and move the caret to its end.
  if (ed->maxLength() != 25) ed->setMaxLength(25);
  if (EsPrecio(Columna)) {
    ed->setProperty("DataField", "CANTIDAD");
    ed->setProperty("Tag", "CANTIDAD");
  } else {
    ed->setProperty("DataField", QString());
  }
}

void EditorPrecios::Abrir(int KeyAscii) {
  ui::FlexGrid* g = v_->MsFlexGrid;
  QLineEdit* ed = v_->txtEdit;
  RunSteps(reglaEdicion("MSFLEXGRIDEDT"), {[&] {
    // A price typed on a column that is no price goes to the row's first price, whole: its
    // first character must not be spent moving the cursor.
    const bool empiezaPrecio = KeyAscii > 32 && compulsa::ErrorPrecio(QString(QChar(KeyAscii)) + "0").isEmpty();
    if (empiezaPrecio && !EsPrecio(g->Col()) && !g_.finalizada() && g->Row() >= 1 && primeraPrecio() > 0)
      g->setCol(primeraPrecio());
    // Only a character is typed: a key's code never becomes text. Backspace edits a price, and
    // moves nothing elsewhere.
    if (KeyAscii > 32 && !QChar(KeyAscii).isPrint()) return;
    if (KeyAscii == basic::vbKeyBack && !EsPrecio(g->Col())) return;
    if (EsPrecio(g->Col()) && !g_.finalizada() && g->Row() >= 1) {
      // A row without an article holds no price that a save could keep.
      if (CodigoDeFila(g->Row()).isEmpty()) {
        ui::MsgBox("La fila " + g->TextMatrix(g->Row(), kColNumero).trimmed() +
                       " no tiene artículo: no se le puede escribir un precio.",
                   ui::vbInformation, "Aviso al operador");
        return;
      }
      g->ensureCurrentVisible();
      if (g_.aviso) g_.aviso(QString());
      ed->setGeometry(g->CellRectPixels());
      filaEdicion_ = g->Row();
      colEdicion_ = g->Col();
      ed->show();
      ed->raise();
      Propiedades(g->Col());
      if (KeyAscii >= 0 && KeyAscii <= 32) {
        ed->setText(g->TextMatrix(g->Row(), g->Col()));
        ed->setCursorPosition(std::min(1000, int(ed->text().size())));
      } else {
        ed->setText(QString(QChar(KeyAscii)));
        ed->setCursorPosition(1);
      }
      ed->setFocus();
      return;
    }
    const compulsa::Movimiento m = compulsa::SinEntrada({g->Row(), g->Col()}, pagina());
    g->setRow(m.destino.fila);
    g->setCol(m.destino.col);
    g->ensureCurrentVisible();
  }});
}

void EditorPrecios::TeclaEditor(int& KeyCode) {
  // Every failing step goes on with the next.
  if (!kordo2::fieldBinder().IsExitKey(KeyCode)) return;
  const int code = KeyCode;
  KeyCode = 0;  // the keys that end an entry are the sheet's, not the editor's
  // Esc discards the entry, so there is nothing to validate: an invalid text can always be abandoned.
  if (code != basic::vbKeyEscape) {
    bool valida = false;
    try {
      valida = g_.validar(v_->txtEdit);
    } catch (...) {
    }
    if (!valida) return;
  }
  g_.activo();
  Propiedades(v_->MsFlexGrid->Col());
  try {
    Mover(code);
  } catch (...) {
  }
}

void EditorPrecios::Mover(int KeyCode) {
  ui::FlexGrid* g = v_->MsFlexGrid;
  QLineEdit* ed = v_->txtEdit;
  // The grid's focus takes the entry on its cell at once. No pending events run here: a key
  // typed ahead must wait its turn, not land on the cell being left.
  auto aLaGrilla = [&] {
    g->setFocus();
    tomar();
  };
  RunSteps(reglaEdicion("EditKeyCode"), {[&] {
    compulsa::Tecla t;
    switch (KeyCode) {
      case basic::vbKeyReturn: t = compulsa::Tecla::Enter; break;
      case basic::vbKeyEscape: t = compulsa::Tecla::Escape; break;
      case basic::vbKeyUp: t = compulsa::Tecla::Arriba; break;
      case basic::vbKeyDown: t = compulsa::Tecla::Abajo; break;
      default: return;
    }
    if (t == compulsa::Tecla::Escape) {
      ed->hide();
      g->setFocus();
      return;
    }
    aLaGrilla();
    const compulsa::Movimiento m = compulsa::TrasEntrada(t, {g->Row(), g->Col()}, pagina());
    if (m.paso == compulsa::Paso::PaginaSiguiente) {
      if (v_->SiguientePagina()) {
        g->setFocus();
        g->setRow(std::min(1, g->Rows() - 1));
      } else {
        // Typing on would write over what was just entered: the operator is told, on the status
        // line, so that the next key (F6, F12) still does its work.
        g->setCol(m.destino.col);
        if (g_.aviso) g_.aviso("Es la última fila de la compulsa: el cursor no baja más.");
        g->ensureCurrentVisible();
        return;
      }
    } else {
      g->setRow(m.destino.fila);
    }
    g->setCol(m.destino.col);
    g->ensureCurrentVisible();
  }});
}

// The page as the cursor's rules see it.
compulsa::Pagina EditorPrecios::pagina() const {
  ui::FlexGrid* g = v_->MsFlexGrid;
  return {g->Rows() - 1, primeraPrecio(), ultimaPrecio(), g->Cols() - 1, g_.retorno()};
}

void EditorPrecios::TeclaGrilla(int KeyCode) {
  ui::FlexGrid* g = v_->MsFlexGrid;
  RunSteps(reglaEdicion("MSFlexGrid1_KeyDown"), {[&] {
    if (g->Col() == kColClave) return;
    if (KeyCode == basic::vbKeyDelete) {
      borrar();
      return;
    }
    if (KeyCode != basic::vbKeyInsert) return;
    if (v_->PaginaActual() != v_->UltimaPagina()) {
      ui::MsgBox(compulsa::kMensajeUltimaPagina, ui::vbInformation, "Aviso al Usuario");
      return;
    }
    g->setRows(g->Rows() + 1);
    v_->AsignarOrdinal();
  }});
}

// Delete on a price cell not being edited clears that price, as a spreadsheet does.
void EditorPrecios::borrar() {
  ui::FlexGrid* g = v_->MsFlexGrid;
  const int r = g->Row(), c = g->Col();
  if (v_->txtEdit->isVisible() || g_.finalizada() || !EsPrecio(c) || r < 1 || CodigoDeFila(r).isEmpty()) return;
  // "0" is an empty price as a save stores it: nothing to clear.
  if (const QString t = g->TextMatrix(r, c).trimmed(); t.isEmpty() || t == "0") return;
  escribir(r, c, QString());
  g_.cambiada(true);
}

void EditorPrecios::Completar() {
  ui::FlexGrid* g = v_->MsFlexGrid;
  QLineEdit* ed = v_->txtEdit;
  // A price still in the editor is taken on its own cell before the copy moves the cursor.
  if (!Confirmar()) return;
  RunSteps(kordo2::utilities().HandleErrorRule("Aviso al operador"), {[&] {
    if (ui::MsgBox("Muy importante...\r\nEsta opcion copia el contenido el primer campo seleccionado, al resto de los campos "
                   "seleccionados\r\n-Esta seguro de Continuar...?", ui::vbQuestion | ui::vbYesNo, "Atención!") != ui::vbYes)
      return;
    const int inicio = g->SelStartRow(), fin = g->Row(), col = g->Col();
    const QString valor = g->TextMatrix(inicio, col);
    // Copying an empty first cell clears the prices below it: never without a word.
    if (valor.trimmed().isEmpty()) {
      int borrados = 0;
      for (int r = inicio + 1; r <= fin; ++r) borrados += g->TextMatrix(r, col).trimmed().isEmpty() ? 0 : 1;
      if (borrados > 0 &&
          ui::MsgBox("La primera celda seleccionada está vacía: se borrarán " + QString::number(borrados) +
                         (borrados == 1 ? " precio escrito" : " precios escritos") + ".\r\n¿Desea continuar?",
                     ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, "Atención!") != ui::vbYes)
        return;
    }
    bool cambio = false;
    for (int r = inicio; r <= fin; ++r) {
      g->setRow(r);
      g->setCol(col);
      cambio = cambio || g->TextMatrix(r, col) != valor;
      escribir(r, col, valor);
      ed->setText(valor);
      // The entry's check, without its move: the copy places the cursor itself, and a move could
      // leave the page.
      Propiedades(col);
      basic::SkipErrors([&] { g_.validar(ed); });
      QApplication::processEvents();
    }
    g_.cambiada(cambio);
    g->setRow(inicio);
    g->setCol(col);
    kordo2::progressWindow().Close();
    ui::MsgBox("Proceso Finalizado!!!", ui::vbInformation, "Aviso al Usuario");
  }});
}
