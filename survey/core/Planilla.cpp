#include "Planilla.h"
#include "CompulsaLogic.h"
#include "Format.h"
#include "Text.h"
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QDate>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <optional>
#include <xlsxwriter.h>
#include <zip.h>
#include <memory>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace planilla {

namespace {
// The file's columns: the descriptive ones, then one per price column.
constexpr const char* kDescriptivas[] = {"Código", "Descripción", "Presentación", "Marca"};
constexpr int kNumDescriptivas = int(std::size(kDescriptivas));
constexpr int kNumColumnas = kNumDescriptivas + compulsa::kNumPrecios;
const QStringList kEncabezados = [] {
  QStringList h;
  for (const char* d : kDescriptivas) h << QString::fromUtf8(d);
  for (const compulsa::ColumnaPrecio& c : compulsa::kPrecios) h << c.titulo;
  return h;
}();

// A header as compared: no accents, no blanks, any case ("Código" and "CODIGO" are one).
QString clave(const QString& s) {
  QString n = s.normalized(QString::NormalizationForm_D);
  QString out;
  for (QChar c : n)
    if (c.category() != QChar::Mark_NonSpacing && !c.isSpace()) out += c.toLower();
  return out;
}

QStringList tituloLineas(const Cabecera& c) {
  QStringList l = {c.empresa, "Compulsa " + c.numero, "Fecha de carga: " + c.fecha, "Lista o grupo: " + c.objetivo,
                   "Usuario: " + c.usuario, "Estado: " + c.estado};
  if (!c.exportadoPor.isEmpty()) l << "Exportado por: " + c.exportadoPor;
  return l;
}

QString csvCampo(const QString& s) {
  if (!s.contains(';') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
  return '"' + QString(s).replace("\"", "\"\"") + '"';
}
}  // namespace

const QStringList& Encabezados() { return kEncabezados; }

namespace {
// The headers of the file: the configured names of the price columns in place of "Compulsa n".
QStringList encabezados(const Cabecera& c) {
  QStringList h = kEncabezados;
  for (int k = 0; k < compulsa::kNumPrecios; ++k) h[kNumDescriptivas + k] = compulsa::TituloArchivo(k, c.titulosPrecio);
  return h;
}
}  // namespace

QString EscribirXlsx(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas) {
  lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
  if (!wb) return "No se pudo crear el archivo " + ruta + ".";
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Compulsa");
  lxw_format* negrita = workbook_add_format(wb);
  format_set_bold(negrita);
  lxw_format* encabezado = workbook_add_format(wb);
  format_set_bold(encabezado);
  format_set_bottom(encabezado, LXW_BORDER_THIN);
  lxw_format* texto = workbook_add_format(wb);
  format_set_num_format(texto, "@");
  lxw_format* precio = workbook_add_format(wb);
  format_set_num_format(precio, "0.00");
  format_set_unlocked(precio);
  const QStringList titulo = tituloLineas(c);
  for (int i = 0; i < titulo.size(); ++i)
    worksheet_write_string(ws, lxw_row_t(i), 0, titulo[i].toUtf8().constData(), i == 0 ? negrita : nullptr);
  const lxw_row_t h = lxw_row_t(titulo.size() + 1);
  std::array<int, kNumColumnas> ancho{};
  const QStringList titulos = encabezados(c);
  for (int k = 0; k < titulos.size(); ++k) {
    worksheet_write_string(ws, h, lxw_col_t(k), titulos[k].toUtf8().constData(), encabezado);
    ancho[size_t(k)] = int(titulos[k].size());
  }
  lxw_row_t r = h + 1;
  for (const Fila& f : filas) {
    const QString t[] = {f.codigo.trimmed(), f.descripcion, f.presentacion, f.marca};
    static_assert(std::size(t) == kNumDescriptivas);
    for (int k = 0; k < kNumDescriptivas; ++k) {
      worksheet_write_string(ws, r, lxw_col_t(k), t[k].toUtf8().constData(), texto);
      ancho[size_t(k)] = std::max(ancho[size_t(k)], int(t[k].size()));
    }
    for (int k = 0; k < compulsa::kNumPrecios; ++k) {
      if (const compulsa::Precio& p = f.precios[size_t(k)]; p.leido()) worksheet_write_number(ws, r, lxw_col_t(kNumDescriptivas + k), p.valor(), precio);
      else worksheet_write_blank(ws, r, lxw_col_t(kNumDescriptivas + k), precio);
    }
    ++r;
  }
  for (int k = 0; k < kNumColumnas; ++k) worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(60, ancho[size_t(k)] + 2) * 1.1, nullptr);
  worksheet_freeze_panes(ws, h + 1, 0);
  // Not protected: sorting, filtering and resizing work in any spreadsheet program. The import
  // finds each row by its code, so an edited description or a moved row changes nothing.
  worksheet_autofilter(ws, h, 0, r > h + 1 ? r - 1 : h, kNumColumnas - 1);
  const lxw_error e = workbook_close(wb);
  return e == LXW_NO_ERROR ? QString() : "No se pudo escribir el archivo " + ruta + ": " + QString::fromUtf8(lxw_strerror(e));
}

