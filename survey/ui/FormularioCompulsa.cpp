// The sheet window's controls and their places: what a form designer would hold.
#include "FormularioCompulsa.h"
#include "CompulsaLogic.h"
#include "FiltrosPlegables.h"
#include <QGridLayout>
#include <QScreen>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// One text field's binding: the data field and tag become properties of its line edit, and the
// caption becomes its label.
struct CampoDef {
  const char* campo;
  const char* caption;
  const char* tag;
};
// The header's fields; the filters follow them in txtFields, from the filter table.
const CampoDef kCabecera[] = {{"idCompulsa", "N° de Compulsa:", "V_MA_Compulsa"}, {"FECHACARGA", "Fecha de Carga:", "V_MA_Precios"}};
}  // namespace

// Only shrinks, never grows: the window plus its frame is fitted to the screen's free area. For
// example, 1100x760 on a 1366x728 free area with a 16x40 frame becomes 1100x688.
void AjustarAPantalla(QWidget& w) {
  if (const QScreen* sc = w.screen()) {
    const QRect libre = sc->availableGeometry();
    QSize marco = w.frameGeometry().size() - w.geometry().size();
    if (marco.height() <= 0) marco = QSize(16, 40);  // not yet framed by the window manager: a title bar's worth
    w.resize(std::min(w.width(), libre.width() - marco.width()), std::min(w.height(), libre.height() - marco.height()));
  }
}

