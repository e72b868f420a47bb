/*
 * Serves the grid's sheet over HTTP to phones on the local network through a `telefono::Servidor`.
 * The server's five callbacks read the sheet number, the column titles and the articles from the
 * grid, tell whether a cell is being edited, and write a price into the grid. The dialog picks the
 * local address and the column new phones fill, shows the address as text and as a QR image, and
 * rebuilds its three tables whenever the server signals a change. Prices that meet a different
 * price already in the grid wait in the decision table until Tomar or Dejar passes the operator's
 * answer back to the server. Serving stops on close, on `done` and in the destructor.
 */
#include "DlgTelefono.h"
#include "GridSql.h"
#include "VxDbGrid.h"
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Read-only table with whole-row selection and its last column stretched, shared by the three
// lists.
QTableWidget* tabla(const char* nombre, const QStringList& encabezados, QWidget* parent) {
  auto* t = new QTableWidget(0, int(encabezados.size()), parent);
  t->setObjectName(nombre);
  t->setHorizontalHeaderLabels(encabezados);
  t->verticalHeader()->hide();
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

void celda(QTableWidget* t, int r, int c, const QString& texto) { t->setItem(r, c, new QTableWidgetItem(texto)); }

// Shown numbered from 1: column index 0 appears as "1 · " followed by its title.
QString nombreColumna(const QStringList& titulos, int k) { return QString::number(k + 1) + " · " + compulsa::TituloArchivo(k, titulos); }

}  // namespace

// The server reaches the sheet only through these five callbacks on this dialog.
DlgTelefono::DlgTelefono(VxDbGrid* grilla, Ganchos g, QWidget* parent)
    : QDialog(parent), grilla_(grilla), g_(std::move(g)), servidor_({[this] { return Numero(); }, [this] { return Titulos(); }, [this] { return Articulos(); },
                [this](const QString& c, int k) { return Editando(c, k); },
                [this](const QString& c, int k, const QString& t) { return Fijar(c, k, t); }}) {
  setObjectName("DlgTelefono");
  setWindowTitle("Teléfono");
  // The dialog deletes itself when closed, so the destructor's stop also runs then.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* raiz = new QVBoxLayout(this);

  auto* arriba = new QHBoxLayout;
  auto* form = new QFormLayout;
  cmbDireccion = new QComboBox(this);
  cmbDireccion->setObjectName("cmbDireccion");
  // Each interface's address is kept as item data; `Servir` looks it up and serves on it.
  for (const telefono::Interfaz& i : telefono::Interfaces()) cmbDireccion->addItem(i.nombre, i.direccion.toString());
  form->addRow("Red del local:", cmbDireccion);
  cmbColumna = new QComboBox(this);
  cmbColumna->setObjectName("cmbColumna");
  // Each item holds the column index, which `cmbColumna->currentData()` gives back.
  for (int k = 0; k < compulsa::kNumPrecios; ++k) cmbColumna->addItem(nombreColumna(g_.titulos, k), k);
  form->addRow("Columna que llena:", cmbColumna);
  txtDireccion = new QLineEdit(this);
  txtDireccion->setObjectName("txtDireccion");
  txtDireccion->setReadOnly(true);
  form->addRow("Dirección:", txtDireccion);
  auto* nota = new QLabel(
      "Escanee el código con la cámara del teléfono, conectado a la misma red.\n"
      "La conexión es HTTP sin cifrar: úsela solo en la red del local. La dirección deja de servir al cerrar esta ventana.",
      this);
  nota->setWordWrap(true);
  form->addRow(nota);
  arriba->addLayout(form, 1);
  lblQr = new QLabel(this);
  lblQr->setObjectName("lblQr");
  lblQr->setFixedSize(190, 190);
  lblQr->setAlignment(Qt::AlignCenter);
  arriba->addWidget(lblQr);
  raiz->addLayout(arriba);

  raiz->addWidget(new QLabel("Teléfonos conectados:", this));
  tblTelefonos = tabla("tblTelefonos", {"Teléfono", "Dirección", "Columna", "Precios", "Último pedido"}, this);
  tblTelefonos->setMaximumHeight(120);
  raiz->addWidget(tblTelefonos);
  raiz->addWidget(new QLabel("Precios recibidos:", this));
  tblPrecios = tabla("tblPrecios", {"Hora", "Teléfono", "Artículo", "Columna", "Precio", "Resultado"}, this);
  raiz->addWidget(tblPrecios, 1);
  raiz->addWidget(new QLabel("Precios para decidir (la compulsa ya tiene otro precio escrito en esa celda):", this));
  tblDecidir = tabla("tblDecidir", {"Artículo", "Columna", "En la compulsa", "Del teléfono", "Teléfono"}, this);
  tblDecidir->setMaximumHeight(120);
  raiz->addWidget(tblDecidir);
  auto* botones = new QHBoxLayout;
  cmdTomar = new QPushButton("&Tomar el del teléfono", this);
  cmdTomar->setObjectName("cmdTomar");
  cmdDejar = new QPushButton("&Dejar el de la compulsa", this);
  cmdDejar->setObjectName("cmdDejar");
  cmdCerrar = new QPushButton("&Cerrar", this);
  cmdCerrar->setObjectName("cmdCerrar");
  botones->addWidget(cmdTomar);
  botones->addWidget(cmdDejar);
  botones->addStretch();
  botones->addWidget(cmdCerrar);
  raiz->addLayout(botones);
  resize(720, 560);

  connect(cmdTomar, &QPushButton::clicked, this, [this] { decidir(true); });
  connect(cmdDejar, &QPushButton::clicked, this, [this] { decidir(false); });
  connect(cmdCerrar, &QPushButton::clicked, this, &QDialog::close);
  // Choosing another address starts serving on it.
  connect(cmbDireccion, &QComboBox::activated, this, [this] { Servir(cmbDireccion->currentData().toString()); });
  connect(cmbColumna, &QComboBox::activated, this, [this] {
    // The address shown depends on the column, so it and the QR code are rebuilt for the chosen
    // one.
    servidor_.columnaNueva = cmbColumna->currentData().toInt();
    mostrarDireccion();
  });
  // Every change the server reports rebuilds all three tables.
  connect(&servidor_, &telefono::Servidor::cambio, this, [this] { mostrarListas(); });
  connect(&servidor_, &telefono::Servidor::aplicado, this, [this](const telefono::Llegada& l) {
    // A price written into the grid is passed on to the `escrito` hook, when one was given.
    if (g_.escrito) g_.escrito(l);
  });
}