QString EscribirCsv(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas) {
  std::vector<QStringList> tabla;
  tabla.reserve(filas.size());
  for (const Fila& x : filas) {
    QStringList campos = {x.codigo.trimmed(), x.descripcion, x.presentacion, x.marca};
    for (const compulsa::Precio& p : x.precios) campos << (p.leido() ? QString::number(p.valor(), 'f', 2).replace('.', ',') : QString());
    tabla.push_back(campos);
  }
  // A .csv path: the table's own writer, which gives the mark spreadsheet programs read UTF-8 by.
  return EscribirTabla(ruta, tituloLineas(c), encabezados(c), tabla, {});
}

namespace {
// Windows-1252: Latin-1 but for 0x80-0x9F, where a Spanish-locale spreadsheet program keeps its
// curly quotes, dashes and the euro sign.
QString windows1252(const QByteArray& d) {
  static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  QString w;
  w.reserve(d.size());
  for (const char c : d) {
    const auto b = static_cast<unsigned char>(c);
    w += b >= 0x80 && b < 0xA0 ? QChar(k80[b - 0x80]) : QChar(b);
  }
  return w;
}
}  // namespace

QString TextoCsv(const QByteArray& d) {
  if (d.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(d.mid(3));
  if (d.startsWith("\xFF\xFE") || d.startsWith("\xFE\xFF")) {
    QStringDecoder u(QStringConverter::Utf16);  // the mark tells the byte order
    return u.decode(d);
  }
  QStringDecoder u8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString t = u8.decode(d);
  return u8.hasError() ? windows1252(d) : t;
}

namespace {
// An amount written in the tool's locale ("89668,60") as the number it shows: the nearest double to
// that decimal, never one a binary error away from it.
double numeroExacto(const QString& texto) {
  const QString t = texto.trimmed();
  const double v = basic::CDblText(t);
  const int coma = int(t.lastIndexOf(','));
  int decimales = 0;
  for (int i = coma + 1; coma >= 0 && i < t.size() && t[i].isDigit(); ++i) ++decimales;
  if (decimales == 0 || decimales > 6) return v;
  const double escala = std::pow(10.0, decimales);
  return std::round(v * escala) / escala;  // a whole number divided: the correctly rounded quotient
}

// libxlsxwriter writes a number with 16 significant digits (89668.6 becomes "89668.60000000001");
// each value of the sheet gets the shortest text that reads back as the same number, as
// spreadsheet programs write it.
QString numerosCortos(const QString& ruta) {
  const char* parte = "xl/worksheets/sheet1.xml";
  const QString fallo = "No se pudo escribir el archivo " + ruta + ".";
  int err = 0;
  zip_t* z = zip_open(QFile::encodeName(ruta).constData(), 0, &err);
  if (!z) return fallo;
  zip_stat_t st;
  zip_stat_init(&st);
  zip_file_t* f = zip_stat(z, parte, 0, &st) == 0 ? zip_fopen_index(z, st.index, 0) : nullptr;
  if (!f) {
    zip_discard(z);
    return fallo;
  }
  QByteArray xml;
  char buf[65536];
  for (zip_int64_t n; (n = zip_fread(f, buf, sizeof buf)) > 0;) xml.append(buf, qsizetype(n));
  zip_fclose(f);
  QByteArray out;
  out.reserve(xml.size());
  qsizetype desde = 0;
  for (qsizetype i; (i = xml.indexOf("<v>", desde)) >= 0;) {
    const qsizetype a = i + 3, b = xml.indexOf("</v>", a);
    if (b < 0) break;
    out.append(xml.constData() + desde, a - desde);
    double v = 0;
    const auto [fin, e] = std::from_chars(xml.constData() + a, xml.constData() + b, v);
    char corto[32];
    const auto r = e == std::errc() && fin == xml.constData() + b ? std::to_chars(corto, corto + sizeof corto, v) : std::to_chars_result{};
    if (r.ec == std::errc() && r.ptr)
      out.append(corto, r.ptr - corto);
    else
      out.append(xml.constData() + a, b - a);
    desde = b;
  }
  out.append(xml.constData() + desde, xml.size() - desde);
  void* datos = std::malloc(size_t(out.size()));
  if (!datos) {
    zip_discard(z);
    return fallo;
  }
  std::memcpy(datos, out.constData(), size_t(out.size()));
  zip_source_t* fuente = zip_source_buffer(z, datos, zip_uint64_t(out.size()), 1);
  if (!fuente) std::free(datos);
  if (!fuente || zip_file_replace(z, st.index, fuente, 0) != 0) {
    if (fuente) zip_source_free(fuente);
    zip_discard(z);
    return fallo;
  }
  return zip_close(z) == 0 ? QString() : (zip_discard(z), fallo);
}
}  // namespace

QString EscribirTabla(const QString& ruta, const QStringList& titulo, const QStringList& encabezados,
                      const std::vector<QStringList>& filas, const QMap<int, int>& numericas, const std::vector<bool>& marcadas) {
  if (QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "No se pudo crear el archivo " + ruta + ": " + f.errorString();
    QString s = QString(QChar(0xFEFF));  // spreadsheet programs read UTF-8 by the mark
    for (const QString& l : titulo) s += csvCampo(l) + "\r\n";
    QStringList h;
    for (const QString& e : encabezados) h << csvCampo(e);
    s += "\r\n" + h.join(';') + "\r\n";
    for (const QStringList& x : filas) {
      QStringList c;
      for (const QString& t : x) c << csvCampo(t);
      s += c.join(';') + "\r\n";
    }
    if (f.write(s.toUtf8()) < 0) return "No se pudo escribir el archivo " + ruta + ": " + f.errorString();
    return {};
  }
  lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
  if (!wb) return "No se pudo crear el archivo " + ruta + ".";
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Tabla");
  lxw_format* negrita = workbook_add_format(wb);
  format_set_bold(negrita);
  // A number format per number of decimals, plain and filled.
  QMap<int, lxw_format*> numero, numeroMarcado;
  lxw_format* marcado = workbook_add_format(wb);
  format_set_bg_color(marcado, 0xFFCC80);
  for (int d : numericas) {
    if (numero.contains(d)) continue;
    const QByteArray f = d > 0 ? "#,##0." + QByteArray(d, '0') : QByteArray("#,##0");
    numero[d] = workbook_add_format(wb);
    format_set_num_format(numero[d], f.constData());
    numeroMarcado[d] = workbook_add_format(wb);
    format_set_num_format(numeroMarcado[d], f.constData());
    format_set_bg_color(numeroMarcado[d], 0xFFCC80);
  }
  for (int i = 0; i < titulo.size(); ++i) worksheet_write_string(ws, lxw_row_t(i), 0, titulo[i].toUtf8().constData(), i == 0 ? negrita : nullptr);
  const lxw_row_t h = lxw_row_t(titulo.size() + 1);
  // Each column as wide as its longest text, in characters; the title lines are left to overflow.
  QList<int> ancho;
  for (int k = 0; k < encabezados.size(); ++k) {
    worksheet_write_string(ws, h, lxw_col_t(k), encabezados[k].toUtf8().constData(), negrita);
    ancho << int(encabezados[k].size());
  }
  lxw_row_t r = h + 1;
  for (size_t i = 0; i < filas.size(); ++i) {
    const QStringList& x = filas[i];
    const bool m = i < marcadas.size() && marcadas[i];
    for (int k = 0; k < x.size(); ++k) {
      while (ancho.size() <= k) ancho << 0;
      ancho[k] = std::max(ancho[k], int(x[k].size()));
      // Amounts were written in the tool's locale ("12,50"): read back the same way.
      if (numericas.contains(k) && !x[k].trimmed().isEmpty() && basic::IsNumeric(x[k]))
        worksheet_write_number(ws, r, lxw_col_t(k), numeroExacto(x[k]), (m ? numeroMarcado : numero)[numericas[k]]);
      else worksheet_write_string(ws, r, lxw_col_t(k), x[k].toUtf8().constData(), m ? marcado : nullptr);
    }
    ++r;
  }
  for (int k = 0; k < ancho.size(); ++k) worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(ancho[k], 60) + 2.0, nullptr);
  worksheet_freeze_panes(ws, h + 1, 0);
  const lxw_error e = workbook_close(wb);
  if (e != LXW_NO_ERROR) return "No se pudo escribir el archivo " + ruta + ": " + QString::fromUtf8(lxw_strerror(e));
  return numerosCortos(ruta);
}

