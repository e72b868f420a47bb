/*
 * Shows, before a sheet is finished, the draft price each line would get, with the rule's columns
 * beside the preview's own. Rows beyond the warning limit, capped, or left without a draft are
 * coloured and can be shown alone. `Modelo` reads the `VistaPrevia` passed to the constructor
 * directly, and `Marcadas` filters on the same object, so it must outlive the dialog. `Preguntar`
 * computes the preview, skips the dialog when there is nothing to show, and returns whether
 * finishing should go on; `exportar` writes every row to a spreadsheet.
 */
#include "DlgVistaPrevia.h"
#include "MessageService.h"
#include "PlanillaHoja.h"
#include <QAbstractTableModel>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QSortFilterProxyModel>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

namespace {
// The rows as they are: no copy per cell, so that a group sheet of 20,000 lines opens at once.
class Modelo : public QAbstractTableModel {
public:
  explicit Modelo(const compulsa::VistaPrevia& v, QObject* parent)
      : QAbstractTableModel(parent), v_(v), titulos_(compulsa::EncabezadosVistaPrevia() + compulsa::EncabezadosRegla()) {}
  // A flat table: only the invisible root has rows.
  int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(v_.filas.size()); }
  int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : int(titulos_.size()); }
  QVariant headerData(int s, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titulos_.value(s);
    return QAbstractTableModel::headerData(s, o, role);
  }
  QVariant data(const QModelIndex& i, int role) const override {
    const compulsa::FilaVistaPrevia& f = v_.filas[size_t(i.row())];
    // Columns before `base` come from the preview's texts, and the rest from the rule's texts,
    // counted from 0.
    const int base = int(compulsa::EncabezadosVistaPrevia().size());
    if (role == Qt::DisplayRole)
      return i.column() < base ? compulsa::TextosVistaPrevia(f).value(i.column()) : compulsa::TextosRegla(f).value(i.column() - base);
    // Right-aligned: the preview's columns from 3 on, plus the two rule columns after the first
    // one (`base + 1` and `base + 2`).
    if (role == Qt::TextAlignmentRole && i.column() >= 3 && i.column() != base && i.column() < base + 3)
      return int(Qt::AlignRight | Qt::AlignVCenter);
    // Order decides the colour: beyond the limit wins over capped, and capped wins over no draft.
    if (role == Qt::BackgroundRole && f.fueraDeLimite) return QColor(255, 204, 128);
    if (role == Qt::BackgroundRole && f.calculo.topeado) return QColor(255, 244, 170);
    if (role == Qt::BackgroundRole && f.calculo.sinBorrador) return QColor(220, 220, 220);
    // The last column's tooltip is the row's rule text.
    if (role == Qt::ToolTipRole && i.column() == columnCount({}) - 1) return f.regla;
    return {};
  }

private:
  // A reference, not a copy: the rows live in the caller's `VistaPrevia`.
  const compulsa::VistaPrevia& v_;
  QStringList titulos_;
};

// "Sólo las marcadas": the rows beyond the warning's limit or moved by the rule's cap.
class Marcadas : public QSortFilterProxyModel {
public:
  Marcadas(const compulsa::VistaPrevia& v, QObject* parent) : QSortFilterProxyModel(parent), v_(v) {}
  void Solo(bool on) {
    solo_ = on;
    // Re-runs `filterAcceptsRow` on every row for the new setting.
    invalidateRowsFilter();
  }

protected:
  bool filterAcceptsRow(int r, const QModelIndex&) const override {
    const compulsa::FilaVistaPrevia& f = v_.filas[size_t(r)];
    // `r` is a source row, which is the same index as in `v_.filas`, since the source model maps
    // rows one to one.
    return !solo_ || f.fueraDeLimite || f.calculo.topeado || f.calculo.sinBorrador;
  }

private:
  const compulsa::VistaPrevia& v_;
  bool solo_ = false;
};
}  // namespace

