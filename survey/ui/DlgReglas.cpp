/*
 * Lists one row for all lists, one per group, one per list and one per stored key that no list or
 * group uses, each with its stored rule text and that text in words. The selected row's rule is
 * edited in a line editor, described and tried on a fixed example as the operator types, and saved
 * under the row's key. `leer` reloads the saved rules and rebuilds the rows and the table, then
 * shows the chosen row. `elegida` and `reject` go through `dejar`, which asks about unsaved text
 * before the editor leaves its row, while `moviendo_` keeps selection changes made by the code
 * itself from counting as the operator's choice.
 */
#include "DlgReglas.h"
#include "DlgEnsayar.h"
#include "LimitesRegla.h"
#include "MessageService.h"
#include "Sesion.h"
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The example every rule is shown on: three shops' prices and today's sale price.
const compulsa::PreciosLinea kPreciosEjemplo{"100", "104,50", "110"};
// The sale price of the example line; it is fed to `Aplicar` beside the three example prices and
// shown in the example text.
constexpr double kVentaEjemplo = 105;
// Two decimals with a comma as separator: 105 gives "105,00" and 104.5 gives "104,50".
QString importe(double v) { return QString::number(v, 'f', 2).replace('.', ','); }
}  // namespace

DlgReglas::DlgReglas(int clase, QWidget* parent) : QDialog(parent), clase_(clase) {
  setObjectName("DlgReglas");
  setWindowTitle("Reglas de precios");
  auto* l = new QVBoxLayout(this);
  auto* ayuda = new QLabel("Al finalizar una compulsa, cada lista recibe en su borrador lo que su regla hace con los precios relevados: "
                           "la regla de la lista, si no la de su grupo, si no la de todas. Sin regla, el menor precio.",
                           this);
  ayuda->setWordWrap(true);
  l->addWidget(ayuda);
  tabla = new QTableWidget(0, 3, this);
  tabla->setObjectName("tblReglas");
  tabla->setHorizontalHeaderLabels({"Lista o grupo", "Regla", "En palabras"});
  tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabla->setSelectionMode(QAbstractItemView::SingleSelection);
  tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabla->horizontalHeader()->setStretchLastSection(true);
  tabla->verticalHeader()->hide();
  l->addWidget(tabla, 1);
  txtRegla = new QLineEdit(this);
  txtRegla->setObjectName("txtRegla");
  txtRegla->setPlaceholderText("referencia=mediana; ajuste=-1%; terminacion=0,99; tope=20%");
  l->addWidget(txtRegla);
  lblDescripcion = new QLabel(this);
  lblDescripcion->setObjectName("lblDescripcion");
  lblDescripcion->setWordWrap(true);
  l->addWidget(lblDescripcion);
  lblEjemplo = new QLabel(this);
  lblEjemplo->setObjectName("lblEjemplo");
  l->addWidget(lblEjemplo);
  auto* botones = new QDialogButtonBox(this);
  cmdGuardar = botones->addButton("&Guardar", QDialogButtonBox::ActionRole);
  cmdGuardar->setObjectName("cmdGuardar");
  cmdEnsayar = botones->addButton("&Ensayar...", QDialogButtonBox::ActionRole);
  cmdEnsayar->setObjectName("cmdEnsayar");
  cmdCerrar = botones->addButton("&Cerrar", QDialogButtonBox::RejectRole);
  cmdCerrar->setObjectName("cmdCerrar");
  l->addWidget(botones);
  connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdGuardar, &QPushButton::clicked, this, [this] {
    // After a successful save the rules are read again, so the table shows the new text and the
    // same row stays selected.
    if (guardar()) leer(fila_);
  });
  connect(cmdEnsayar, &QPushButton::clicked, this, [this] {
    // Passes the text in the editor, saved or not, so a rule can be tried before it is saved; with
    // no row shown `clave` gives an empty key.
    DlgEnsayar d(g_, txtRegla->text(), clave(fila_), clase_, this);
    d.ElegirArchivo = ElegirArchivo;
    d.exec();
  });
  connect(tabla, &QTableWidget::itemSelectionChanged, this, [this] { elegida(); });
  connect(txtRegla, &QLineEdit::textChanged, this, [this] { mostrar(); });
  // Only saving is blocked; `dejar` also lets the editor leave a row without asking while the
  // database is read-only.
  if (sesion().SoloLectura) {
    cmdGuardar->setEnabled(false);
    cmdGuardar->setToolTip("La base de datos es de solo lectura.");
  }
  resize(900, 520);
  // The first row, "Todas las listas", is selected on opening.
  leer(0);
}

// An out-of-range row, including -1 before any row is shown, gives an empty key.
QString DlgReglas::clave(int fila) const { return fila >= 0 && fila < int(filas_.size()) ? filas_[size_t(fila)].clave : QString(); }