namespace {

Lectura fallo(const QString& error) {
  Lectura l;
  l.error = error;
  return l;
}

// A cell's text as a message shows it: a long one (a damaged file's) is cut.
QString corto(const QString& t, int n = 40) { return t.size() > n ? t.left(n) + "…" : t; }

// Builds the table row by row: finds the header row, then keeps each code's prices.
class Armador {
public:
  explicit Armador(const Contexto& c) : c_(c) { std::fill(std::begin(precio_), std::end(precio_), -1); }
  bool hallado() const { return hallado_; }
  const QString& error() const { return l_.error; }
  // One row of the file; false once the reading should stop (a header without price columns).
  bool fila(int linea, const QStringList& f) {
    if (!hallado_) return encabezado(f);
    QString codigo = f.value(cCodigo_).trimmed();
    if (codigo.isEmpty()) return true;
    std::array<QString, compulsa::kNumPrecios> precios;
    for (int k = 0; k < compulsa::kNumPrecios; ++k)
      if (precio_[k] >= 0) precios[size_t(k)] = corto(f.value(precio_[k]).trimmed());
    QString k;
    if (codigo.size() > 60) codigo = corto(codigo, 25);  // no article has such a code: a damaged cell, never compared
    else k = codigo.toUpper();
    if (!c_.codigos.isEmpty() && !c_.codigos.contains(k)) {
      const QString numerico = k.isEmpty() ? QString() : deNumero(k);
      if (numerico.isEmpty()) {
        if (l_.ausentes.size() < 15) l_.ausentes << codigo;
        ++l_.ausentesTotal;
        return true;
      }
      if (!convertidos_.contains(k)) {
        convertidos_.insert(k);
        l_.convertidos << codigo + " → " + numerico;
      }
      codigo = numerico;
      k = numerico.toUpper();
    }
    Leida x{linea, codigo, precios};
    if (auto it = donde_.constFind(k); it != donde_.constEnd()) {
      QList<int>& en = repetidas_[k];
      if (en.isEmpty()) {
        orden_ << k;
        en << l_.filas[*it].linea;
      }
      en << linea;
      l_.filas[*it] = std::move(x);  // the last row of a code is the one taken
      return true;
    }
    donde_.insert(k, l_.filas.size());
    l_.filas.push_back(std::move(x));
    return true;
  }
  Lectura terminar() {
    if (!hallado_ && l_.error.isEmpty()) l_.error = "El archivo no tiene una fila de títulos con la columna \"Código\".";
    for (const QString& k : orden_) {
      QStringList n;
      for (int x : repetidas_[k]) n << QString::number(x);
      l_.repetidos << l_.filas[donde_[k]].codigo + " (filas " + n.join(", ") + ")";
    }
    return std::move(l_);
  }

private:
  bool encabezado(const QStringList& f) {
    QHash<QString, int> col;
    for (int c = 0; c < f.size(); ++c)
      if (f[c].size() <= 100) col.insert(clave(f[c]), c);  // a header is short: long cells are never compared
    const QString cCodigo = clave("Código");
    if (!col.contains(cCodigo)) return true;
    cCodigo_ = col.value(cCodigo);
    for (int k = 0; k < compulsa::kNumPrecios; ++k) {
      const QString propio = c_.titulosPrecio.value(k).trimmed();
      precio_[k] = col.value(clave(compulsa::kPrecios[k].titulo), -1);
      if (precio_[k] < 0 && !propio.isEmpty()) precio_[k] = col.value(clave(propio), -1);
    }
    if (std::all_of(std::begin(precio_), std::end(precio_), [](int p) { return p < 0; })) {
      l_.error = "La fila de títulos no tiene columnas de precios (" + QStringList(kEncabezados.mid(kNumDescriptivas)).join(", ") + ").";
      return false;
    }
    for (int k = 0; k < compulsa::kNumPrecios; ++k)
      if (precio_[k] < 0) l_.sinColumna << compulsa::TituloArchivo(k, c_.titulosPrecio);
    hallado_ = true;
    return true;
  }
  // A code a spreadsheet read as a number ("45" for "0045"): the one code of the sheet it fits.
  QString deNumero(const QString& k) {
    static const QRegularExpression digitos("^[0-9]+$");
    if (!digitos.match(k).hasMatch()) return {};
    if (!numericos_) {
      numericos_.emplace();
      for (const QString& x : c_.codigos)
        if (digitos.match(x).hasMatch()) {
          QString sinCeros = x;
          while (sinCeros.size() > 1 && sinCeros[0] == '0') sinCeros.remove(0, 1);
          (*numericos_)[sinCeros] << x;
        }
    }
    QString sinCeros = k;
    while (sinCeros.size() > 1 && sinCeros[0] == '0') sinCeros.remove(0, 1);
    const QStringList c = numericos_->value(sinCeros);
    return c.size() == 1 && c[0] != k ? c[0] : QString();
  }

