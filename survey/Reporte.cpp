/*
 * Builds the "RP_COMPULSA" report as HTML from two queries, one for the sheet's header (with its
 * list's name through a left join) and one for its lines ordered by article, then lays it out on
 * A4 pages with a page-count footer. InstalarMotor registers an engine with the report component
 * that accepts only that report and a selection naming one sheet. The function-local path in
 * salida(), set by SalidaPdf, is the only state shared between calls: when it is set, each request
 * writes a PDF there; when it is empty, a print preview opens.
 */
#include "Reporte.h"
#include "Ado.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Registry.h"
#include "Sesion.h"
#include "Text.h"
#include <QApplication>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QGuiApplication>
#include <QPrintPreviewDialog>
#include <QScreen>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

namespace reporte {

namespace {
// A function-local static, so the path set once by SalidaPdf holds for every later request; empty
// means preview.
QString& salida() {
  static QString s;
  return s;
}
QString esc(const QString& s) { return s.toHtmlEscaped(); }
// "Name = 'value'" -> value
QString valorFormula(const QStringList& formulas, const QString& nombre) {
  // Takes the first formula whose text before its first '=' matches the name through TextEq, trims
  // the value and strips one pair of enclosing single quotes: "Direccion = ' Calle 1 '" gives
  // "Calle 1". A lone "'" is kept as is because of the size check, and no match gives an empty
  // string.
  for (const QString& f : formulas) {
    const int eq = int(f.indexOf('='));
    if (eq < 0 || !basic::TextEq(f.left(eq).trimmed(), nombre)) continue;
    QString v = f.mid(eq + 1).trimmed();
    if (v.startsWith('\'') && v.endsWith('\'') && v.size() >= 2) v = v.mid(1, v.size() - 2);
    return v.trimmed();
  }
  return {};
}
QString precio(const basic::Variant& v) {
  // A null or empty field prints as a blank cell; any other value gets two decimals, so 1234.5
  // becomes "1234.50".
  if (v.isNull() || v.isEmpty()) return {};
  return basic::Format(v.toDouble(), "########0.00");
}
}  // namespace

// Returns empty both when the header query throws BasicError and when it finds no row; the engine
// reads an empty result as a sheet that does not exist. The number goes into the SQL through
// QString::number, so the query carries only digits.
QString CompulsaHtml(qint64 n, const QStringList& formulas) {
  ado::Recordset cab;
  QString s = "SELECT c.IDCOMPULSA, c.FECHACARGA, c.USUARIO, c.IDLISTA, c.GRUPO, c.FINALIZADO, l.nombre AS NOMBRELISTA "
              "FROM V_MV_COMPULSA c LEFT JOIN V_MA_PRECIOSCAB l ON l.IdLista = c.IDLISTA WHERE c.IDCOMPULSA = " + QString::number(n);
  try {
    cab.Open(s, db().gCnn());
  } catch (const basic::BasicError&) {
    return {};
  }
  if (cab.State() != ado::adStateOpen || cab.EOF_()) return {};
  auto texto = [&](const char* f) {
    const basic::Variant v = cab.Fields(f).Value();
    return v.isNull() ? QString() : v.toString();
  };
  // Any non-null, non-zero FINALIZADO counts as finished. The destination prefers the list, then
  // the group, then "Sin lista asignada".
  const bool finalizada = !cab.Fields("FINALIZADO").Value().isNull() && cab.Fields("FINALIZADO").Value().toDouble() != 0;
  QString destino = !texto("IDLISTA").isEmpty() ? "Lista " + texto("IDLISTA") + " - " + texto("NOMBRELISTA")
                    : !texto("GRUPO").isEmpty() ? "Grupo de listas " + texto("GRUPO") : QString("Sin lista asignada");
  QString fecha;
  const basic::Variant fv = cab.Fields("FECHACARGA").Value();
  if (!fv.isNull()) fecha = basic::Format(fv.toDate(), "dd/mm/yyyy");

  ado::Recordset det;
  QString d = "SELECT v.IdArticulo, v.DESCRIPCION, v.PRESENTACION, v.MARCA, v.COMPULSA1, v.COMPULSA2, v.COMPULSA3 "
              "FROM vt_mv_compulsa v WHERE v.IDcompulsa = " + QString::number(n) + " ORDER BY v.IdArticulo";
  det.Open(d, db().gCnn());
  QString filas;
  int cuenta = 0;
  // Odd-numbered rows get the shaded background, so the first row is plain. Text fields are
  // HTML-escaped; prices are not, since they come out of Format as digits. The lowest price is
  // printed only when it is above zero.
  for (; det.State() == ado::adStateOpen && !det.EOF_(); det.MoveNext()) {
    auto t = [&](int i) { const basic::Variant v = det.Fields(i).Value(); return v.isNull() ? QString() : v.toString(); };
    const QString p1 = precio(det.Fields(4).Value()), p2 = precio(det.Fields(5).Value()), p3 = precio(det.Fields(6).Value());
    const double menor = MenorPrecio({p1, p2, p3}, false);
    filas += QString("<tr%1><td style='white-space:nowrap'>%2</td><td>%3</td><td style='white-space:nowrap'>%4</td><td style='white-space:nowrap'>%5</td><td align='right' style='white-space:nowrap'>%6</td><td align='right' style='white-space:nowrap'>%7</td>"
                     "<td align='right' style='white-space:nowrap'>%8</td><td align='right' style='white-space:nowrap'><b>%9</b></td></tr>")
                 .arg(cuenta % 2 ? " bgcolor='#f2f5f9'" : "", esc(t(0).trimmed()), esc(t(1)), esc(t(2)), esc(t(3)), p1, p2, p3,
                      menor > 0 ? basic::Format(menor, "########0.00") : QString());
    ++cuenta;
  }
  const QString empresa = valorFormula(formulas, "NombreEmpresa");
  const QString direccion = valorFormula(formulas, "Direccion");
  const QString localidad = valorFormula(formulas, "Localidad");
  const QString emitido = basic::Format(QDateTime::currentDateTime(), "dd/mm/yyyy hh:mm");
  // The multi-argument arg fills %1 to %11 in one pass, so a "%2" inside a company name or
  // description is not substituted again. %4 appears twice, so the sheet number shows in both the
  // heading and the details table.
  return QString(
             "<html><body style='font-family:DejaVu Sans; font-size:9pt'>"
             "<table width='100%' cellspacing='0'><tr><td><span style='font-size:14pt'><b>%1</b></span><br>%2<br>%3</td>"
             "<td align='right'><span style='font-size:13pt'><b>COMPULSA DE PRECIOS</b></span><br>Testigo N° %4<br>Emitido: %5</td></tr></table>"
             "<hr>"
             "<table cellspacing='0' cellpadding='2'>"
             "<tr><td><b>N° de Compulsa:</b></td><td>%4</td><td width='40'></td><td><b>Fecha de Carga:</b></td><td>%6</td></tr>"
             "<tr><td><b>Destino:</b></td><td>%7</td><td></td><td><b>Usuario:</b></td><td>%8</td></tr>"
             "<tr><td><b>Estado:</b></td><td>%9</td></tr></table><br>"
             "<table width='100%' border='1' cellspacing='0' cellpadding='3' style='border-collapse:collapse; border-color:#9aa7b5'>"
             // Every column as wide as its longest header or content, never broken inside a word; the
             // description takes what is left and wraps at word boundaries.
             "<thead><tr bgcolor='#dde5ee'><th style='white-space:nowrap'>Código</th><th width='100%'>Descripción</th>"
             "<th style='white-space:nowrap'>Presentación</th><th style='white-space:nowrap'>Marca</th>"
             "<th style='white-space:nowrap'>Precio 1</th><th style='white-space:nowrap'>Precio 2</th>"
             "<th style='white-space:nowrap'>Precio 3</th><th style='white-space:nowrap'>Menor</th></tr></thead>%10</table>"
             "<p><b>Cantidad de artículos: %11</b></p></body></html>")
      .arg(esc(empresa), esc(direccion), esc(localidad), basic::Format(double(n), "00000000"), emitido, fecha, esc(destino),
           esc(texto("USUARIO")), finalizada ? "Finalizada" : "Abierta", filas, QString::number(cuenta));
}

namespace {
// Lays the document out on the printer's page at screen resolution, then paints it page by page
// with a footer "Página n de m".
void imprimir(const QString& html, QPrinter* p) {
  // The paint rect in points is scaled by 96/72 to screen pixels, and 24 of them are kept for the
  // footer. For A4 with 12 mm margins, 186×273 mm gives about 703×1032 px, so each body page is
  // about 1008 px tall.
  QTextDocument doc;
  doc.setDefaultFont(QFont("DejaVu Sans", 8));
  doc.setHtml(html);
  const QSizeF area = p->pageLayout().paintRect(QPageLayout::Point).size() * (96.0 / 72.0);
  const double pie = 24;
  doc.setPageSize(QSizeF(area.width(), area.height() - pie));
  const int paginas = doc.pageCount();
  QPainter painter(p);
  // Converts layout pixels to printer dots; a 1200 dpi printer gives a scale of 12.5. For page i,
  // the document is shifted up by i page heights and clipped to that band. The inner restore drops
  // the shift before the footer is drawn in page coordinates; the outer restore drops the scale.
  const double escala = p->resolution() / 96.0;
  for (int i = 0; i < paginas; ++i) {
    if (i > 0) p->newPage();
    painter.save();
    painter.scale(escala, escala);
    painter.save();
    painter.translate(0, -i * doc.pageSize().height());
    doc.drawContents(&painter, QRectF(0, i * doc.pageSize().height(), area.width(), doc.pageSize().height()));
    painter.restore();
    QFont f("DejaVu Sans");
    f.setPixelSize(10);  // in the layout's units, scaled with the page
    painter.setFont(f);
    // The footer box starts 6 px below the body area and is right- and bottom-aligned.
    painter.drawText(QRectF(0, area.height() - pie + 6, area.width(), pie - 6), Qt::AlignRight | Qt::AlignBottom,
                     QString("Página %1 de %2").arg(i + 1).arg(paginas));
    painter.restore();
  }
}
}  // namespace

// Success is judged only by a non-empty file. The painter inside imprimir ends when that call
// returns, which finishes the PDF before the size is read.
bool GuardarPdf(const QString& html, const QString& ruta) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(ruta);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
  imprimir(html, &printer);
  return QFileInfo(ruta).size() > 0;
}