void DlgReglas::leer(int elegir) {
  try {
    // If reading throws, `g_` keeps what it held before (empty on the first call), and the table
    // is still rebuilt from it.
    g_ = compulsa::LeerReglasGuardadas();
  } catch (const basic::BasicError& e) {
    ui::MsgBox("No se pudieron leer las reglas de precios.\r\n" + e.Description, ui::vbCritical, "Aviso al operador");
  }
  // Rows go Todas, then groups, then lists, then unused keys. A group or list key is
  // `kClaveRegla`, "_" and the code upper-cased, so code "ab" gives `kClaveRegla + "_AB"`. A list
  // row carries its group from `grupoDe`, empty when it has none.
  filas_ = {{Fila::Todas, "Todas las listas", compulsa::kClaveRegla, {}}};
  for (const QString& grupo : g_.grupos) filas_.push_back({Fila::Grupo, "Grupo " + grupo, compulsa::kClaveRegla + "_" + grupo.toUpper(), grupo});
  for (const auto& [codigo, nombre] : g_.listas)
    filas_.push_back({Fila::Lista, nombre + " (" + codigo + ")", compulsa::kClaveRegla + "_" + codigo.toUpper(), g_.grupoDe.value(codigo)});
  // Rules kept under a key that no list or group has: they apply nowhere, and can be emptied here.
  for (const QString& k : g_.sinUso) filas_.push_back({Fila::SinUso, "Sin uso: " + k, k, {}});
  // Filling the table and selecting a row fire `itemSelectionChanged`; the flag stops `elegida`
  // from treating them as a choice and asking about rows being replaced.
  moviendo_ = true;
  tabla->setRowCount(int(filas_.size()));
  for (int r = 0; r < int(filas_.size()); ++r) {
    const Fila& f = filas_[size_t(r)];
    const QString texto = g_.porClave.value(f.clave);
    const compulsa::LecturaRegla l = compulsa::LeerRegla(texto);
    // No text shows what applies instead, a readable rule shows its description, and an unreadable
    // one shows why.
    QString palabras = texto.isEmpty() ? "Sin regla propia: " + queAplica(r)
                       : l.error.isEmpty() ? l.regla.Describir()
                                           : "No se puede leer: " + l.error;
    // Unused keys get this text whatever their rule says.
    if (f.tipo == Fila::SinUso) palabras = "No se aplica: ninguna lista ni grupo tiene esta clave (vacíe la regla y guarde para quitarla).";
    tabla->setItem(r, 0, new QTableWidgetItem(f.nombre));
    tabla->setItem(r, 1, new QTableWidgetItem(texto));
    tabla->setItem(r, 2, new QTableWidgetItem(palabras));
  }
  tabla->resizeColumnToContents(0);
  tabla->setColumnWidth(1, 260);
  // Keeps the selection in range: asked for row 7 with 5 rows, row 4 is selected. The Todas row is
  // always present, so there is at least one row.
  const int r = std::clamp(elegir, 0, std::max(0, tabla->rowCount() - 1));
  tabla->selectRow(r);
  moviendo_ = false;
  // Called after `moviendo_` is cleared; it puts the row's saved text in the editor, replacing
  // whatever was typed.
  mostrarFila(r);
}

// What a row without a rule of its own gets: its group's, else everyone's, else the lowest price.
QString DlgReglas::queAplica(int fila) const {
  // Describes the rule stored under key `k`, first letter lower-cased so it reads inside a
  // sentence; an empty text means the lowest price.
  auto enPalabras = [this](const QString& k) -> QString {
    const QString texto = g_.porClave.value(k);
    if (texto.isEmpty()) return "el menor precio";
    const compulsa::LecturaRegla l = compulsa::LeerRegla(texto);
    if (!l.error.isEmpty()) return "no se puede leer";
    QString d = l.regla.Describir();
    if (!d.isEmpty()) d[0] = d[0].toLower();
    return d;
  };
  if (fila < 0 || fila >= int(filas_.size())) return {};
  const Fila& f = filas_[size_t(fila)];
  switch (f.tipo) {
    case Fila::Todas: return "el menor precio";
    case Fila::SinUso: return "no se aplica";
    case Fila::Lista:
      // A list takes its group's rule only when the group has a non-empty text; otherwise it falls
      // through to the rule of all lists, as a group row does.
      if (!f.grupo.isEmpty() && !g_.porClave.value(compulsa::kClaveRegla + "_" + f.grupo.toUpper()).isEmpty())
        return "la del grupo " + f.grupo + ": " + enPalabras(compulsa::kClaveRegla + "_" + f.grupo.toUpper());
      [[fallthrough]];
    case Fila::Grupo: return "la de todas: " + enPalabras(compulsa::kClaveRegla);
  }
  return {};
}

bool DlgReglas::sucia() const {
  // Compares trimmed texts, so spaces at the ends alone are no change; with no row shown nothing
  // is dirty.
  return fila_ >= 0 && txtRegla->text().trimmed() != g_.porClave.value(clave(fila_)).trimmed();
}