  const Contexto& c_;
  Lectura l_;
  bool hallado_ = false;
  int cCodigo_ = -1, precio_[compulsa::kNumPrecios];
  QHash<QString, size_t> donde_;
  QHash<QString, QList<int>> repetidas_;  // only the codes given more than once
  QStringList orden_;
  QSet<QString> convertidos_;
  std::optional<QHash<QString, QStringList>> numericos_;
};

// A .csv's rows from its text given in pieces of any size.
class ParserCsv {
public:
  ParserCsv(QChar sep, std::function<bool(int, const QStringList&)> f) : sep_(sep), consumidor_(std::move(f)) {}
  // False once the consumer stops.
  bool agregar(QStringView s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
      const QChar ch = s[i];
      if (crPendiente_) {
        crPendiente_ = false;
        if (ch == '\n') continue;
      }
      if (comillaPendiente_) {  // a quote ended the last piece inside quotes: doubled, or the end
        comillaPendiente_ = false;
        if (ch == '"') {
          campo_ += '"';
          continue;
        }
        comillas_ = false;
      }
      if (comillas_) {
        if (ch == '"') {
          if (i + 1 < s.size() && s[i + 1] == '"') {
            campo_ += '"';
            ++i;
          } else if (i + 1 == s.size()) {
            comillaPendiente_ = true;
          } else {
            comillas_ = false;
          }
        } else {
          campo_ += ch;
        }
      } else if (ch == '"') {
        comillas_ = true;
        abierta_ = linea_;
      } else if (ch == sep_) {
        fila_ << campo_;
        campo_.clear();
      } else if (ch == '\n' || ch == '\r') {
        if (ch == '\r') {
          if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
          else if (i + 1 == s.size()) crPendiente_ = true;
        }
        fila_ << campo_;
        campo_.clear();
        if (!emitir()) return false;
      } else {
        campo_ += ch;
      }
    }
    return true;
  }
  // Empty, or why the text cannot be read.
  QString terminar() {
    if (comillaPendiente_) comillas_ = false;
    if (comillas_)
      // Everything after the quote would be one field: the rows after it would be lost unseen.
      return "La fila " + QString::number(abierta_) + " del archivo abre unas comillas que nunca se cierran: el archivo no se puede leer.";
    if (!campo_.isEmpty() || !fila_.isEmpty()) {
      fila_ << campo_;
      campo_.clear();
      emitir();
    }
    return {};
  }

private:
  bool emitir() {
    const bool seguir = consumidor_(linea_, fila_);
    fila_.clear();
    ++linea_;
    return seguir;
  }
  QChar sep_;
  std::function<bool(int, const QStringList&)> consumidor_;
  QStringList fila_;
  QString campo_;
  bool comillas_ = false, comillaPendiente_ = false, crPendiente_ = false;
  int linea_ = 1, abierta_ = 0;
};

}  // namespace

std::vector<QStringList> LeerCsv(const QString& s, QChar sep, QString* error) {
  std::vector<QStringList> out;
  ParserCsv p(sep, [&](int, const QStringList& f) {
    out.push_back(f);
    return true;
  });
  p.agregar(s);
  *error = p.terminar();
  if (!error->isEmpty()) return {};
  return out;
}