void SalidaPdf(const QString& ruta) { salida() = ruta; }

void InstalarMotor() {
  // The selection must hold "{V_MV_COMPULSA.IDCOMPULSA} = digits" in any case, with any spaces
  // around '='; "{v_mv_compulsa.idcompulsa}=1234" selects sheet 1234. Every failure fills *error
  // and returns false.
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
    const QString html = CompulsaHtml(m.captured(1).toLongLong(), r.formulas);
    if (html.isEmpty()) {
      *error = "La Compulsa " + m.captured(1) + " no existe.";
      return false;
    }
    // With an output path set, the result is GuardarPdf's, and *error is left untouched when it
    // fails.
    if (!salida().isEmpty()) return GuardarPdf(html, salida());
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
    printer.setDocName("Compulsa " + m.captured(1));
    QPrintPreviewDialog preview(&printer, QApplication::activeWindow());
    preview.setWindowTitle("Testigo de Compulsa " + m.captured(1));
    // Captures html by reference, which works because exec() below runs the whole preview inside
    // this scope.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&html](QPrinter* p) { imprimir(html, p); });
    // Sized to the screen it opens on: a fixed size can be taller than the screen.
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      // Caps the width at 900 and leaves margins: on a 1366×728 available area the preview is
      // 900×668.
      const QRect a = s->availableGeometry();
      preview.resize(std::min(900, a.width() - 40), a.height() - 60);
    }
    preview.exec();
    // Returns true once the preview closes, whether or not anything was printed.
    return true;
  });
}

}  // namespace reporte
