/*
 * Tries a price rule against the finished sheets of one list or group over a period, and shows row
 * by row what the rule would have produced. ensayar checks the dates and the rule, reads the past
 * lines with LeerPasado, runs Ensayar into e_ and resets the table's model, which reads e_ by
 * reference. exportar writes the same rows, marks and totals to a spreadsheet, and is enabled only
 * once a trial has rows.
 */
#include "DlgEnsayar.h"
#include "MessageService.h"
#include "PlanillaHoja.h"
#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The rows as they are: a year of a large list opens at once.
class Modelo : public QAbstractTableModel {
public:
  // Reads the dialog's e_ by reference, so a new trial assigned to e_ needs only Cambio to show.
  Modelo(const compulsa::Ensayo& e, QObject* parent) : QAbstractTableModel(parent), e_(e), titulos_(compulsa::EncabezadosEnsayo()) {}
  // A full reset, since a trial replaces every row at once.
  void Cambio() {
    beginResetModel();
    endResetModel();
  }
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(e_.filas.size()); }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(titulos_.size()); }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titulos_.value(s);
    return QAbstractTableModel::headerData(s, o, role);
  }
  QVariant data(const QModelIndex& i, int role) const override {
    const compulsa::Ensayo::Fila& f = e_.filas[size_t(i.row())];
    // Cell texts are built from the row on demand, so no second copy of a large trial is kept.
    if (role == Qt::DisplayRole) return compulsa::TextosEnsayo(f).value(i.column());
    // Columns 5 to 9 are right-aligned; the export lists the same five columns apart.
    if (role == Qt::TextAlignmentRole && i.column() >= 5 && i.column() <= 9) return int(Qt::AlignRight | Qt::AlignVCenter);
    // Rows with topeado set are tinted here and marked in the export.
    if (role == Qt::BackgroundRole && f.topeado) return QColor(255, 244, 170);
    return {};
  }

private:
  const compulsa::Ensayo& e_;
  QStringList titulos_;
};
}  // namespace

DlgEnsayar::DlgEnsayar(const compulsa::ReglasGuardadas& g, const QString& regla, const QString& clave, int clase, QWidget* parent)
    : QDialog(parent), clase_(clase) {
  setObjectName("DlgEnsayar");
  setWindowTitle("Ensayar una regla de precios");
  auto* l = new QVBoxLayout(this);
  auto* f = new QGridLayout;
  cboObjetivo = new QComboBox(this);
  cboObjetivo->setObjectName("cboObjetivo");
  // Lists first, then groups; each item carries its Objetivo for ensayar.
  for (const auto& [codigo, nombre] : g.listas)
    cboObjetivo->addItem(nombre + " (" + codigo + ")", QVariant::fromValue(compulsa::Objetivo{compulsa::Entrada::Lista, codigo, nombre, ""}));
  for (const QString& grupo : g.grupos)
    cboObjetivo->addItem("Grupo " + grupo, QVariant::fromValue(compulsa::Objetivo{compulsa::Entrada::Grupo, "", "", grupo}));
  // The list or group whose rule is selected in "Reglas".
  for (int i = 0; i < cboObjetivo->count(); ++i) {
    const compulsa::Objetivo o = cboObjetivo->itemData(i).value<compulsa::Objetivo>();
    // The item whose key (kClaveRegla, '_', then the list code or the group in upper case) equals
    // clave is preselected; with no match the first item stays.
    if (compulsa::kClaveRegla + "_" + (o.tipo == compulsa::Entrada::Lista ? o.codigoLista : o.grupo).toUpper() == clave)
      cboObjetivo->setCurrentIndex(i);
  }
  // The period defaults to the last year, up to today.
  txtDesde = new QDateEdit(QDate::currentDate().addYears(-1), this);
  txtDesde->setObjectName("txtDesde");
  txtHasta = new QDateEdit(QDate::currentDate(), this);
  txtHasta->setObjectName("txtHasta");
  for (QDateEdit* d : {txtDesde, txtHasta}) {
    d->setDisplayFormat("dd/MM/yyyy");
    d->setCalendarPopup(true);
  }
  txtRegla = new QLineEdit(regla, this);
  txtRegla->setObjectName("txtRegla");
  f->addWidget(new QLabel("Lista o grupo:", this), 0, 0);
  f->addWidget(cboObjetivo, 0, 1, 1, 3);
  f->addWidget(new QLabel("Compulsas finalizadas desde:", this), 1, 0);
  f->addWidget(txtDesde, 1, 1);
  f->addWidget(new QLabel("hasta:", this), 1, 2);
  f->addWidget(txtHasta, 1, 3);
  f->addWidget(new QLabel("Regla a ensayar:", this), 2, 0);
  f->addWidget(txtRegla, 2, 1, 1, 3);
  f->setColumnStretch(1, 1);
  f->setColumnStretch(3, 1);
  l->addLayout(f);
  tabla = new QTableView(this);
  tabla->setObjectName("tblEnsayo");
  tabla->setModel(new Modelo(e_, tabla));
  tabla->horizontalHeader()->setStretchLastSection(true);
  tabla->verticalHeader()->setDefaultSectionSize(tabla->fontMetrics().height() + 6);
  l->addWidget(tabla, 1);
  lblTotales = new QLabel(this);
  lblTotales->setObjectName("lblTotales");
  l->addWidget(lblTotales);
  auto* botones = new QDialogButtonBox(this);
  cmdEnsayar = botones->addButton("&Ensayar", QDialogButtonBox::ActionRole);
  cmdEnsayar->setObjectName("cmdEnsayar");
  cmdExportar = botones->addButton("E&xportar...", QDialogButtonBox::ActionRole);
  cmdExportar->setObjectName("cmdExportar");
  // Nothing to export until a trial has rows.
  cmdExportar->setEnabled(false);
  auto* cerrar = botones->addButton("&Cerrar", QDialogButtonBox::RejectRole);
  cerrar->setObjectName("cmdCerrar");
  l->addWidget(botones);
  connect(cmdEnsayar, &QPushButton::clicked, this, [this] { ensayar(); });
  connect(cmdExportar, &QPushButton::clicked, this, [this] { exportar(); });
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
  resize(1000, 560);
}