Lectura Tabla(const std::vector<QStringList>& celdas, const QStringList& titulosPrecio) {
  Contexto c;
  c.titulosPrecio = titulosPrecio;
  Armador a(c);
  for (size_t r = 0; r < celdas.size() && a.fila(int(r) + 1, celdas[r]);) ++r;
  return a.terminar();
}
namespace {
// Why an .xlsx part is not read: missing, or larger than the limit once uncompressed.
QString parteFalta(const QString& ruta, const QString& nombre) {
  return "El archivo " + ruta + " no es una planilla .xlsx: le falta la parte " + nombre + ".";
}
QString parteDemasiado(const QString& ruta, const QString& nombre) {
  return "El archivo " + ruta + " no se puede leer: su parte " + nombre + " ocupa más de " + QString::number(kMaximoParte / 1048576) +
         " MB al descomprimirla (un archivo dañado o armado para agotar la memoria).";
}

// An .xlsx part, read whole but never past the limit, whatever the zip's directory claims.
// Empty with `error` set when it is missing (`falta`), too large or unreadable.
QByteArray leerDelZip(zip_t* z, const char* nombre, const QString& ruta, QString* error, bool obligatoria) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, nombre, 0, &st) != 0) {
    if (obligatoria) *error = parteFalta(ruta, nombre);
    return {};
  }
  const auto demasiado = [&] { *error = parteDemasiado(ruta, nombre); };
  if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaximoParte)) {
    demasiado();
    return {};
  }
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen(z, nombre, 0), zip_fclose);
  if (!f) {
    *error = "El archivo " + ruta + " está dañado: no se puede abrir su parte " + nombre + ".";
    return {};
  }
  QByteArray b;
  char buf[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
    if (n < 0) {
      *error = "El archivo " + ruta + " está dañado: no se puede leer su parte " + nombre + ".";
      return {};
    }
    if (n == 0) break;
    if (b.size() + n > kMaximoParte) {
      demasiado();
      return {};
    }
    b.append(buf, qsizetype(n));
  }
  return b;
}
// "AB12" -> column 27 (from 0); -1 when it is no reference within a spreadsheet's columns.
int columnaDeReferencia(const QString& ref) {
  int c = 0, letras = 0;
  for (QChar ch : ref) {
    if (!ch.isLetter()) break;
    if (++letras > 3) return -1;
    c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
  }
  return c >= 1 && c <= kMaximoColumna ? c - 1 : -1;
}

// A zip part read piece by piece into an XML reader: the part is never whole in memory, and it
// stops at the size limit whatever the zip's directory claims. `error` says why it stopped early.
class ParteXml {
public:
  ParteXml(zip_t* z, const char* nombre, const QString& ruta, bool obligatoria = false) : nombre_(nombre), ruta_(ruta) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, nombre, 0, &st) != 0) {
      if (obligatoria) error = parteFalta(ruta, nombre);
      fin_ = true;
      return;
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaximoParte)) {
      demasiado();
      return;
    }
    f_ = zip_fopen(z, nombre, 0);
    if (!f_) {
      error = "El archivo " + ruta + " está dañado: no se puede abrir su parte " + nombre + ".";
      fin_ = true;
    }
  }
  ~ParteXml() {
    if (f_) zip_fclose(f_);
  }
  ParteXml(const ParteXml&) = delete;
  ParteXml& operator=(const ParteXml&) = delete;
  // The next token; false at the end of the part or when it cannot be read.
  bool siguiente() {
    if (!error.isEmpty()) return false;
    for (;;) {
      if (x.atEnd() && !x.hasError() && leidos_ > 0) return false;
      x.readNext();
      if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
        if (fin_) {
          if (leidos_ > 0) error = "El archivo " + ruta_ + " está dañado: su parte " + nombre_ + " no es XML válido (termina antes de tiempo).";
          return false;
        }
        cargar();
        continue;
      }
      if (x.hasError()) {
        error = "El archivo " + ruta_ + " está dañado: su parte " + nombre_ + " no es XML válido (línea " + QString::number(x.lineNumber()) + ").";
        return false;
      }
      return !x.atEnd();
    }
  }
  qint64 leidos() const { return leidos_; }
  QXmlStreamReader x;
  QString error;

private:
  void cargar() {
    char buf[256 * 1024];
    const zip_int64_t n = f_ ? zip_fread(f_, buf, sizeof buf) : 0;
    if (n < 0) {
      error = "El archivo " + ruta_ + " está dañado: no se puede leer su parte " + nombre_ + ".";
      fin_ = true;
      return;
    }
    if (n == 0) {
      fin_ = true;
      return;
    }
    leidos_ += n;
    if (leidos_ > kMaximoParte) {
      demasiado();
      return;
    }
    x.addData(QByteArray(buf, qsizetype(n)));
  }
  void demasiado() {
    error = parteDemasiado(ruta_, nombre_);
    fin_ = true;
  }
  QString nombre_, ruta_;
  zip_file_t* f_ = nullptr;
  bool fin_ = false;
  qint64 leidos_ = 0;
};