// Stops serving before the server and the dialog go away.
DlgTelefono::~DlgTelefono() { servidor_.Detener(); }

void DlgTelefono::closeEvent(QCloseEvent* e) {
  // Stops on the window's close and on Cerrar, which calls `close`.
  servidor_.Detener();
  QDialog::closeEvent(e);
}

void DlgTelefono::done(int r) {
  // `done` is reached through accept and reject, and so by Escape, which does not go through
  // `closeEvent`.
  servidor_.Detener();
  QDialog::done(r);
}

void DlgTelefono::Servir(const QString& direccion) {
  // An empty address picks the first entry. An address not in the list is added as a new entry and
  // selected.
  int i = direccion.isEmpty() ? 0 : cmbDireccion->findData(direccion);
  if (i < 0) {
    cmbDireccion->addItem(direccion, direccion);
    i = cmbDireccion->count() - 1;
  }
  cmbDireccion->setCurrentIndex(i);
  // A fixed port when free, so a phone keeps its bookmark within a serving's address.
  if (servidor_.Servir(QHostAddress(cmbDireccion->currentData().toString()), 8765) == 0) {
    txtDireccion->setText("No se pudo servir en " + cmbDireccion->currentText() + ".");
    lblQr->clear();
    return;
  }
  mostrarDireccion();
}

