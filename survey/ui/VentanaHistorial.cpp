/*
 * Shows one article's price history in a tool window: a chart, a wrapped legend, a table of drafts
 * and a label recording who finished or undid the sheet. Abrir reads through the Lector at once.
 * Seguir only records the code and restarts a single-shot timer, and the timer's timeout does the
 * read. Mostrar rebuilds every widget from one Historial. It builds a fresh chart each time and
 * deletes the old one only after the view holds the new one. Mostrar sets mostrado_ and Seguir
 * sets pendiente_, so a wait that ends on the article already shown reads nothing.
 */
#include "VentanaHistorial.h"
#include "Format.h"
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include "Regla.h"
#include <QLocale>
#include <cmath>
#include <QLineSeries>
#include <QHeaderView>
#include <QScatterSeries>
#include <QTableWidget>
#include <QValueAxis>
#include <QVBoxLayout>

VentanaHistorial::VentanaHistorial(Lector leer, QWidget* parent) : QDialog(parent, Qt::Tool), leer_(std::move(leer)) {
  setObjectName("VentanaHistorial");
  setWindowTitle("Historial de precios");
  auto* l = new QVBoxLayout(this);
  lblTitulo = new QLabel(this);
  lblTitulo->setObjectName("lblTitulo");
  lblTitulo->setWordWrap(true);  // a group names each list's rule
  l->addWidget(lblTitulo);
  grafico = new QChartView(new QChart, this);
  grafico->setObjectName("grafico");
  grafico->setRenderHint(QPainter::Antialiasing);
  l->addWidget(grafico, 1);
  lblLeyenda = new QLabel(this);
  lblLeyenda->setObjectName("lblLeyenda");
  lblLeyenda->setWordWrap(true);
  lblLeyenda->setTextFormat(Qt::RichText);
  l->addWidget(lblLeyenda);
  tblBorradores = new QTableWidget(0, int(compulsa::kColumnasEscrituras.size()), this);
  tblBorradores->setObjectName("tblBorradores");
  tblBorradores->setHorizontalHeaderLabels(compulsa::kColumnasEscrituras);
  tblBorradores->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblBorradores->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblBorradores->verticalHeader()->hide();
  tblBorradores->horizontalHeader()->setStretchLastSection(true);
  tblBorradores->setMaximumHeight(150);
  l->addWidget(tblBorradores);
  lblRegistroHoja = new QLabel(this);
  lblRegistroHoja->setObjectName("lblRegistroHoja");
  lblRegistroHoja->setWordWrap(true);
  l->addWidget(lblRegistroHoja);
  resize(720, 560);
  espera_.setSingleShot(true);
  espera_.setInterval(kEspera);
  connect(&espera_, &QTimer::timeout, this, [this] {
    // The timeout skips the read when the cursor came back to the shown article within the wait,
    // or when the window is hidden; a hidden window reads nothing until Abrir shows it again.
    if (pendiente_ == mostrado_ || !isVisible()) return;
    Mostrar(leer_(pendiente_));
  });
}

void VentanaHistorial::Abrir(const QString& codigo) {
  show();
  // Abrir reads synchronously and bypasses the wait, so the first article appears as soon as the
  // window opens.
  Mostrar(leer_(codigo.trimmed()));
}

void VentanaHistorial::Seguir(const QString& codigo) {
  pendiente_ = codigo.trimmed();
  espera_.start();  // every move starts the wait again: typing row after row reads nothing
}