// The styles whose numbers are dates: the built-in date formats and any format with day, month
// or year letters outside quotes.
QSet<int> estilosFecha(const QByteArray& estilos) {
  QSet<int> fechas, formatos = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
  QXmlStreamReader x(estilos);
  int xf = 0;
  bool enXfs = false;
  while (!estilos.isEmpty() && !x.atEnd()) {
    x.readNext();
    if (x.isStartElement() && x.name() == QLatin1String("numFmt")) {
      QString f = x.attributes().value("formatCode").toString();
      f.remove(QRegularExpression(R"x("[^"]*"|\[[^\]]*\]|\\.)x"));
      if (f.contains(QRegularExpression("[dmyDMY]"))) formatos.insert(x.attributes().value("numFmtId").toInt());
    } else if (x.isStartElement() && x.name() == QLatin1String("cellXfs")) {
      enXfs = true;
    } else if (x.isEndElement() && x.name() == QLatin1String("cellXfs")) {
      enXfs = false;
    } else if (enXfs && x.isStartElement() && x.name() == QLatin1String("xf")) {
      if (formatos.contains(x.attributes().value("numFmtId").toInt())) fechas.insert(xf);
      ++xf;
    }
  }
  return fechas;
}

// The workbook's sheets in their order, as parts of the zip; the first sheet's usual part when
// the workbook does not say.
QStringList partesDeHojas(zip_t* z, const QString& ruta) {
  QString error;
  const QByteArray libro = leerDelZip(z, "xl/workbook.xml", ruta, &error, false);
  const QByteArray rels = leerDelZip(z, "xl/_rels/workbook.xml.rels", ruta, &error, false);
  QHash<QString, QString> destino;
  QXmlStreamReader r(rels);
  while (!rels.isEmpty() && !r.atEnd()) {
    r.readNext();
    if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
      QString t = r.attributes().value("Target").toString();
      t = t.startsWith('/') ? t.mid(1) : "xl/" + t;
      destino.insert(r.attributes().value("Id").toString(), t);
    }
  }
  QStringList hojas;
  QXmlStreamReader w(libro);
  while (!libro.isEmpty() && !w.atEnd()) {
    w.readNext();
    if (!w.isStartElement() || w.name() != QLatin1String("sheet")) continue;
    for (const auto& a : w.attributes())
      if (a.name() == QLatin1String("id") && destino.contains(a.value().toString())) hojas << destino.value(a.value().toString());
  }
  if (hojas.isEmpty()) hojas << "xl/worksheets/sheet1.xml";
  return hojas;
}

Lectura cancelada() {
  Lectura l;
  l.cancelada = true;
  l.error = "Lectura cancelada: no se cambió ningún precio.";
  return l;
}

Lectura leerCsv(const QString& ruta, const Contexto& c) {
  QFile f(ruta);
  if (!f.open(QIODevice::ReadOnly)) return fallo("No se pudo leer el archivo " + ruta + ": " + f.errorString());
  const qint64 total = f.size();
  if (total > kMaximoParte)
    return fallo("El archivo " + ruta + " ocupa más de " + QString::number(kMaximoParte / 1048576) + " MB: no es una compulsa.");
  // The encoding by the mark, else UTF-8 when the whole file is valid, else Windows-1252.
  const QByteArray inicio = f.peek(4);
  const bool utf16 = inicio.startsWith("\xFF\xFE") || inicio.startsWith("\xFE\xFF");
  // The separator is the one that makes a header row of the table in the file's first part: ';'
  // (a Spanish-locale program's), ',' (LibreOffice's default) or a tab.
  // Its first part as text: a character cut at the end of the part is no sign of another encoding.
  QString primeraParte;
  {
    const QByteArray parte = f.peek(256 * 1024);
    QStringDecoder u(utf16 ? QStringConverter::Utf16 : QStringConverter::Utf8);
    primeraParte = u.decode(parte);
    if (u.hasError()) primeraParte = windows1252(parte);
  }
  QChar sep = ';';
  for (const QChar s : {QChar(';'), QChar(','), QChar('\t')}) {
    Armador prueba(c);
    ParserCsv p(s, [&](int linea, const QStringList& fila) { return prueba.fila(linea, fila) && !prueba.hallado(); });
    p.agregar(primeraParte);
    if (prueba.hallado()) {
      sep = s;
      break;
    }
  }
  for (bool latin = false;; latin = true) {
    f.seek(0);
    Armador a(c);
    ParserCsv p(sep, [&](int linea, const QStringList& fila) { return a.fila(linea, fila); });
    QStringDecoder utf(utf16 ? QStringConverter::Utf16 : QStringConverter::Utf8);
    qint64 leidos = 0;
    bool seguir = true, invalido = false;
    while (seguir && !f.atEnd()) {
      QByteArray b = f.read(1024 * 1024);
      if (leidos == 0 && b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
      leidos += b.size();
      QString t;
      if (latin) {
        t = windows1252(b);  // no valid UTF-8: Windows-1252, byte by byte
      } else {
        t = utf.decode(b);
        if (utf.hasError()) {
          invalido = true;
          break;
        }
      }
      seguir = p.agregar(t);
      if (c.progreso && !c.progreso(leidos, total)) return cancelada();
    }
    if (invalido && !latin) continue;  // read again as Windows-1252
    if (seguir) {
      const QString e = p.terminar();
      if (!e.isEmpty()) return fallo(e);
    }
    return a.terminar();
  }
}

}  // namespace

Lectura Leer(const QString& ruta, const QStringList& titulosPrecio) {
  Contexto c;
  c.titulosPrecio = titulosPrecio;
  return Leer(ruta, c);
}

