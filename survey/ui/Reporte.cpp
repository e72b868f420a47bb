#include "Reporte.h"
#include "CompulsaLogic.h"
#include "Ado.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Regla.h"
#include "Registry.h"
#include "Sesion.h"
#include "Text.h"
#include <QApplication>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScreen>

namespace reporte {

namespace {
QString& salida() {
  static QString s;
  return s;
}
// "Name = 'value'" -> value
QString valorFormula(const QStringList& formulas, const QString& nombre) {
  for (const QString& f : formulas) {
    const int eq = int(f.indexOf('='));
    if (eq < 0 || !basic::TextEq(f.left(eq).trimmed(), nombre)) continue;
    QString v = f.mid(eq + 1).trimmed();
    if (v.startsWith('\'') && v.endsWith('\'') && v.size() >= 2) v = v.mid(1, v.size() - 2);
    return v.trimmed();
  }
  return {};
}
// A save stores an empty price as 0: it prints blank, as the grid shows it.
QString precio(const basic::Variant& v) {
  if (v.isNull() || v.isEmpty() || v.toDouble() == 0) return {};
  return basic::Format(v.toDouble(), "########0.00");
}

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

bool LeerInforme(qint64 n, const QStringList& formulas, Informe* inf) {
  ado::Recordset cab;
  QString s = "SELECT c.IDCOMPULSA, c.FECHACARGA, c.USUARIO, c.IDLISTA, c.GRUPO, c.FINALIZADO, l.nombre AS NOMBRELISTA "
              "FROM V_MV_COMPULSA c LEFT JOIN V_MA_PRECIOSCAB l ON l.IdLista = c.IDLISTA WHERE c.IDCOMPULSA = " + QString::number(n);
  try {
    cab.Open(s, db().gCnn());
  } catch (const basic::BasicError&) {
    return false;
  }
  if (cab.State() != ado::adStateOpen || cab.EOF_()) return false;
  auto texto = [&](const char* f) {
    const basic::Variant v = cab.Fields(f).Value();
    return v.isNull() ? QString() : v.toString();
  };
  const bool finalizada = !cab.Fields("FINALIZADO").Value().isNull() && cab.Fields("FINALIZADO").Value().toDouble() != 0;
  inf->destino = !texto("IDLISTA").isEmpty() ? "Lista " + texto("IDLISTA") + " - " + texto("NOMBRELISTA")
                 : !texto("GRUPO").isEmpty() ? "Grupo de listas " + texto("GRUPO") : QString("Sin lista asignada");
  const basic::Variant fv = cab.Fields("FECHACARGA").Value();
  inf->fecha = fv.isNull() ? QString() : basic::Format(fv.toDate(), "dd/mm/yyyy");
  inf->usuario = texto("USUARIO");
  inf->estado = finalizada ? "Finalizada" : "Abierta";
  inf->numero = basic::Format(double(n), "00000000");
  inf->empresa = valorFormula(formulas, "NombreEmpresa");
  inf->direccion = valorFormula(formulas, "Direccion");
  inf->localidad = valorFormula(formulas, "Localidad");
  inf->emitido = basic::Format(QDateTime::currentDateTime(), "dd/mm/yyyy hh:mm");
  inf->titulos = {"Código", "Descripción", "Presentación", "Marca"};
  const QStringList titulos = compulsa::TitulosPrecio();
  for (int k = 0; k < compulsa::kNumPrecios; ++k) inf->titulos << (titulos.value(k).isEmpty() ? "Precio " + QString::number(k + 1) : titulos.value(k));
  inf->titulos << "Menor";

  ado::Recordset det;
  QString d = "SELECT v.IdArticulo, v.DESCRIPCION, v.PRESENTACION, v.MARCA, " + compulsa::ListaPrecios("v.", ", ") +
              " FROM vt_mv_compulsa v WHERE v.IDcompulsa = " + QString::number(n) + " ORDER BY v.IdArticulo";
  try {
    det.Open(d, db().gCnn());
  } catch (const basic::BasicError&) {
    return false;
  }
  for (; det.State() == ado::adStateOpen && !det.EOF_(); det.MoveNext()) {
    auto t = [&](int i) { const basic::Variant v = det.Fields(i).Value(); return v.isNull() ? QString() : v.toString(); };
    QStringList precios;
    std::array<basic::Currency, compulsa::kNumPrecios> importes{};
    for (int k = 0; k < compulsa::kNumPrecios; ++k) {
      const basic::Variant v = det.Fields(4 + k).Value();
      precios << precio(v);
      if (!precios.back().isEmpty()) importes[size_t(k)] = basic::Currency::fromDouble(v.toDouble());
    }
    const std::optional<basic::Currency> menor = compulsa::MenorPrecio(importes);
    const QStringList fila = QStringList{t(0).trimmed(), t(1).simplified(), t(2).trimmed(), t(3).trimmed()} + precios +
                             QStringList{menor && *menor > basic::Currency() ? basic::Format(menor->toDouble(), "########0.00") : QString()};
    std::array<QString, kColumnas> f;
    for (int c = 0; c < kColumnas; ++c) f[size_t(c)] = fila.value(c);
    inf->filas.push_back(std::move(f));
  }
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

void InstalarMotor() {
  kordo2::ReportPrinter::SetEngine([](const kordo2::ReportRequest& r, QString* error) {
    if (!basic::TextEq(r.name, "RP_COMPULSA")) {
      *error = "No se encontró el informe " + r.name + ".";
      return false;
    }
    static const QRegularExpression sel(R"(\{V_MV_COMPULSA\.IDCOMPULSA\}\s*=\s*(\d+))", QRegularExpression::CaseInsensitiveOption);
    const auto m = sel.match(r.selection);
    if (!m.hasMatch()) {
      *error = "Fórmula de selección no válida: " + r.selection;
      return false;
    }
    Informe inf;
    if (!LeerInforme(m.captured(1).toLongLong(), r.formulas, &inf)) {
      *error = "La Compulsa " + m.captured(1) + " no existe.";
      return false;
    }
    if (!salida().isEmpty()) return GuardarPdf(inf, salida());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    printer.setDocName("Compulsa " + m.captured(1));
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setWindowTitle("Testigo de Compulsa " + m.captured(1));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&inf](QPrinter* p) { Imprimir(inf, p); });
    // Sized to the screen it opens on: a fixed size can be taller than the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect a = s->availableGeometry();
      preview.resize(std::min(900, a.width() - 40), a.height() - 60);
    }
    preview.exec();
    return true;
  });
}

}  // namespace reporte
