/*
 * Shows a tool dialog that charts one article's price history, read through the Lector function
 * given at construction. Abrir shows the window and reads the code at once. Seguir only records
 * the code and restarts a single-shot timer, so reading waits until the cursor stops moving.
 * Mostrar builds a new chart each time and swaps it in, remembering the code in mostrado_ so the
 * timer can skip a read of what is already shown.
 */
#include "VentanaHistorial.h"
#include "Format.h"
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QVBoxLayout>

VentanaHistorial::VentanaHistorial(Lector leer, QWidget* parent) : QDialog(parent, Qt::Tool), leer_(std::move(leer)) {
  setObjectName("VentanaHistorial");
  setWindowTitle("Historial de precios");
  auto* l = new QVBoxLayout(this);
  lblTitulo = new QLabel(this);
  lblTitulo->setObjectName("lblTitulo");
  l->addWidget(lblTitulo);
  grafico = new QChartView(new QChart, this);
  grafico->setObjectName("grafico");
  grafico->setRenderHint(QPainter::Antialiasing);
  l->addWidget(grafico, 1);
  resize(560, 360);
  espera_.setSingleShot(true);
  espera_.setInterval(kEspera);
  connect(&espera_, &QTimer::timeout, this, [this] {
    // Skips the read when the pending code is the one already charted, or while the window is
    // hidden.
    if (pendiente_ == mostrado_ || !isVisible()) return;
    Mostrar(leer_(pendiente_));
  });
}

void VentanaHistorial::Abrir(const QString& codigo) {
  show();
  Mostrar(leer_(codigo.trimmed()));
}

void VentanaHistorial::Seguir(const QString& codigo) {
  pendiente_ = codigo.trimmed();
  espera_.start();  // every move starts the wait again: typing row after row reads nothing
}

// Surveyed and lowest prices are plotted only when above zero. The sale and draft prices join the
// y-range and get dashed lines only when not negative, so a value of 0 still counts.
void VentanaHistorial::Mostrar(const compulsa::Historial& h) {
  mostrado_ = h.codigo;
  auto* chart = new QChart;
  chart->legend()->setAlignment(Qt::AlignBottom);
  if (!h.error.isEmpty()) {
    lblTitulo->setText(h.codigo + ": no se pudo leer el historial (" + h.error + ")");
  } else if (h.codigo.isEmpty()) {
    lblTitulo->setText("Sin artículo en la fila actual");
  } else {
    lblTitulo->setText(h.codigo + " — " + QString::number(h.puntos.size()) + (h.puntos.size() == 1 ? " compulsa finalizada" : " compulsas finalizadas"));
  }
  auto* menor = new QLineSeries;
  menor->setName("Menor precio");
  menor->setPointsVisible(true);
  auto* relevados = new QScatterSeries;
  relevados->setName("Precios relevados");
  relevados->setMarkerSize(7);
  double minimo = -1, maximo = -1;
  // Negative values mean "none" and leave the range alone; the first accepted value sets the
  // minimum.
  auto incluir = [&](double v) {
    if (v < 0) return;
    minimo = minimo < 0 ? v : std::min(minimo, v);
    maximo = std::max(maximo, v);
  };
  QDateTime desde, hasta;
  for (const auto& p : h.puntos) {
    const QDateTime t(p.fecha.startOfDay());
    if (!desde.isValid() || t < desde) desde = t;
    if (!hasta.isValid() || t > hasta) hasta = t;
    if (p.menor > 0) menor->append(double(t.toMSecsSinceEpoch()), p.menor);
    for (double v : p.precios)
      if (v > 0) relevados->append(double(t.toMSecsSinceEpoch()), v);
    for (double v : p.precios) incluir(v > 0 ? v : -1);
  }
  incluir(h.venta);
  incluir(h.borrador);
  const QDateTime hoy(QDate::currentDate().startOfDay());
  // With no points, the span starts a month before today; the span always reaches at least today.
  if (!desde.isValid()) desde = hoy.addMonths(-1);
  if (!hasta.isValid() || hasta < hoy) hasta = hoy;
  chart->addSeries(menor);
  chart->addSeries(relevados);
  // Today's prices as lines across the whole span.
  auto horizontal = [&](double v, const QString& nombre) {
    if (v < 0) return;
    auto* s = new QLineSeries;
    s->setName(nombre + " " + basic::Format(v, "########0.00"));
    s->append(double(desde.toMSecsSinceEpoch()), v);
    s->append(double(hasta.toMSecsSinceEpoch()), v);
    QPen pen = s->pen();
    pen.setStyle(Qt::DashLine);
    s->setPen(pen);
    chart->addSeries(s);
  };
  horizontal(h.venta, "Precio de venta");
  horizontal(h.borrador, "Borrador");
  auto* ejeX = new QDateTimeAxis;
  ejeX->setFormat("dd/MM/yyyy");
  // A week of padding on each side keeps the end points off the edges.
  ejeX->setRange(desde.addDays(-7), hasta.addDays(7));
  auto* ejeY = new QValueAxis;
  ejeY->setLabelFormat("%.2f");
  // For prices from 80 to 120 the axis runs from 72 to 132.01, never below 0. With no values at
  // all, the axis keeps its default range.
  if (minimo >= 0) ejeY->setRange(std::max(0.0, minimo * 0.9), maximo * 1.1 + 0.01);
  chart->addAxis(ejeX, Qt::AlignBottom);
  chart->addAxis(ejeY, Qt::AlignLeft);
  for (QAbstractSeries* s : chart->series()) {
    s->attachAxis(ejeX);
    s->attachAxis(ejeY);
  }
  // setChart hands the old chart back to the caller without deleting it, so it is deleted here
  // only after the new one is in place.
  QChart* viejo = grafico->chart();
  grafico->setChart(chart);
  delete viejo;
}