Lectura Leer(const QString& ruta, const Contexto& c) {
  if (QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0) return leerCsv(ruta, c);
  int err = 0;
  std::unique_ptr<zip_t, int (*)(zip_t*)> z(zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &err), zip_close);
  if (!z) return fallo("El archivo " + ruta + " no es una planilla .xlsx que se pueda leer.");
  QString error;
  const QSet<int> fechas = estilosFecha(leerDelZip(z.get(), "xl/styles.xml", ruta, &error, false));
  error.clear();
  const QStringList hojas = partesDeHojas(z.get(), ruta);
  // The progress goes over the shared strings and the sheets, by their uncompressed size.
  qint64 total = 0, hecho = 0;
  const QStringList partes = QStringList(hojas) << "xl/sharedStrings.xml";
  for (const QString& h : partes) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z.get(), h.toUtf8().constData(), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) total += qint64(st.size);
  }
  QElapsedTimer paso;
  paso.start();
  auto avanzar = [&](const ParteXml& p) {
    if (!c.progreso || paso.elapsed() < 20) return true;
    paso.restart();
    return c.progreso(hecho + p.leidos(), std::max(total, hecho + p.leidos()));
  };
  // Shared strings in one text with their ends: no object per string.
  QString textos;
  std::vector<qsizetype> fines;
  {
    ParteXml p(z.get(), "xl/sharedStrings.xml", ruta);
    bool enSi = false, enT = false;
    while (p.siguiente()) {
      const QXmlStreamReader& x = p.x;
      if (x.isStartElement() && x.name() == QLatin1String("si")) enSi = true;
      else if (x.isStartElement() && x.name() == QLatin1String("t")) enT = enSi;
      else if (x.isEndElement() && x.name() == QLatin1String("t")) enT = false;
      else if (x.isEndElement() && x.name() == QLatin1String("si")) {
        enSi = false;
        fines.push_back(textos.size());
      } else if (enT && x.isCharacters()) textos += x.text();
      if (!avanzar(p)) return cancelada();
    }
    if (!p.error.isEmpty()) return fallo(p.error);
    hecho += p.leidos();
  }
  auto compartido = [&](int i) {
    if (i < 0 || size_t(i) >= fines.size()) return QString();
    const qsizetype desde = i == 0 ? 0 : fines[size_t(i) - 1];
    return textos.mid(desde, fines[size_t(i)] - desde);
  };
  Lectura primera;
  for (int h = 0; h < hojas.size(); ++h) {
    const QByteArray nombre = hojas[h].toUtf8();
    ParteXml p(z.get(), nombre.constData(), ruta, true);
    if (!p.error.isEmpty()) return fallo(p.error);
    Armador a(c);
    QStringList celdas;
    int fila = -1, col = -1, estilo = -1;
    QString tipo, formula, valor;
    enum { Nada, Valor, Formula } leyendo = Nada;
    bool conValor = false, seguir = true, algo = false;
    auto guardar = [&](QString v) {
      if (col < 0 || col >= kColumnasLeidas) return;  // far to the right of any table of ours
      while (celdas.size() <= col) celdas << QString();
      celdas[col] = std::move(v);
    };
    while (seguir && p.siguiente()) {
      const QXmlStreamReader& x = p.x;
      algo = true;
      if (x.isCharacters()) {
        if (leyendo == Valor) valor += x.text();
        else if (leyendo == Formula && formula.size() < 200) formula += x.text();
        continue;
      }
      if (x.isEndElement()) {
        if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && leyendo == Valor) {
          leyendo = Nada;
          conValor = true;
          if (col >= kColumnasLeidas) continue;
          QString v = std::move(valor);
          valor.clear();
          if (tipo == "s") {
            v = compartido(v.toInt());
          } else if (tipo.isEmpty() || tipo == "n") {
            bool ok = false;
            const double d = v.toDouble(&ok);  // stored with a point: written back in the tool's locale
            // A date cell holds its serial number: read as the date it shows, never as an amount.
            if (ok && fechas.contains(estilo)) v = QDate(1899, 12, 30).addDays(qint64(d)).toString("dd/MM/yyyy");
            else if (ok) v = basic::NumberText(d);
          }
          guardar(std::move(v));
        } else if (x.name() == QLatin1String("f")) {
          leyendo = Nada;
        } else if (x.name() == QLatin1String("c") && !conValor && !formula.isEmpty()) {
          guardar("=" + corto(formula, 60));  // a formula no program has computed: no value to take
        } else if (x.name() == QLatin1String("row") && fila >= 0) {
          seguir = a.fila(fila + 1, celdas);
          celdas.clear();
          if (!avanzar(p)) return cancelada();
        }
        continue;
      }
      if (!x.isStartElement()) continue;
      if (x.name() == QLatin1String("row")) {
        // The row's number is optional: without it, the row after the last one.
        const QStringView r = x.attributes().value("r");
        fila = r.isEmpty() ? fila + 1 : r.toInt() - 1;
        if (fila < 0 || fila >= kMaximoFila)
          return fallo("El archivo " + ruta + " está dañado: tiene una fila fuera de la planilla (" + r.toString().left(20) + ").");
        col = -1;
      } else if (x.name() == QLatin1String("c") && fila >= 0) {
        // So is the cell's reference: without it, the cell after the last one.
        const QString ref = x.attributes().value("r").toString();
        col = ref.isEmpty() ? col + 1 : columnaDeReferencia(ref);
        if (col < 0 || col >= kMaximoColumna)
          return fallo("El archivo " + ruta + " está dañado: tiene una celda fuera de la planilla (" + ref.left(20) + ").");
        tipo = x.attributes().value("t").toString();
        const QStringView s = x.attributes().value("s");
        estilo = s.isEmpty() ? -1 : s.toInt();
        formula.clear();
        conValor = false;
      } else if (x.name() == QLatin1String("f") && fila >= 0 && col >= 0) {
        leyendo = Formula;
      } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && fila >= 0 && col >= 0) {
        leyendo = Valor;
        valor.clear();
      }
    }
    if (!p.error.isEmpty()) return fallo(p.error);
    hecho += p.leidos();
    if (!algo && hojas.size() == 1) return fallo("El archivo " + ruta + " no tiene hojas.");
    if (a.hallado() || !a.error().isEmpty()) return a.terminar();
    if (h == 0) primera = a.terminar();
  }
  return primera;
}