DlgVistaPrevia::DlgVistaPrevia(const compulsa::VistaPrevia& v, const QString& hoja, QWidget* parent)
    : QDialog(parent), v_(v), hoja_(hoja) {
  setObjectName("DlgVistaPrevia");
  setWindowTitle("Vista previa de la finalización");
  auto* l = new QVBoxLayout(this);
  auto* aviso = new QLabel("Al finalizar la Compulsa " + hoja + " se escribirán estos precios de borrador. La compulsa finalizada no podrá "
                           "modificarse.", this);
  aviso->setWordWrap(true);
  l->addWidget(aviso);
  tabla = new QTableView(this);
  tabla->setObjectName("tblVistaPrevia");
  auto* marcadas = new Marcadas(v, tabla);
  marcadas->setSourceModel(new Modelo(v, tabla));
  tabla->setModel(marcadas);
  tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Rows only 6 pixels taller than the font, so more of a long sheet fits on screen.
  tabla->verticalHeader()->setDefaultSectionSize(tabla->fontMetrics().height() + 6);
  tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  tabla->horizontalHeader()->setStretchLastSection(true);
  // Every column in sight on a laptop's screen: the description gives up what the others need.
  const QFontMetrics fm = tabla->fontMetrics();
  tabla->setColumnWidth(0, fm.horizontalAdvance("Lista") + 16);
  tabla->setColumnWidth(1, fm.horizontalAdvance("000000000000") + 8);
  for (int c : {3, 4, 5}) tabla->setColumnWidth(c, fm.horizontalAdvance("Precio de venta") + 16);
  // The description gets room for 26 characters.
  tabla->setColumnWidth(2, fm.horizontalAdvance(QString(26, 'X')));
  // The rule's columns as wide as what they show (the rule's words last, stretched).
  for (int c = int(compulsa::EncabezadosVistaPrevia().size()); c < tabla->model()->columnCount(); ++c) tabla->resizeColumnToContents(c);
  // When some row has no draft, column 3 is widened so `kSinBorrador` fits.
  if (v.sinBorrador) tabla->setColumnWidth(3, std::max(tabla->columnWidth(3), fm.horizontalAdvance(compulsa::kSinBorrador) + 16));
  l->addWidget(tabla, 1);
  lblTotales = new QLabel(this);
  lblTotales->setObjectName("lblTotales");
  lblTotales->setText("Líneas: " + QString::number(v.lineas) + "    Precios de borrador que se escribirán: " + QString::number(v.borradores) +
                      "    Fuera del límite: " + QString::number(v.fueraDeLimite) + "    Con tope: " + QString::number(v.topeados) +
                      (v.sinBorrador ? "    Sin borrador (la regla da 0 o menos): " + QString::number(v.sinBorrador) : QString()));
  chkMarcadas = new QCheckBox(v.sinBorrador ? "Sólo las &marcadas (fuera del límite, con tope o sin borrador)"
                                             : "Sólo las &marcadas (fuera del límite o con tope)", this);
  chkMarcadas->setObjectName("chkMarcadas");
  connect(chkMarcadas, &QCheckBox::toggled, this, [marcadas](bool on) { marcadas->Solo(on); });
  auto* pie = new QHBoxLayout;
  pie->addWidget(lblTotales, 1);
  pie->addWidget(chkMarcadas);
  l->addLayout(pie);
  auto* botones = new QDialogButtonBox(this);
  cmdFinalizar = botones->addButton("&Finalizar", QDialogButtonBox::AcceptRole);
  cmdFinalizar->setObjectName("cmdFinalizar");
  cmdExportar = botones->addButton("&Exportar...", QDialogButtonBox::ActionRole);
  cmdExportar->setObjectName("cmdExportar");
  cmdVolver = botones->addButton("&Volver", QDialogButtonBox::RejectRole);
  cmdVolver->setObjectName("cmdVolver");
  cmdVolver->setDefault(true);  // Enter goes back: finishing is never the quick answer
  connect(cmdFinalizar, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdVolver, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdExportar, &QPushButton::clicked, this, [this] { exportar(); });
  l->addWidget(botones);
  // Fits the screen: on an available area of 1366 × 728 the dialog opens at 1300 × 620, and on
  // 1024 × 600 at 984 × 540.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    resize(std::min(1300, a.width() - 40), std::min(620, a.height() - 60));
  }
}

void DlgVistaPrevia::exportar() {
  const QString sugerido = planilla::RutaSugerida("Finalizacion_" + hoja_ + ".xlsx");
  const QString ruta =
      ElegirArchivo ? ElegirArchivo(sugerido) : QFileDialog::getSaveFileName(this, "Exportar la vista previa", sugerido, planilla::kFiltroPlanillas);
  if (ruta.isEmpty()) return;
  // The file holds what the dialog shows: the rows beyond the limit filled, and named in a column
  // of their own that a spreadsheet can filter on; the change with its one decimal.
  std::vector<QStringList> filas;
  std::vector<bool> marcadas;
  filas.reserve(v_.filas.size());
  marcadas.reserve(v_.filas.size());
  for (const auto& f : v_.filas) {
    filas.push_back(compulsa::TextosVistaPrevia(f) << (f.fueraDeLimite ? "Sí" : "") << compulsa::TextosRegla(f));
    marcadas.push_back(f.fueraDeLimite);
  }
  const QString error = planilla::EscribirTabla(ruta, {"Vista previa de la finalización de la Compulsa " + hoja_, lblTotales->text()},
                                                compulsa::EncabezadosVistaPrevia() << "Fuera del límite" << compulsa::EncabezadosRegla(), filas,
                                                {{3, 2}, {4, 2}, {5, 2}, {6, 1}, {9, 2}, {10, 2}}, marcadas);
  if (!error.isEmpty()) ui::MsgBox(error, ui::vbCritical, "Aviso al operador");
}

bool DlgVistaPrevia::Preguntar(const std::vector<compulsa::Linea>& lineas, const compulsa::Objetivo& o, int clase, double desvioMaximo,
                               const QString& hoja, QWidget* parent, const Eleccion& elegir, compulsa::Finalizacion* usada,
                               std::pair<int, int>* conteo) {
  // {-1, 0} says no preview was shown; the counts of drafts and rows without a draft are set only
  // when the dialog is about to open.
  if (conteo) *conteo = {-1, 0};
  if (o.tipo == compulsa::Entrada::Separador || lineas.empty()) return true;  // no list, no drafts: nothing to preview
  // `usada` is handed on to `CalcularVistaPrevia` unchanged.
  const compulsa::VistaPrevia v = compulsa::CalcularVistaPrevia(lineas, o, clase, desvioMaximo, usada);
  if (!v.error.isEmpty()) {
    ui::MsgBox("No se pudo preparar la vista previa de la finalización; no se guardó ningún cambio.\r\n" + v.error, ui::vbCritical,
               "Aviso al operador");
    return false;
  }
  if (v.lineas == 0) return true;  // the save says there is nothing to save
  if (conteo) *conteo = {v.borradores, v.sinBorrador};
  DlgVistaPrevia d(v, hoja, parent);
  if (elegir) d.ElegirArchivo = elegir;
  // True only for Finalizar; Volver, Escape and the window's close all give false.
  return d.exec() == QDialog::Accepted;
}
