#include "DlgReglas.h"
#include "DlgEnsayar.h"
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
const std::array<QString, compulsa::kNumPrecios> kPreciosEjemplo{"100", "104,50", "110"};
constexpr double kVentaEjemplo = 105;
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
  connect(cmdGuardar, &QPushButton::clicked, this, [this] { guardar(); });
  connect(cmdEnsayar, &QPushButton::clicked, this, [this] {
    DlgEnsayar d(g_, txtRegla->text(), claves_.value(tabla->currentRow()), clase_, this);
    d.ElegirArchivo = ElegirArchivo;
    d.exec();
  });
  connect(tabla, &QTableWidget::itemSelectionChanged, this, [this] { elegida(); });
  connect(txtRegla, &QLineEdit::textChanged, this, [this] { mostrar(); });
  if (sesion().SoloLectura) {
    cmdGuardar->setEnabled(false);
    cmdGuardar->setToolTip("La base de datos es de solo lectura.");
  }
  resize(900, 520);
  leer();
}

void DlgReglas::leer() {
  try {
    g_ = compulsa::LeerReglasGuardadas();
  } catch (const basic::BasicError& e) {
    ui::MsgBox("No se pudieron leer las reglas de precios.\r\n" + e.Description, ui::vbCritical, "Aviso al operador");
  }
  struct Fila {
    QString nombre, clave, sinRegla;
  };
  std::vector<Fila> filas{{"Todas las listas", compulsa::kClaveRegla, "el menor precio"}};
  for (const QString& grupo : g_.grupos) filas.push_back({"Grupo " + grupo, compulsa::kClaveRegla + "_" + grupo.toUpper(), "la de todas"});
  for (const auto& [codigo, nombre] : g_.listas)
    filas.push_back({nombre + " (" + codigo + ")", compulsa::kClaveRegla + "_" + codigo.toUpper(),
                     g_.grupoDe.value(codigo).isEmpty() ? QString("la de todas") : "la del grupo " + g_.grupoDe.value(codigo)});
  const int antes = tabla->currentRow();
  tabla->setRowCount(int(filas.size()));
  claves_.clear();
  for (int r = 0; r < int(filas.size()); ++r) {
    const Fila& f = filas[size_t(r)];
    claves_ << f.clave;
    const QString texto = g_.porClave.value(f.clave);
    const compulsa::LecturaRegla l = compulsa::LeerRegla(texto);
    const QString palabras = texto.isEmpty() ? "Sin regla propia: " + f.sinRegla
                             : l.error.isEmpty() ? l.regla.Describir()
                                                 : "No se puede leer: " + l.error;
    tabla->setItem(r, 0, new QTableWidgetItem(f.nombre));
    tabla->setItem(r, 1, new QTableWidgetItem(texto));
    tabla->setItem(r, 2, new QTableWidgetItem(palabras));
  }
  tabla->resizeColumnToContents(0);
  tabla->setColumnWidth(1, 260);
  tabla->selectRow(antes >= 0 && antes < tabla->rowCount() ? antes : 0);
}

void DlgReglas::elegida() {
  const int r = tabla->currentRow();
  txtRegla->setText(r >= 0 ? g_.porClave.value(claves_.value(r)) : QString());
  mostrar();
}

void DlgReglas::mostrar() {
  const compulsa::LecturaRegla l = compulsa::LeerRegla(txtRegla->text());
  if (!l.error.isEmpty()) {
    lblDescripcion->setText("No se puede leer: " + l.error);
    lblEjemplo->clear();
    return;
  }
  lblDescripcion->setText(txtRegla->text().trimmed().isEmpty() ? "Sin regla propia." : l.regla.Describir() + ".");
  const compulsa::Calculo c = compulsa::Aplicar(l.regla, kPreciosEjemplo, kVentaEjemplo);
  lblEjemplo->setText("Ejemplo: precios relevados " + QStringList(kPreciosEjemplo.begin(), kPreciosEjemplo.end()).join(" / ") +
                      ", precio de venta " + importe(kVentaEjemplo) + " → referencia " + importe(c.referencia) + ", ajustado y terminado " +
                      importe(c.terminado) + (c.topeado ? ", con tope " : ", ") +
                      (c.sinBorrador ? compulsa::kSinBorrador : "borrador " + importe(c.resultado)) + ".");
}

void DlgReglas::guardar() {
  const int r = tabla->currentRow();
  if (r < 0) return;
  const QString texto = txtRegla->text().trimmed();
  if (const compulsa::LecturaRegla l = compulsa::LeerRegla(texto); !l.error.isEmpty()) {
    ui::MsgBox("La regla no se guardó: " + l.error, ui::vbExclamation, "Reglas de precios");
    txtRegla->setFocus();
    return;
  }
  if (const std::optional<QString> e = compulsa::GuardarRegla(claves_.value(r), texto)) {
    ui::MsgBox("No se pudo guardar la regla; no se guardó ningún cambio.\r\n" + *e, ui::vbCritical, "Aviso al operador");
    return;
  }
  leer();
}