void VentanaHistorial::Mostrar(const compulsa::Historial& h) {
  // mostrado_ takes the code the Historial reports, including when its read failed, so the timer
  // treats that article as shown until the cursor moves to another.
  mostrado_ = h.codigo;
  const std::vector<QStringList> filas = compulsa::FilasEscrituras(h.escrituras);
  tblBorradores->setRowCount(int(filas.size()));
  for (int r = 0; r < int(filas.size()); ++r)
    for (int c = 0; c < filas[size_t(r)].size(); ++c) {
      auto* item = new QTableWidgetItem(filas[size_t(r)][c]);
      item->setToolTip(item->text());  // a long rule reads whole
      tblBorradores->setItem(r, c, item);
    }
  tblBorradores->resizeColumnsToContents();
  // With no drafts written for the article, the table is hidden instead of left empty.
  tblBorradores->setVisible(!filas.empty());
  lblRegistroHoja->setText(compulsa::TextoRegistroHoja(h.hoja, h.registroHoja));
  // An empty text hides the label, so a sheet no one finished or undid takes no room.
  lblRegistroHoja->setVisible(!lblRegistroHoja->text().isEmpty());
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  // The title's cases go in this order: a read error, then a row with no article, then the count
  // of finished sheets.
  if (!h.error.isEmpty()) {
    lblTitulo->setText(h.codigo + ": no se pudo leer el historial (" + h.error + ")");
  } else if (h.codigo.isEmpty()) {
    lblTitulo->setText("Sin artículo en la fila actual");
  } else {
    QString titulo = h.codigo + " — " + QString::number(h.puntos.size()) + (h.puntos.size() == 1 ? " compulsa finalizada" : " compulsas finalizadas");
    // Which rule wrote each list's drafts, for a reviewer: the newest finish that recorded one for
    // the list, else the last finish, by the default.
    auto regla = [&](const compulsa::ListaHistorial* l) {
      return compulsa::LeerRegla(l ? l->regla : QString()).regla.Describir().toLower();
    };
    // The fallback reads h.puntos.back(), so both callers sit under a !h.puntos.empty() test.
    auto hoja = [&](const compulsa::ListaHistorial* l) { return QString::number(l && l->hoja ? l->hoja : h.puntos.back().hoja); };
    // With one list, or none, the title names a single rule; with none, regla(nullptr) describes
    // the rule read from an empty string.
    if (!h.puntos.empty() && h.listas.size() <= 1) {
      const compulsa::ListaHistorial* l = h.listas.empty() ? nullptr : &h.listas.front();
      titulo += "; la última (" + hoja(l) + ") con la regla: " + regla(l);
    } else if (!h.puntos.empty()) {
      QStringList porLista;
      for (const compulsa::ListaHistorial& l : h.listas) porLista << "lista " + l.lista + " (" + hoja(&l) + "): " + regla(&l);
      titulo += "; la última de cada lista con la regla: " + porLista.join("; ");
    }
    lblTitulo->setText(titulo);
  }
  // Numbers as the operator writes them: 1.234,50.
  chart->setLocalizeNumbers(true);
  chart->setLocale(QLocale(QLocale::Spanish, QLocale::Argentina));
  chart->legend()->hide();
  const QColor cMenor(31, 119, 180), cRelevados(44, 160, 44);
  // Each list's sale and draft prices in colours of their own.
  static const QColor cVenta[] = {{192, 57, 43}, {211, 84, 0}, {120, 40, 31}, {230, 126, 34}};
  static const QColor cBorrador[] = {{142, 68, 173}, {41, 128, 185}, {22, 160, 133}, {52, 73, 94}};
  auto* menor = new QLineSeries;
  menor->setName("Menor precio");
  menor->setPointsVisible(true);
  menor->setMarkerSize(9);
  menor->setColor(cMenor);
  auto* relevados = new QScatterSeries;
  relevados->setName("Precios relevados");
  relevados->setMarkerSize(7);
  relevados->setColor(cRelevados);
  relevados->setBorderColor(cRelevados);
  // Both bounds stay at -1 when no price is positive, which tells the axis code to use the default
  // Eje. For example, surveyed prices 120 and 95 with a sale price of 130 give minimo 95 and
  // maximo 130.
  double minimo = -1, maximo = -1;
  auto incluir = [&](double v) {
    if (v < 0) return;
    minimo = minimo < 0 ? v : std::min(minimo, v);
    maximo = std::max(maximo, v);
  };
  QDateTime desde, hasta;
  for (const auto& p : h.puntos) {
    // Every point is placed at the start of its day, so points of the same day share one x
    // position.
    const QDateTime t(p.fecha.startOfDay());
    if (!desde.isValid() || t < desde) desde = t;
    if (!hasta.isValid() || t > hasta) hasta = t;
    if (p.menor > 0) menor->append(double(t.toMSecsSinceEpoch()), p.menor);
    for (double v : p.precios)
      if (v > 0) relevados->append(double(t.toMSecsSinceEpoch()), v);
    for (double v : p.precios) incluir(v > 0 ? v : -1);
  }
  for (const compulsa::ListaHistorial& l : h.listas) {
    incluir(l.venta);
    incluir(l.borrador);
  }
  const QDateTime hoy(QDate::currentDate().startOfDay());
  // With no points, the span is the last month. The end is pushed to today, so today's price lines
  // always reach the current date.
  if (!desde.isValid()) desde = hoy.addMonths(-1);
  if (!hasta.isValid() || hasta < hoy) hasta = hoy;
  // The points over the lines: the lowest price is drawn last, over the surveyed price it equals.
  QStringList leyenda;
  auto entrada = [&](const QColor& c, const QString& simbolo, const QString& texto) {
    leyenda << "<span style=\"color:" + c.name() + "\">" + simbolo + "</span>&nbsp;" + texto.toHtmlEscaped();
  };
  // Today's prices as lines across the whole span: sale solid, draft dashed, each its colour.
  auto horizontal = [&](double v, const QString& nombre, const QColor& color, Qt::PenStyle estilo, const QString& simbolo) {
    if (v < 0) return;
    auto* s = new QLineSeries;
    s->setName(nombre + " " + basic::Format(v, "########0.00"));
    s->append(double(desde.toMSecsSinceEpoch()), v);
    s->append(double(hasta.toMSecsSinceEpoch()), v);
    QPen pen(color);
    pen.setWidthF(2);
    pen.setStyle(estilo);
    s->setPen(pen);
    chart->addSeries(s);
    entrada(color, simbolo, nombre + " " + QLocale(QLocale::Spanish, QLocale::Argentina).toString(v, 'f', 2));
  };
  // Per list: a group's lists each name their own sale price and draft.
  for (size_t i = 0; i < h.listas.size(); ++i) {
    const compulsa::ListaHistorial& l = h.listas[i];
    const QString de = h.listas.size() > 1 ? " " + l.lista : QString();
    // Colours cycle by list index modulo four: a fifth list reuses the first list's colours.
    horizontal(l.venta, "Precio de venta" + de, cVenta[i % std::size(cVenta)], Qt::SolidLine, "━━");
    horizontal(l.borrador, "Borrador" + de, cBorrador[i % std::size(cBorrador)], Qt::DashLine, "╍╍");
  }
  // Series are drawn in the order they are added: the price lines first, then the surveyed points,
  // then the lowest-price line on top.
  chart->addSeries(relevados);
  chart->addSeries(menor);
  // The loop above filled leyenda with the price-line entries. They are moved aside here so the
  // lowest-price and surveyed entries come first in the legend.
  const QStringList lineas = leyenda;
  leyenda.clear();
  entrada(cMenor, "■", "Menor precio");
  entrada(cRelevados, "●", "Precios relevados");
  lblLeyenda->setText((leyenda + lineas).join("&nbsp;&nbsp; "));
  auto* ejeX = new QDateTimeAxis;
  ejeX->setFormat("dd/MM/yyyy");
  // A week of margin on each side keeps the end points off the chart's edges.
  ejeX->setRange(desde.addDays(-7), hasta.addDays(7));
  auto* ejeY = new QValueAxis;
  const compulsa::Eje e = minimo >= 0 ? compulsa::EjeRedondo(minimo, maximo) : compulsa::Eje{};
  ejeY->setTickType(QValueAxis::TicksDynamic);
  ejeY->setTickAnchor(e.desde);
  ejeY->setTickInterval(e.paso);
  ejeY->setRange(e.desde, e.hasta);
  // Whole ticks need no cents.
  ejeY->setLabelFormat(e.paso == std::floor(e.paso) ? "%.0f" : "%.2f");
  chart->addAxis(ejeX, Qt::AlignBottom);
  chart->addAxis(ejeY, Qt::AlignLeft);
  // Every series is attached to both axes, and this can only happen after the axes are added to
  // the chart.
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(ejeX);
    s->attachAxis(ejeY);
  }
  QChart* viejo = grafico->chart();
  grafico->setChart(chart);
  // The old chart is deleted only after setChart, so the view never points to a deleted chart.
  delete viejo;
}
