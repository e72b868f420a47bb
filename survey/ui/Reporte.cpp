#include "Reporte.h"
#include "CompulsaLogic.h"
#include "Format.h"
#include "MessageService.h"
#include "Regla.h"
#include "Testigo.h"
#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>

namespace reporte {

namespace {
QString& salida() {
  static QString s;
  return s;
}
// A save stores an empty price as 0: it prints blank, as the grid shows it.
QString importe(const basic::Currency& v) { return v.raw() == 0 ? QString() : basic::Format(v.toDouble(), "########0.00"); }

constexpr int kDescripcion = 1;
// Texts that wrap in their cell instead of being cut: description, presentation, brand.
constexpr bool envuelve(int c) { return c >= 1 && c <= 3; }
constexpr double kPad = 3;  // points inside a cell, each side
const QString kFuente = "DejaVu Sans";

// The painter draws in points: a font's size in points is its size in the painter's units,
// measured without hinting so that widths scale with the page.
QFont fuente(double puntos, bool negrita = false) {
  QFont f(kFuente);
  f.setPixelSize(int(puntos));
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setBold(negrita);
  // No shaping, so no ligatures: "fi" stays two letters that a PDF reader finds.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

}  // namespace

Informe InformeDe(const compulsa::Testigo& t) {
  Informe inf;
  inf.destino = !t.idLista.isEmpty() ? "Lista " + t.idLista + " - " + t.nombreLista
                : !t.grupo.isEmpty()  ? "Grupo de listas " + t.grupo
                                      : QString("Sin lista asignada");
  inf.fecha = t.fecha.isValid() ? basic::Format(t.fecha, "dd/mm/yyyy") : QString();
  inf.usuario = t.usuario;
  inf.estado = t.finalizada ? "Finalizada" : "Abierta";
  inf.numero = basic::Format(double(t.numero), "00000000");
  inf.empresa = t.empresa;
  inf.direccion = t.direccion;
  inf.localidad = t.localidad;
  inf.emitido = basic::Format(QDateTime::currentDateTime(), "dd/mm/yyyy hh:mm");
  inf.titulos = {"Código", "Descripción", "Presentación", "Marca"};
  const QStringList titulos = compulsa::TitulosPrecio();
  for (int k = 0; k < compulsa::kNumPrecios; ++k) inf.titulos << (titulos.value(k).isEmpty() ? "Precio " + QString::number(k + 1) : titulos.value(k));
  inf.titulos << "Menor";
  for (const compulsa::LineaTestigo& l : t.lineas) {
    std::array<QString, kColumnas> f;
    f[0] = l.codigo.trimmed();
    f[1] = l.descripcion.simplified();
    f[2] = l.presentacion.trimmed();
    f[3] = l.marca.trimmed();
    for (int k = 0; k < compulsa::kNumPrecios; ++k) f[size_t(kDescriptivas + k)] = importe(l.precios[size_t(k)]);
    const std::optional<basic::Currency> menor = compulsa::MenorPrecio(l.precios);
    f[kColumnas - 1] = menor && *menor > basic::Currency() ? importe(*menor) : QString();
    inf.filas.push_back(std::move(f));
  }
  return inf;
}

bool LeerInforme(qint64 n, Informe* inf) {
  const std::optional<compulsa::Testigo> t = compulsa::LeerTestigo(n);
  if (!t) return false;
  *inf = InformeDe(*t);
  return true;
}

std::array<double, kColumnas> AnchosColumnas(const Informe& inf, const Medida& medir, double ancho) {
  std::array<double, kColumnas> w{};
  for (int c = 0; c < kColumnas; ++c) {
    if (c == kDescripcion) continue;
    double m = medir(inf.titulos.value(c), true);
    for (const auto& f : inf.filas) m = std::max(m, medir(f[size_t(c)], c == kColumnas - 1));
    w[size_t(c)] = m + 2 * kPad;
  }
  // Presentation and brand wrap in their cells: a long one takes lines, not the description's
  // room; never narrower than their header or their longest word, so no word is cut.
  std::array<double, kColumnas> piso{};
  for (int c : {2, 3}) {
    double m = medir(inf.titulos.value(c), true);
    for (const auto& f : inf.filas)
      for (const QString& palabra : f[size_t(c)].split(' ', Qt::SkipEmptyParts)) m = std::max(m, medir(palabra, false));
    piso[size_t(c)] = m + 2 * kPad;
    w[size_t(c)] = std::min(w[size_t(c)], std::max(piso[size_t(c)], kMinimoDescripcion / 2));
  }
  double fijas = 0;
  for (int c = 0; c < kColumnas; ++c) fijas += w[size_t(c)];
  // Too wide for the description: brand, then presentation give up room, down to that floor.
  for (int c : {3, 2}) {
    const double exceso = fijas + kMinimoDescripcion - ancho;
    if (exceso <= 0) break;
    const double quita = std::min(exceso, w[size_t(c)] - piso[size_t(c)]);
    if (quita > 0) {
      w[size_t(c)] -= quita;
      fijas -= quita;
    }
  }
  // Still too wide: the description gives up a quarter of its minimum (it wraps at words), then
  // brand and presentation go down to their headers (a long word is cut where it must), so that
  // the table always fits the page.
  if (fijas + kMinimoDescripcion * 0.75 > ancho) {
    for (int c : {3, 2}) {
      const double exceso = fijas + kMinimoDescripcion * 0.75 - ancho;
      if (exceso <= 0) break;
      const double quita = std::min(exceso, w[size_t(c)] - (medir(inf.titulos.value(c), true) + 2 * kPad));
      if (quita > 0) {
        w[size_t(c)] -= quita;
        fijas -= quita;
      }
    }
  }
  w[kDescripcion] = std::max(ancho - fijas, kMinimoDescripcion / 2);
  return w;
}

QStringList Renglones(const QString& texto, const Medida& medir, double ancho) {
  QStringList out;
  QString actual;
  for (QString palabra : texto.split(' ', Qt::SkipEmptyParts)) {
    const QString junto = actual.isEmpty() ? palabra : actual + ' ' + palabra;
    if (medir(junto, false) <= ancho) {
      actual = junto;
      continue;
    }
    if (!actual.isEmpty()) out << actual;
    // A word wider than the column is cut where it must.
    while (medir(palabra, false) > ancho && palabra.size() > 1) {
      int n = int(palabra.size()) - 1;
      while (n > 1 && medir(palabra.left(n), false) > ancho) --n;
      out << palabra.left(n);
      palabra = palabra.mid(n);
    }
    actual = palabra;
  }
  if (!actual.isEmpty() || out.isEmpty()) out << actual;
  return out;
}

int Imprimir(const Informe& inf, QPrinter* p) {
  // Units are points from the printable area's top left.
  const QRectF area = p->pageLayout().paintRect(QPageLayout::Point);
  const double ancho = area.width(), alto = area.height();
  const QFont cuerpo = fuente(8), negrita = fuente(8, true);
  // Metrics at the printer's resolution, in points.
  QPainter painter;
  if (!painter.begin(p)) return 0;
  const double escala = p->resolution() / 72.0;
  painter.scale(escala, escala);
  const QFontMetricsF fmc(cuerpo), fmn(negrita);
  const double linea = fmc.lineSpacing();
  const Medida medir = [&](const QString& t, bool b) { return (b ? fmn : fmc).horizontalAdvance(t); };
  const std::array<double, kColumnas> w = AnchosColumnas(inf, medir, ancho);
  // The wrapped texts of each row: description, presentation and brand.
  std::vector<std::array<QStringList, 3>> desc;
  desc.reserve(inf.filas.size());
  for (const auto& f : inf.filas) {
    std::array<QStringList, 3> r;
    for (int c = 1; c <= 3; ++c) r[size_t(c - 1)] = Renglones(f[size_t(c)], medir, w[size_t(c)] - 2 * kPad);
    desc.push_back(std::move(r));
  }

  const double alturaTitulo = 7 * linea + 40;  // company, sheet data and a rule, on the first page
  const double alturaEncabezado = linea + 2 * kPad;
  const double pie = 2 * linea + 6;  // the sheet it belongs to and the page number
  const double firma = 5 * linea + 30;  // the count, and the signature under it, on the last page
  auto altoFila = [&](size_t i) {
    qsizetype n = 1;
    for (const QStringList& l : desc[i]) n = std::max(n, l.size());
    return double(n) * linea + 2 * kPad;
  };
  // Pages: rows whole; the count stays with the last row.
  std::vector<std::pair<size_t, size_t>> paginas;
  {
    size_t i = 0;
    bool primera = true;
    do {
      double y = (primera ? alturaTitulo : 0) + alturaEncabezado;
      const size_t desde = i;
      while (i < inf.filas.size()) {
        const double h = altoFila(i) + (i + 1 == inf.filas.size() ? firma : 0);
        if (y + h > alto - pie && i > desde) break;
        y += altoFila(i);
        ++i;
      }
      paginas.push_back({desde, i});
      primera = false;
    } while (i < inf.filas.size());
    // The signature needs its room too: when the last row fills the page it goes on a page of its own.
    double y = (paginas.size() == 1 ? alturaTitulo : 0) + alturaEncabezado;
    for (size_t k = paginas.back().first; k < paginas.back().second; ++k) y += altoFila(k);
    if (y + firma > alto - pie && !inf.filas.empty()) paginas.push_back({inf.filas.size(), inf.filas.size()});
  }
  const int total = int(paginas.size());
  const QColor borde(0x9a, 0xa7, 0xb5), fondo(0xdd, 0xe5, 0xee), alterno(0xf2, 0xf5, 0xf9);
  auto texto = [&](const QRectF& r, const QString& s, int alinear, const QFont& f) {
    painter.setFont(f);
    const QString elidido = QFontMetricsF(f).elidedText(s, Qt::ElideRight, r.width() - 2 * kPad + 0.5);
    painter.drawText(r.adjusted(kPad, 0, -kPad, 0), alinear | Qt::AlignVCenter, elidido);
  };
  for (int pg = 0; pg < total; ++pg) {
    if (pg > 0) p->newPage();
    double y = 0;
    if (pg == 0) {
      painter.setFont(fuente(14, true));
      painter.drawText(QRectF(0, y, ancho * 0.6, 22), Qt::AlignLeft | Qt::AlignVCenter, inf.empresa);
      painter.setFont(fuente(13, true));
      painter.drawText(QRectF(ancho * 0.4, y, ancho * 0.6, 22), Qt::AlignRight | Qt::AlignVCenter, "COMPULSA DE PRECIOS");
      y += 22;
      texto(QRectF(-kPad, y, ancho * 0.6, linea), inf.direccion, Qt::AlignLeft, cuerpo);
      texto(QRectF(ancho * 0.4, y, ancho * 0.6 + kPad, linea), "Testigo N° " + inf.numero, Qt::AlignRight, cuerpo);
      y += linea;
      texto(QRectF(-kPad, y, ancho * 0.6, linea), inf.localidad, Qt::AlignLeft, cuerpo);
      texto(QRectF(ancho * 0.4, y, ancho * 0.6 + kPad, linea), "Emitido: " + inf.emitido, Qt::AlignRight, cuerpo);
      y += linea + 4;
      painter.setPen(borde);
      painter.drawLine(QPointF(0, y), QPointF(ancho, y));
      painter.setPen(Qt::black);
      y += 6;
      const double et = medir("N° de Compulsa:", true) + 2 * kPad;
      auto dato = [&](double x, const QString& e, const QString& v) {
        texto(QRectF(x - kPad, y, et, linea), e, Qt::AlignLeft, negrita);
        texto(QRectF(x - kPad + et, y, ancho / 2 - et, linea), v, Qt::AlignLeft, cuerpo);
      };
      dato(0, "N° de Compulsa:", inf.numero);
      dato(ancho / 2, "Fecha de Carga:", inf.fecha);
      y += linea;
      dato(0, "Destino:", inf.destino);
      dato(ancho / 2, "Usuario:", inf.usuario);
      y += linea;
      dato(0, "Estado:", inf.estado == "Finalizada" ? inf.estado : inf.estado + " (no finalizada)");
      y = alturaTitulo;
    }
    // The table's header, on every page.
    double x = 0;
    for (int c = 0; c < kColumnas; ++c) {
      const QRectF r(x, y, w[size_t(c)], alturaEncabezado);
      painter.fillRect(r, fondo);
      painter.setPen(borde);
      painter.drawRect(r);
      painter.setPen(Qt::black);
      texto(r, inf.titulos.value(c), c >= kDescriptivas ? Qt::AlignRight : Qt::AlignLeft, negrita);
      x += w[size_t(c)];
    }
    y += alturaEncabezado;
    for (size_t i = paginas[size_t(pg)].first; i < paginas[size_t(pg)].second; ++i) {
      const double h = altoFila(i);
      x = 0;
      for (int c = 0; c < kColumnas; ++c) {
        const QRectF r(x, y, w[size_t(c)], h);
        if (i % 2) painter.fillRect(r, alterno);
        painter.setPen(borde);
        painter.drawRect(r);
        painter.setPen(Qt::black);
        if (envuelve(c)) {
          painter.setFont(cuerpo);
          const QStringList& l = desc[i][size_t(c - 1)];
          for (int k = 0; k < l.size(); ++k)
            painter.drawText(QRectF(x + kPad, y + kPad + k * linea, w[size_t(c)] - 2 * kPad, linea), Qt::AlignLeft | Qt::AlignVCenter, l[k]);
        } else {
          texto(QRectF(r.left(), r.top(), r.width(), linea + 2 * kPad), inf.filas[i][size_t(c)], c >= 4 ? Qt::AlignRight : Qt::AlignLeft,
                c == kColumnas - 1 ? negrita : cuerpo);
        }
        x += w[size_t(c)];
      }
      y += h;
    }
    if (pg == total - 1) {
      y += linea / 2;
      texto(QRectF(-kPad, y, ancho, linea), "Cantidad de artículos: " + QString::number(inf.filas.size()), Qt::AlignLeft, negrita);
      // Whoever answers for the survey signs the printed sheet.
      y += 4 * linea + 20;
      painter.setPen(Qt::black);
      painter.drawLine(QPointF(0, y), QPointF(ancho * 0.4, y));
      painter.drawLine(QPointF(ancho * 0.6, y), QPointF(ancho, y));
      texto(QRectF(-kPad, y + 2, ancho * 0.4 + 2 * kPad, linea), "Firma del responsable", Qt::AlignLeft, cuerpo);
      texto(QRectF(ancho * 0.6 - kPad, y + 2, ancho * 0.4 + 2 * kPad, linea), "Fecha", Qt::AlignLeft, cuerpo);
    }
    // Every page names its sheet, and an open one says so in bold: a loose page is never taken for
    // a finished survey.
    const QString hoja = "Compulsa N° " + inf.numero + (inf.fecha.isEmpty() ? QString() : " del " + inf.fecha) + " — " + inf.destino;
    const QString estado = inf.estado == "Finalizada" ? QString("Finalizada") : QString("ABIERTA: no finalizada");
    const double yPie = alto - pie + 4;
    painter.setPen(borde);
    painter.drawLine(QPointF(0, yPie), QPointF(ancho, yPie));
    painter.setPen(Qt::black);
    texto(QRectF(-kPad, yPie + 2, ancho + 2 * kPad, linea), hoja, Qt::AlignLeft, cuerpo);
    texto(QRectF(-kPad, yPie + 2 + linea, ancho * 0.5, linea), estado, Qt::AlignLeft, negrita);
    texto(QRectF(ancho * 0.5, yPie + 2 + linea, ancho * 0.5 + kPad, linea), QString("Página %1 de %2").arg(pg + 1).arg(total), Qt::AlignRight, cuerpo);
  }
  painter.end();
  return total;
}

bool GuardarPdf(const Informe& inf, const QString& ruta) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(ruta);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
  printer.setDocName("Compulsa " + inf.numero);
  Imprimir(inf, &printer);
  return QFileInfo(ruta).size() > 0;
}

void SalidaPdf(const QString& ruta) { salida() = ruta; }

void MostrarTestigo(qint64 n) {
  Informe inf;
  if (!LeerInforme(n, &inf)) {
    ui::MsgBox("La Compulsa " + QString::number(n) + " no existe.", ui::vbCritical, "Impresión");
    return;
  }
  if (!salida().isEmpty()) {
    GuardarPdf(inf, salida());
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
  printer.setDocName("Compulsa " + QString::number(n));
  QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
  preview.setWindowTitle("Testigo de Compulsa " + QString::number(n));
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&inf](QPrinter* p) { Imprimir(inf, p); });
  // Sized to the screen it opens on: a fixed size can be taller than the screen.
  if (QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect a = s->availableGeometry();
    preview.resize(std::min(900, a.width() - 40), a.height() - 60);
  }
  preview.exec();
}

}  // namespace reporte