void ConstruirFormulario(frmCompulsa& w) {
  auto* main = new QVBoxLayout(&w);
  main->setContentsMargins(6, 4, 6, 6);
  main->setSpacing(6);
  w.Tolvan1 = new ui::Tolvan(&w);
  main->addWidget(w.Tolvan1);

  // The header fields come first, then kFiltros in table order. The filter lookup below,
  // kPrimerFiltro + i, relies on this order of txtFields.
  std::vector<CampoDef> campos(std::begin(kCabecera), std::end(kCabecera));
  for (const compulsa::Filtro& f : compulsa::kFiltros) campos.push_back({f.campo, f.caption, f.tag});
  for (int i = 0; i < int(campos.size()); ++i) {
    auto* e = new QLineEdit(&w);
    e->setObjectName(QString("txtFields_%1").arg(i));
    e->setProperty("DataField", campos[size_t(i)].campo);
    e->setProperty("Tag", campos[size_t(i)].tag);
    if (i == w.kCampoNumero) e->setProperty("FilterKey", "digits");  // the sheet number is typed as digits only
    e->setContextMenuPolicy(Qt::NoContextMenu);  // the right button opens the field's lookup
    w.txtFields << e;
  }
  // Header.
  auto* cab = new QGroupBox(&w);
  cab->setObjectName("fraCabecera");
  auto* hg = new QGridLayout(cab);
  auto label = [&w](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, &w);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  // These constants index both txtFields and kCabecera. Each field takes grid columns 2i for its
  // label and 2i+1 for itself.
  for (int i : {w.kCampoNumero, w.kCampoFecha}) {
    // The width fits a date-shaped sample text in the field's own font, plus 24 px for the frame
    // and the margins.
    w.txtFields[i]->setFixedWidth(w.txtFields[i]->fontMetrics().horizontalAdvance("00/00/00000") + 24);
    hg->addWidget(label(kCabecera[i].caption, w.txtFields[i]), 0, 2 * i);
    hg->addWidget(w.txtFields[i], 0, 2 * i + 1);
  }
  w.txtFields[w.kCampoNumero]->setAlignment(Qt::AlignRight);
  w.dpdLista = new QComboBox(&w);
  w.dpdLista->setObjectName("dpdLista");
  w.dpdLista->setMinimumWidth(260);
  w.dpdLista->setMaxVisibleItems(20);
  w.Label4 = label("Lista:", w.dpdLista);
  w.Label4->setObjectName("Label4");
  hg->addWidget(w.Label4, 0, 4);
  hg->addWidget(w.dpdLista, 0, 5);
  w.ChkFinalizar = new QCheckBox("Finalizar la Compulsa", &w);
  w.ChkFinalizar->setObjectName("ChkFinalizar");
  hg->addWidget(w.ChkFinalizar, 0, 6);
  w.lblFinalizada = new QLabel("Finalizada", &w);
  w.lblFinalizada->setObjectName("lblFinalizada");
  QFont bold = w.lblFinalizada->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  w.lblFinalizada->setFont(bold);
  w.lblFinalizada->setStyleSheet("color: rgb(255, 0, 0);");
  w.lblFinalizada->hide();
  hg->addWidget(w.lblFinalizada, 0, 7);
  // Column 8 takes all the spare width, so the header controls stay packed to the left.
  hg->setColumnStretch(8, 1);
  main->addWidget(cab);

  // Filters.
  w.Frame1 = new QGroupBox("Filtros ", &w);
  w.Frame1->setObjectName("Frame1");
  auto* fg = new QGridLayout(w.Frame1);
  fg->setHorizontalSpacing(8);
  // Pairs "Desde / Hasta" side by side; a field alone spans its row, beside the load button.
  int ultimaFila = 0;
  // The stable sort orders the fields by row, then by the numeric value of Lado. Fields with an
  // equal key keep their kFiltros order, so the tab order follows the frame top to bottom rather
  // than the table.
  std::vector<std::pair<std::pair<int, int>, QWidget*>> orden;  // (row, side) → field, for the keyboard order
  for (int i = 0; i < int(std::size(compulsa::kFiltros)); ++i) {
    const compulsa::Filtro& f = compulsa::kFiltros[i];
    QLineEdit* e = w.txtFields[w.kPrimerFiltro + i];
    // A Hasta field takes columns 2–3. Desde and Fila fields put their label in column 0, and a
    // Fila field's edit spans columns 1–3.
    const int col = f.lado == compulsa::Lado::Hasta ? 2 : 0;
    fg->addWidget(label(f.caption, e), f.fila, col);
    if (f.lado == compulsa::Lado::Fila) fg->addWidget(e, f.fila, 1, 1, 3);
    else fg->addWidget(e, f.fila, col + 1);
    ultimaFila = std::max(ultimaFila, f.fila);
    orden.push_back({{f.fila, int(f.lado)}, e});
  }
  std::stable_sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  w.cmdFiltrar = new QPushButton("Cargar &Lista", w.Frame1);
  w.cmdFiltrar->setObjectName("cmdFiltrar");
  w.cmdFiltrar->setIcon(w.style()->standardIcon(QStyle::SP_ArrowDown));
  // The load button sits on the last filter row used, in column 4, beside a field that spans its
  // row.
  fg->addWidget(w.cmdFiltrar, ultimaFila, 4);
  fg->setColumnStretch(1, 1);
  fg->setColumnStretch(3, 1);

  // Insert options beside the filters.
  w.FrmPie = new QGroupBox(&w);
  w.FrmPie->setObjectName("FrmPie");
  auto* pg = new QGridLayout(w.FrmPie);
  w.Label3 = new QLabel("Insertar", w.FrmPie);
  w.Label3->setObjectName("Label3");
  w.Label3->setFont(bold);
  pg->addWidget(w.Label3, 0, 0, 1, 2);
  int k = 0;
  for (const compulsa::OpcionInsertar& o : compulsa::kOpcionesInsertar) {
    auto* b = new QPushButton(o.caption, w.FrmPie);
    b->setObjectName(QString("CmdOpcion_%1").arg(o.indice));
    b->setProperty("Tag", o.tag);
    w.CmdOpcion.insert(o.indice, b);
    // Two buttons per row under the title, which takes row 0: k=0 and k=1 go on row 1, k=2 and k=3
    // on row 2, and so on.
    pg->addWidget(b, 1 + k / 2, k % 2);
    ++k;
  }
  auto* marco = new QWidget(&w);
  auto* filtros = new QHBoxLayout(marco);
  filtros->setContentsMargins(0, 0, 0, 0);
  filtros->addWidget(w.Frame1, 1);
  filtros->addWidget(w.FrmPie);
  // The filters and the insert options fold together as one frame. The key names the stored folded
  // state shared across sessions.
  w.Plegado = new FiltrosPlegables(marco, "frmCompulsa/FiltrosPlegados", &w);
  main->addWidget(w.Plegado);

  // Lines.
  w.LblDetalle = new QLabel("Articulos que componen la Compulsa", &w);
  w.LblDetalle->setObjectName("LblDetalle");
  w.LblDetalle->setFont(bold);
  main->addWidget(w.LblDetalle);
  w.VxDbGrid1 = new VxDbGrid(&w);
  w.VxDbGrid1->setObjectName("VxDbGrid1");
  w.VxDbGrid1->setMinimumHeight(180);  // a laptop's 768 lines hold the whole window
  // Stretch 1 makes the grid the only part that takes the window's extra height.
  main->addWidget(w.VxDbGrid1, 1);
  auto* pie = new QHBoxLayout;
  w.chkRetorno = new QCheckBox("Proxima Fila", &w);
  w.chkRetorno->setObjectName("chkRetorno");
  w.cmdCompletar = new QPushButton("Co&mpletar", &w);
  w.cmdCompletar->setObjectName("cmdCompletar");
  w.lblEstado = new QLabel(&w);
  w.lblEstado->setObjectName("lblEstado");
  pie->addWidget(w.chkRetorno);
  pie->addWidget(w.cmdCompletar);
  pie->addStretch(1);
  pie->addWidget(w.lblEstado);
  // Help while typing prices, under the grid; the count of priced lines beside the page label.
  w.lblAyuda = new QLabel(&w);
  w.lblAyuda->setObjectName("lblAyuda");
  w.lblAyuda->setTextFormat(Qt::PlainText);
  // The count label is parented to the grid's command bar. It is placed right after the page label
  // only when that bar's layout is a QHBoxLayout; otherwise it is left unplaced.
  w.lblConPrecio = new QLabel(w.VxDbGrid1->FrmComandos);
  w.lblConPrecio->setObjectName("lblConPrecio");
  if (auto* l = qobject_cast<QHBoxLayout*>(w.VxDbGrid1->FrmComandos->layout()))
    l->insertWidget(l->indexOf(w.VxDbGrid1->lblPaginas) + 1, w.lblConPrecio);
  main->addWidget(w.lblAyuda);
  main->addLayout(pie);


  // Keyboard order: header, filters as they stand in the frame, load, options, grid.
  std::vector<QWidget*> order = {w.txtFields[w.kCampoNumero], w.txtFields[w.kCampoFecha], w.dpdLista, w.ChkFinalizar};
  // The filters join the chain in their sorted (row, side) order, not in kFiltros order.
  for (const auto& o : orden) order.push_back(o.second);
  order.push_back(w.cmdFiltrar);
  // setTabOrder links each consecutive pair, so Tab runs from the sheet number through the list,
  // the finish check, the filters and on to the load button.
  for (size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
  w.resize(1100, 760);
}