void DlgEnsayar::ensayar() {
  const compulsa::Objetivo o = cboObjetivo->currentData().value<compulsa::Objetivo>();
  // No sheet is finished after today: a period that starts later is a typing slip, said as such.
  if (txtDesde->date() > QDate::currentDate()) {
    ui::MsgBox("La fecha desde (" + txtDesde->date().toString("dd/MM/yyyy") + ") es posterior a hoy (" +
                   QDate::currentDate().toString("dd/MM/yyyy") + "): no hay compulsas finalizadas después de hoy.",
               ui::vbExclamation, "Ensayar");
    return;
  }
  // Both date checks and the parse of the rule run before any past sheet is read, so a slip is
  // reported at once.
  if (txtDesde->date() > txtHasta->date()) {
    ui::MsgBox("La fecha desde es posterior a la fecha hasta.", ui::vbExclamation, "Ensayar");
    return;
  }
  if (const compulsa::LecturaRegla r = compulsa::LeerRegla(txtRegla->text()); !r.error.isEmpty()) {
    ui::MsgBox("La regla no se puede leer: " + r.error, ui::vbExclamation, "Ensayar");
    return;
  }
  std::vector<compulsa::LineaPasada> pasado;
  // The cursor is restored on the error path and after Ensayar alike.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    pasado = compulsa::LeerPasado(o, txtDesde->date(), txtHasta->date(), clase_);
  } catch (const basic::BasicError& e) {
    QApplication::restoreOverrideCursor();
    ui::MsgBox("No se pudieron leer las compulsas finalizadas.\r\n" + e.Description, ui::vbCritical, "Aviso al operador");
    return;
  }
  // e_ is replaced only after a successful read, so a failed read leaves the previous trial on
  // screen.
  e_ = compulsa::Ensayar(pasado, txtRegla->text());
  QApplication::restoreOverrideCursor();
  static_cast<Modelo*>(tabla->model())->Cambio();
  tabla->resizeColumnsToContents();
  // An empty trial names the list or group instead of showing totals.
  lblTotales->setText(e_.filas.empty() ? "Ninguna compulsa finalizada del período escribió borradores de " + cboObjetivo->currentText() + "."
                                       : compulsa::TotalesEnsayo(e_));
  cmdExportar->setEnabled(!e_.filas.empty());
}

void DlgEnsayar::exportar() {
  const QString sugerido = planilla::RutaSugerida("Ensayo_regla.xlsx");
  const QString ruta =
      ElegirArchivo ? ElegirArchivo(sugerido) : QFileDialog::getSaveFileName(this, "Exportar el ensayo", sugerido, planilla::kFiltroPlanillas);
  if (ruta.isEmpty()) return;
  std::vector<QStringList> filas;
  std::vector<bool> marcadas;
  filas.reserve(e_.filas.size());
  for (const auto& f : e_.filas) {
    filas.push_back(compulsa::TextosEnsayo(f));
    marcadas.push_back(f.topeado);
  }
  const QString titulo = "Ensayo de la regla \"" + txtRegla->text().trimmed() + "\" en " + cboObjetivo->currentText() +
                         ", compulsas finalizadas del " + txtDesde->date().toString("dd/MM/yyyy") + " al " +
                         txtHasta->date().toString("dd/MM/yyyy");
  const QString error = planilla::EscribirTabla(ruta, {titulo, lblTotales->text()}, compulsa::EncabezadosEnsayo(), filas,
                                                {{5, 2}, {6, 2}, {7, 1}, {8, 2}, {9, 1}}, marcadas);
  // Success shows nothing; only an error text is reported.
  if (!error.isEmpty()) ui::MsgBox(error, ui::vbCritical, "Aviso al operador");
}