// Leaving the row being edited: a rule typed and not saved is saved, dropped or kept, as the
// operator answers.
DlgReglas::Salida DlgReglas::dejar() {
  // With nothing changed, or in read-only mode, leaving drops the typed text without asking.
  if (!sucia() || sesion().SoloLectura) return Salida::Descartada;
  const QString texto = txtRegla->text().trimmed();
  const QString nombre = filas_[size_t(fila_)].nombre;
  const int r = ui::MsgBox("La regla escrita para " + nombre + " no se guardó:\r\n" + (texto.isEmpty() ? QString("(vacía: sin regla propia)") : texto) +
                               "\r\n¿Desea guardarla?",
                           ui::vbQuestion | ui::vbYesNoCancel, "Reglas de precios");
  if (r == ui::vbNo) return Salida::Descartada;
  // A Yes whose save fails ends like Cancel: the editor keeps the text and the focus.
  if (r == ui::vbYes && guardar()) return Salida::Guardada;
  txtRegla->setFocus();
  return Salida::Quedarse;
}

void DlgReglas::elegida() {
  // Ignores the selection changes that `leer` makes and the restore below.
  if (moviendo_) return;
  const int nueva = tabla->currentRow();
  // Clicking the row already being edited does nothing.
  if (nueva == fila_) return;
  switch (dejar()) {
    case Salida::Quedarse:
      // The typed rule stays in the editor, on its own row.
      moviendo_ = true;
      // Putting the selection back fires `itemSelectionChanged` again; the flag keeps that from
      // asking a second time.
      tabla->selectRow(fila_);
      moviendo_ = false;
      return;
    // After a save the rules are read again so the table shows the new text, then the newly chosen
    // row is selected.
    case Salida::Guardada: leer(nueva); return;
    case Salida::Descartada: mostrarFila(nueva); return;
  }
}

void DlgReglas::mostrarFila(int fila) {
  fila_ = fila;
  // A negative row leaves the editor empty. The description and the example below then follow the
  // new text.
  txtRegla->setText(fila >= 0 ? g_.porClave.value(clave(fila)) : QString());
  mostrar();
}

void DlgReglas::mostrar() {
  const QString texto = txtRegla->text();
  const compulsa::LecturaRegla l = compulsa::LeerRegla(texto);
  // Too long for the server's column: said first, as what stops the save.
  if (const QString e = compulsa::ErrorLargoRegla(texto); !e.isEmpty()) {
    lblDescripcion->setText("No se puede guardar: " + e);
    lblEjemplo->clear();
    return;
  }
  if (!l.error.isEmpty()) {
    lblDescripcion->setText("No se puede leer: " + l.error);
    lblEjemplo->clear();
    return;
  }
  // An empty text describes what the row gets instead, for the row being edited.
  lblDescripcion->setText(texto.trimmed().isEmpty() ? "Sin regla propia: " + queAplica(fila_) + "." : l.regla.Describir() + ".");
  // Runs the rule on the fixed prices 100, 104,50 and 110 with sale price 105. The label shows the
  // reference, the adjusted and finished value, whether the cap acted, and the draft, or
  // `kSinBorrador` when the rule gives none.
  const compulsa::Calculo c = compulsa::Aplicar(l.regla, kPreciosEjemplo, kVentaEjemplo);
  QStringList ejemplo;
  for (const compulsa::Precio& p : kPreciosEjemplo) ejemplo << p.texto();
  lblEjemplo->setText("Ejemplo: precios relevados " + ejemplo.join(" / ") +
                      ", precio de venta " + importe(kVentaEjemplo) + " → referencia " + importe(c.referencia) + ", ajustado y terminado " +
                      importe(c.terminado) + (c.topeado ? ", con tope " : ", ") +
                      (c.sinBorrador ? compulsa::kSinBorrador : "borrador " + importe(c.resultado)) + ".");
}

// The rule in the editor, saved under its row's key; false (and why, said) when it was not.
bool DlgReglas::guardar() {
  // With no row shown there is no key to save under.
  if (fila_ < 0) return false;
  const QString texto = txtRegla->text().trimmed();
  // Runs the same two checks as `mostrar`, because the Guardar button and `dejar` can call this
  // whatever the labels show.
  const QString largo = compulsa::ErrorLargoRegla(texto), error = compulsa::LeerRegla(texto).error;
  if (!largo.isEmpty() || !error.isEmpty()) {
    ui::MsgBox(largo.isEmpty() ? "La regla no se guardó: " + error : "La regla no se guardó.\r\n" + largo, ui::vbExclamation, "Reglas de precios");
    txtRegla->setFocus();
    return false;
  }
  // `GuardarRegla` gives a message when it fails and nothing when it saved.
  if (const std::optional<QString> e = compulsa::GuardarRegla(clave(fila_), texto)) {
    ui::MsgBox("No se pudo guardar la regla; no se guardó ningún cambio.\r\n" + *e, ui::vbCritical, "Aviso al operador");
    return false;
  }
  return true;
}

void DlgReglas::reject() {
  // Closes unless the operator chose to stay with the unsaved text; after a save the rules are not
  // read again, since the dialog is closing.
  if (dejar() != Salida::Quedarse) QDialog::reject();
}