Revision Revisar(const Lectura& l, const QHash<QString, int>& filaDe, const std::array<QStringList, compulsa::kNumPrecios>& enPantalla,
                 const QStringList& titulosPrecio) {
  Revision v;
  v.valores.reserve(l.filas.size());
  static const QRegularExpression fecha(R"(^\d{1,2}[/-]\d{1,2}[/-]\d{2,4}$)");
  for (const Leida& x : l.filas) {
    v.valores.push_back({x.codigo, QString(), QString()});  // is the article in the sheet?
    const int fila = filaDe.value(x.codigo.trimmed().toUpper(), -1);
    for (int k = 0; k < compulsa::kNumPrecios; ++k) {
      const QString& t = x.precios[size_t(k)];
      const QString columna = compulsa::TituloArchivo(k, titulosPrecio);
      if (t.isEmpty()) {
        // An empty cell leaves the price on screen as it is: the summary says which.
        const QString actual = fila >= 0 ? enPantalla[size_t(k)].value(fila).trimmed() : QString();
        if (!actual.isEmpty() && actual != "0" && !l.sinColumna.contains(columna)) v.conservados << x.codigo + ", " + columna + ": " + actual;
        continue;
      }
      QString e = compulsa::ErrorPrecio(t);
      if (t.startsWith('=')) e = "es una fórmula sin valor calculado (ábrala y guárdela con el programa de planillas).";
      else if (fecha.match(t).hasMatch()) e = "es una fecha, no un precio.";
      if (!e.isEmpty()) {
        v.rechazados << "fila " + QString::number(x.linea) + ", " + x.codigo + ", " + columna + " \"" + t + "\": " + e;
        continue;
      }
      v.valores.push_back({x.codigo, compulsa::kColumnasPrecio[k], t});
    }
  }
  return v;
}

QString Resumen(const QString& archivo, int leidos, const Lectura& l, const QStringList& ausentes, int totalAusentes, const Revision& r,
                bool* limpio) {
  QString resumen = "Se leyeron " + QString::number(leidos) + " precios de " + archivo + ".";
  auto lista = [](const QStringList& l, int total = -1) {
    if (total < 0) total = int(l.size());
    const int vistos = int(std::min<qsizetype>(l.size(), 15));
    QString s = QStringList(l.mid(0, vistos)).join("\r\n");
    if (total > vistos) s += "\r\n(y " + QString::number(total - vistos) + " más)";
    return s;
  };
  for (const QString& c : l.sinColumna)
    resumen += "\r\n\r\nEl archivo no tiene la columna \"" + c + "\" (o se le cambió el nombre): no se leyó ninguno de sus precios.";
  if (!ausentes.isEmpty())
    resumen += "\r\n\r\nArtículos que no están en la compulsa (no se agregaron):\r\n" + lista(ausentes, totalAusentes);
  if (!l.convertidos.isEmpty())
    resumen += "\r\n\r\nCódigos que el programa de planillas convirtió en números, tomados por el único artículo que corresponde:\r\n" +
               lista(l.convertidos);
  if (!r.rechazados.isEmpty()) resumen += "\r\n\r\nPrecios rechazados:\r\n" + lista(r.rechazados);
  if (!r.conservados.isEmpty())
    resumen += "\r\n\r\nCeldas vacías en el archivo: se dejaron los precios que ya tenía la compulsa (escriba 0 para borrar uno):\r\n" +
               lista(r.conservados);
  if (!l.repetidos.isEmpty()) resumen += "\r\n\r\nArtículos repetidos en el archivo (se tomó su última fila):\r\n" + lista(l.repetidos);
  resumen += "\r\n\r\nNada se guarda hasta Grabar.";
  if (limpio)
    *limpio = ausentes.isEmpty() && r.rechazados.isEmpty() && l.repetidos.isEmpty() && l.sinColumna.isEmpty() && r.conservados.isEmpty() &&
              l.convertidos.isEmpty();
  return resumen;
}

std::vector<Fila> FilasDeHoja(const std::vector<QStringList>& filas) {
  std::vector<Fila> salida;
  const compulsa::ColumnasHoja c(filas.empty() ? QStringList() : filas[0]);
  for (size_t r = 1; r < filas.size(); ++r) {
    const QStringList& f = filas[r];
    if (f.value(c.codigo).trimmed().isEmpty()) continue;
    Fila x{f.value(c.codigo), f.value(c.descripcion), f.value(c.presentacion), f.value(c.marca), {}};
    for (int k = 0; k < compulsa::kNumPrecios; ++k) x.precios[size_t(k)] = f.value(c.precio[k]);
    salida.push_back(x);
  }
  return salida;
}

}  // namespace planilla