void DlgTelefono::mostrarDireccion() {
  // The address is built for the column currently chosen in `cmbColumna`.
  const QString d = servidor_.Direccion(cmbColumna->currentData().toInt());
  txtDireccion->setText(d);
  const auto m = telefono::CodigoQr(d);
  // An empty matrix leaves the label without an image.
  if (m.empty()) {
    lblQr->clear();
    return;
  }
  // Four modules of quiet zone around it, each module a whole number of pixels.
  const int n = int(m.size()), borde = 4, lado = std::max(1, lblQr->width() / (n + 2 * borde));
  QImage img((n + 2 * borde) * lado, (n + 2 * borde) * lado, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      if (m[size_t(y)][size_t(x)]) p.fillRect((x + borde) * lado, (y + borde) * lado, lado, lado, Qt::black);
  p.end();
  lblQr->setPixmap(QPixmap::fromImage(img));
}

void DlgTelefono::mostrarListas() {
  const auto& tels = servidor_.Telefonos();
  tblTelefonos->setRowCount(int(tels.size()));
  for (int r = 0; r < int(tels.size()); ++r) {
    const telefono::Telefono& t = tels[size_t(r)];
    celda(tblTelefonos, r, 0, t.nombre);
    celda(tblTelefonos, r, 1, t.direccion);
    // The column combo is created only the first time a row has none, with the phone's id
    // captured; later refreshes reuse it.
    auto* c = qobject_cast<QComboBox*>(tblTelefonos->cellWidget(r, 2));
    if (!c) {
      c = new QComboBox(tblTelefonos);
      for (int k = 0; k < compulsa::kNumPrecios; ++k) c->addItem(nombreColumna(g_.titulos, k), k);
      const QString id = t.id;
      connect(c, &QComboBox::activated, this, [this, c, id] { servidor_.FijarColumna(id, c->currentData().toInt()); });
      tblTelefonos->setCellWidget(r, 2, c);
    }
    // Setting the index from code does not emit `activated`, so a refresh does not send the column
    // back to the server.
    c->setCurrentIndex(t.columna);
    celda(tblTelefonos, r, 3, QString::number(t.recibidos));
    celda(tblTelefonos, r, 4, t.ultimo.toString("HH:mm:ss"));
  }
  tblTelefonos->resizeColumnsToContents();
  // Turns a phone id into its name; an id not among the connected phones gives an empty name.
  auto nombreTel = [&](const QString& id) {
    for (const telefono::Telefono& t : tels)
      if (t.id == id) return t.nombre;
    return QString();
  };
  const auto& ll = servidor_.Llegadas();
  tblPrecios->setRowCount(int(ll.size()));
  for (int i = 0; i < int(ll.size()); ++i) {
    const telefono::Llegada& l = ll[ll.size() - 1 - size_t(i)];  // the newest first
    celda(tblPrecios, i, 0, l.hora.toString("HH:mm:ss"));
    celda(tblPrecios, i, 1, nombreTel(l.telefono));
    celda(tblPrecios, i, 2, l.codigo);
    celda(tblPrecios, i, 3, nombreColumna(g_.titulos, l.columna));
    celda(tblPrecios, i, 4, l.texto);
    QString res;
    switch (l.estado) {
      case telefono::Estado::Aplicado: res = l.motivo.isEmpty() ? "En la compulsa" : l.motivo; break;
      // For a price waiting for a decision, `motivo` holds the grid's current price, formatted as
      // the grid shows amounts.
      case telefono::Estado::Decidir: res = "Para decidir: la compulsa tiene " + gridsql::TextoImporte(l.motivo); break;
      case telefono::Estado::Rechazado: res = "Rechazado: " + l.motivo; break;
      case telefono::Estado::Repetido: res = "Repetido"; break;
    }
    celda(tblPrecios, i, 5, res);
  }
  tblPrecios->resizeColumnsToContents();
  const auto& pend = servidor_.Pendientes();
  tblDecidir->setRowCount(int(pend.size()));
  for (int r = 0; r < int(pend.size()); ++r) {
    const telefono::Llegada& l = pend[size_t(r)];
    celda(tblDecidir, r, 0, l.codigo);
    celda(tblDecidir, r, 1, nombreColumna(g_.titulos, l.columna));
    celda(tblDecidir, r, 2, gridsql::TextoImporte(l.motivo));  // as the grid shows it
    celda(tblDecidir, r, 3, l.texto);
    celda(tblDecidir, r, 4, nombreTel(l.telefono));
    // The arrival's id is kept in the first cell, so `decidir` finds it whatever row it sits on.
    tblDecidir->item(r, 0)->setData(Qt::UserRole, l.id);
  }
  // The first pending price is selected only when nothing is, so the operator's selection survives
  // refreshes.
  if (!pend.empty() && tblDecidir->currentRow() < 0) tblDecidir->selectRow(0);
  cmdTomar->setEnabled(!pend.empty());
  cmdDejar->setEnabled(!pend.empty());
}

void DlgTelefono::decidir(bool tomar) {
  const int r = tblDecidir->currentRow();
  // With no selected row, or a row without its first cell, there is nothing to decide.
  if (r < 0 || !tblDecidir->item(r, 0)) return;
  servidor_.Decidir(tblDecidir->item(r, 0)->data(Qt::UserRole).toString(), tomar);
}

// ---- The sheet as the server sees it: the grid and its edit buffer, on every page.

qint64 DlgTelefono::Numero() const { return g_.numero(); }

// Gives one title per price column, `kNumPrecios` of them.
QStringList DlgTelefono::Titulos() const {
  QStringList t;
  for (int k = 0; k < compulsa::kNumPrecios; ++k) t << compulsa::TituloArchivo(k, g_.titulos);
  return t;
}

std::vector<telefono::Articulo> DlgTelefono::Articulos() const {
  // The grid's first row is its header; `ColumnasHoja` takes the columns' positions from it. Rows
  // with a blank code are skipped, and a missing cell reads as empty through `value`.
  const std::vector<QStringList> filas = grilla_->TodasLasFilas();
  std::vector<telefono::Articulo> v;
  if (filas.empty()) return v;
  const compulsa::ColumnasHoja c(filas[0]);
  QStringList codigos;
  for (size_t r = 1; r < filas.size(); ++r) {
    const QStringList& f = filas[r];
    telefono::Articulo a;
    a.codigo = f.value(c.codigo).trimmed();
    if (a.codigo.isEmpty()) continue;
    a.descripcion = f.value(c.descripcion).trimmed();
    a.presentacion = f.value(c.presentacion).trimmed();
    a.marca = f.value(c.marca).trimmed();
    for (int k = 0; k < compulsa::kNumPrecios; ++k) a.precios[size_t(k)] = f.value(c.precio[k]).trimmed();
    codigos << a.codigo;
    v.push_back(a);
  }
  // Reference prices are read again only when the list of codes, in order, differs from the last
  // one read; otherwise the cached ones are used. Both members are mutable because this method is
  // const.
  if (codigos != codigosLeidos_) {
    referencias_.Leer(codigos, g_.condicion(), g_.clase, g_.numero());
    codigosLeidos_ = codigos;
  }
  for (telefono::Articulo& a : v)
    if (const compulsa::AyudaArticulo* x = referencias_.De(a.codigo)) a.referencia = x->referencia;
  return v;
}

bool DlgTelefono::Editando(const QString& codigo, int columna) const {
  // Only a visible edit box counts as editing; the row and column it is on are checked next.
  if (!grilla_->txtEdit->isVisible()) return false;
  ui::FlexGrid* g = grilla_->MsFlexGrid;
  int cc = -1;
  // Finds the header titled IdArticulo, ignoring case, from column 1 on; if several match, the
  // last one is used.
  for (int c = 1; c < g->Cols(); ++c)
    if (g->TextMatrix(0, c).trimmed().compare("IdArticulo", Qt::CaseInsensitive) == 0) cc = c;
  const int r = g->Row();
  // True when the current row's code and the current column's header both match the arrival's,
  // ignoring case and surrounding spaces.
  return cc > 0 && r >= 1 && g->TextMatrix(r, cc).trimmed().compare(codigo, Qt::CaseInsensitive) == 0 &&
         g->TextMatrix(0, g->Col()).trimmed().compare(compulsa::kColumnasPrecio[columna], Qt::CaseInsensitive) == 0;
}

bool DlgTelefono::Fijar(const QString& codigo, int columna, const QString& texto) {
  // The grid finds the row whose IdArticulo equals `codigo` and writes `texto` into the chosen
  // price column.
  return grilla_->FijarValor("IdArticulo", codigo, compulsa::kColumnasPrecio[columna], texto);
}
