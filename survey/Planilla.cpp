/*
 * Writes a header block and a price table to a protected .xlsx, or through the generic table
 * writer, and reads such a file back from .csv or .xlsx. EscribirXlsx lays out the title lines, a
 * blank row, the header row and one row per Fila, and unlocks only the price cells. EscribirCsv
 * formats prices as text and hands the rows to EscribirTabla, which picks CSV or xlsx by the
 * file's suffix. Leer turns a CSV (via TextoCsv and LeerCsv) or the first sheet of an xlsx zip
 * into a grid of strings. Tabla then finds the header row in that grid and collects rows by code;
 * kMaximoParte, kMaximoFila and kMaximoColumna bound what is read.
 */
#include "Planilla.h"
#include "CompulsaLogic.h"
#include "Format.h"
#include "Text.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <xlsxwriter.h>
#include <zip.h>
#include <memory>

namespace planilla {

namespace {
// This column order is the layout both writers use and the names Tabla looks for; indices 4 to 6
// are the three price columns, which encabezados may rename.
const QStringList kEncabezados = {"Código", "Descripción", "Presentación", "Marca", "Compulsa 1", "Compulsa 2", "Compulsa 3"};

// A header as compared: no accents, no blanks, any case ("Código" and "CODIGO" are one).
QString clave(const QString& s) {
  // Form D splits "ó" into "o" plus a combining accent, which the loop drops as a non-spacing
  // mark; "Códi go" thus becomes "codigo".
  QString n = s.normalized(QString::NormalizationForm_D);
  QString out;
  for (QChar c : n)
    if (c.category() != QChar::Mark_NonSpacing && !c.isSpace()) out += c.toLower();
  return out;
}

// The first line is written bold in the xlsx; the exporter line is added only when set, so the
// line count varies and the header row's position is derived from it.
QStringList tituloLineas(const Cabecera& c) {
  QStringList l = {c.empresa, "Compulsa " + c.numero, "Fecha de carga: " + c.fecha, "Lista o grupo: " + c.objetivo,
                   "Usuario: " + c.usuario, "Estado: " + c.estado};
  if (!c.exportadoPor.isEmpty()) l << "Exportado por: " + c.exportadoPor;
  return l;
}

// A price cell's amount, when the text is one.
bool importe(const QString& t, double* v) { return compulsa::LeerPrecio(t, v); }

// A field is quoted only when it holds ';', a quote or a line break, and inner quotes are doubled:
// a"b becomes "a""b".
QString csvCampo(const QString& s) {
  if (!s.contains(';') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
  return '"' + QString(s).replace("\"", "\"\"") + '"';
}
}  // namespace

const QStringList& Encabezados() { return kEncabezados; }

namespace {
// The headers of the file: the configured names of the price columns in place of "Compulsa n".
QStringList encabezados(const Cabecera& c) {
  // With titulosPrecio {"Lunes", "", " Martes "} the last three headers are "Lunes", "Compulsa 2",
  // "Martes"; value(k) gives an empty string past the list's end, so a short list keeps the
  // defaults.
  QStringList h = kEncabezados;
  for (int k = 0; k < 3; ++k)
    if (!c.titulosPrecio.value(k).trimmed().isEmpty()) h[4 + k] = c.titulosPrecio.value(k).trimmed();
  return h;
}
}  // namespace

// Returns an empty string on success, else a message. With six title lines, the headers go on row
// 7 and the data starts on row 8.
QString EscribirXlsx(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas) {
  // workbook_close writes the file, so failures while writing are reported only at the end.
  lxw_workbook* wb = workbook_new(QFile::encodeName(ruta).constData());
  if (!wb) return "No se pudo crear el archivo " + ruta + ".";
  lxw_worksheet* ws = workbook_add_worksheet(wb, "Compulsa");
  lxw_format* negrita = workbook_add_format(wb);
  format_set_bold(negrita);
  lxw_format* encabezado = workbook_add_format(wb);
  format_set_bold(encabezado);
  format_set_bottom(encabezado, LXW_BORDER_THIN);
  lxw_format* texto = workbook_add_format(wb);
  // The "@" text format keeps what is later typed into the code and text cells as text.
  format_set_num_format(texto, "@");
  lxw_format* precio = workbook_add_format(wb);
  format_set_num_format(precio, "0.00");
  // Left unlocked so that once worksheet_protect runs, the price cells stay editable while every
  // other cell is locked.
  format_set_unlocked(precio);
  const QStringList titulo = tituloLineas(c);
  for (int i = 0; i < titulo.size(); ++i)
    worksheet_write_string(ws, lxw_row_t(i), 0, titulo[i].toUtf8().constData(), i == 0 ? negrita : nullptr);
  // The + 1 leaves one blank row between the title lines and the headers.
  const lxw_row_t h = lxw_row_t(titulo.size() + 1);
  // The widest text per column in characters; price columns only count their header, since amounts
  // are numbers.
  std::array<int, 7> ancho{};
  const QStringList titulos = encabezados(c);
  for (int k = 0; k < titulos.size(); ++k) {
    worksheet_write_string(ws, h, lxw_col_t(k), titulos[k].toUtf8().constData(), encabezado);
    ancho[size_t(k)] = int(titulos[k].size());
  }
  lxw_row_t r = h + 1;
  for (const Fila& f : filas) {
    const QString t[4] = {f.codigo.trimmed(), f.descripcion, f.presentacion, f.marca};
    for (int k = 0; k < 4; ++k) {
      worksheet_write_string(ws, r, lxw_col_t(k), t[k].toUtf8().constData(), texto);
      ancho[size_t(k)] = std::max(ancho[size_t(k)], int(t[k].size()));
    }
    for (int k = 0; k < 3; ++k) {
      double v = 0;
      // A price that LeerPrecio rejects becomes a blank cell that still carries the unlocked price
      // format, so it can be typed.
      if (importe(f.precios[size_t(k)], &v)) worksheet_write_number(ws, r, lxw_col_t(4 + k), v, precio);
      else worksheet_write_blank(ws, r, lxw_col_t(4 + k), precio);
    }
    ++r;
  }
  // Width is the longest text plus 2, capped at 60, times 1.1: a longest text of 10 characters
  // gives 13.2.
  for (int k = 0; k < 7; ++k) worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(60, ancho[size_t(k)] + 2) * 1.1, nullptr);
  // Freezes the rows above the first data row, so the title and headers stay visible while
  // scrolling.
  worksheet_freeze_panes(ws, h + 1, 0);
  // Only the prices are for typing.
  worksheet_protect(ws, nullptr, nullptr);
  const lxw_error e = workbook_close(wb);
  return e == LXW_NO_ERROR ? QString() : "No se pudo escribir el archivo " + ruta + ": " + QString::fromUtf8(lxw_strerror(e));
}

// Writes the same rows as EscribirXlsx but as text: a price read as 12.5 becomes "12,50", and an
// unreadable one becomes an empty field.
QString EscribirCsv(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas) {
  std::vector<QStringList> tabla;
  tabla.reserve(filas.size());
  for (const Fila& x : filas) {
    QStringList campos = {x.codigo.trimmed(), x.descripcion, x.presentacion, x.marca};
    for (const QString& p : x.precios) {
      double v = 0;
      campos << (importe(p, &v) ? QString::number(v, 'f', 2).replace('.', ',') : QString());
    }
    tabla.push_back(campos);
  }
  // A .csv path: the table's own writer, which gives the mark spreadsheet programs read UTF-8 by.
  return EscribirTabla(ruta, tituloLineas(c), encabezados(c), tabla, {});
}

// Chooses the encoding by byte order mark, then tries strict UTF-8, and only when that fails falls
// back to Windows-1252.
QString TextoCsv(const QByteArray& d) {
  // Drops the UTF-8 mark so it does not end up in the first header.
  if (d.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(d.mid(3));
  if (d.startsWith("\xFF\xFE") || d.startsWith("\xFE\xFF")) {
    QStringDecoder u(QStringConverter::Utf16);  // the mark tells the byte order
    return u.decode(d);
  }
  // Stateless decoding sets hasError on any invalid sequence, which sends the bytes to the
  // single-byte fallback below.
  QStringDecoder u8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  const QString t = u8.decode(d);
  if (!u8.hasError()) return t;
  // Windows-1252: Latin-1 but for 0x80-0x9F, where a Spanish-locale spreadsheet program keeps
  // its curly quotes, dashes and the euro sign.
  static const char16_t k80[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                   0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                   0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
  QString w;
  w.reserve(d.size());
  // Bytes below 0x80 and from 0xA0 up keep their own code point; only the 32 bytes from 0x80 to
  // 0x9F go through the table.
  for (const char c : d) {
    const auto b = static_cast<unsigned char>(c);
    w += b >= 0x80 && b < 0xA0 ? QChar(k80[b - 0x80]) : QChar(b);
  }
  return w;
}

// A ".csv" suffix in any case gives a semicolon text file; any other path gives an xlsx. numericas
// maps a column index to its number of decimals, and marcadas flags rows by index, with rows past
// its end unmarked. Returns an empty string on success.
QString EscribirTabla(const QString& ruta, const QStringList& titulo, const QStringList& encabezados,
                      const std::vector<QStringList>& filas, const QMap<int, int>& numericas, const std::vector<bool>& marcadas) {
  if (QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0) {
    QFile f(ruta);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "No se pudo crear el archivo " + ruta + ": " + f.errorString();
    QString s = QString(QChar(0xFEFF));  // spreadsheet programs read UTF-8 by the mark
    for (const QString& l : titulo) s += csvCampo(l) + "\r\n";
    QStringList h;
    for (const QString& e : encabezados) h << csvCampo(e);
    // The blank line before the headers mirrors the blank row in the xlsx layout.
    s += "\r\n" + h.join(';') + "\r\n";
    for (const QStringList& x : filas) {
      QStringList c;
      for (const QString& t : x) c << csvCampo(t);
      s += c.join(';') + "\r\n";
    }
    // The whole text is built in memory with CRLF line ends and written in one call.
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
    // Two decimals give "#,##0.00"; zero gives "#,##0".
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
        worksheet_write_number(ws, r, lxw_col_t(k), basic::CDblText(x[k]), (m ? numeroMarcado : numero)[numericas[k]]);
      else worksheet_write_string(ws, r, lxw_col_t(k), x[k].toUtf8().constData(), m ? marcado : nullptr);
    }
    ++r;
  }
  // Longest text capped at 60, plus 2; no 1.1 factor is applied here, unlike EscribirXlsx.
  for (int k = 0; k < ancho.size(); ++k) worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(ancho[k], 60) + 2.0, nullptr);
  worksheet_freeze_panes(ws, h + 1, 0);
  const lxw_error e = workbook_close(wb);
  return e == LXW_NO_ERROR ? QString() : "No se pudo escribir el archivo " + ruta + ": " + QString::fromUtf8(lxw_strerror(e));
}

// Quoted fields may hold the separator, line breaks and doubled quotes. Each of \n, \r and \r\n
// ends a row, and an empty line gives a row with one empty field. On an unclosed quote it sets
// *error and returns no rows, so error must be non-null.
std::vector<QStringList> LeerCsv(const QString& s, QChar sep, QString* error) {
  std::vector<QStringList> out;
  QStringList fila;
  QString campo;
  bool comillas = false;
  int abierta = 0;  // the row where the open quote began
  for (int i = 0; i < s.size(); ++i) {
    const QChar ch = s[i];
    if (comillas) {
      // A doubled quote inside quotes is one literal quote.
      if (ch == '"' && i + 1 < s.size() && s[i + 1] == '"') { campo += '"'; ++i; }
      else if (ch == '"') comillas = false;
      else campo += ch;
    } else if (ch == '"') {
      // A quote in mid-field still opens quoting: a"b;c" reads as the single field ab;c.
      comillas = true;
      // The 1-based number of the row being read, used in the error message.
      abierta = int(out.size()) + 1;
    } else if (ch == sep) {
      fila << campo;
      campo.clear();
    } else if (ch == '\n' || ch == '\r') {
      // Consumes \r\n as a single line break.
      if (ch == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      fila << campo;
      out.push_back(fila);
      fila.clear();
      campo.clear();
    } else {
      campo += ch;
    }
  }
  if (comillas) {
    // Everything after the quote would be one field: the rows after it would be lost unseen.
    *error = "La fila " + QString::number(abierta) + " del archivo abre unas comillas que nunca se cierran: el archivo no se puede leer.";
    return {};
  }
  // Keeps a last row that has no final line break; text that ends with one adds no empty row.
  if (!campo.isEmpty() || !fila.isEmpty()) {
    fila << campo;
    out.push_back(fila);
  }
  return out;
}

// Takes the first row that holds a "Código" header, as compared by clave, maps each price column
// by its "Compulsa n" name or else by its configured title, and reads every later row that has a
// code. Codes compare without case, and a repeated code replaces the earlier entry in its first
// position.
Lectura Tabla(const std::vector<QStringList>& celdas, const QStringList& titulosPrecio) {
  Lectura l;
  const QString cCodigo = clave("Código");
  for (size_t r = 0; r < celdas.size(); ++r) {
    QHash<QString, int> col;
    // When a header repeats, insert overwrites, so the last column with that name is used.
    for (int c = 0; c < celdas[r].size(); ++c) col.insert(clave(celdas[r][c]), c);
    // Rows above the header, such as the title lines, are skipped.
    if (!col.contains(cCodigo)) continue;
    int precio[3];
    for (int k = 0; k < 3; ++k) {
      precio[k] = col.value(clave("Compulsa " + QString::number(k + 1)), -1);
      if (precio[k] < 0 && !titulosPrecio.value(k).trimmed().isEmpty()) precio[k] = col.value(clave(titulosPrecio.value(k)), -1);
    }
    // Fails only when no price column is found; one or two are enough.
    if (precio[0] < 0 && precio[1] < 0 && precio[2] < 0) {
      l.error = "La fila de títulos no tiene columnas de precios (Compulsa 1, Compulsa 2, Compulsa 3).";
      return l;
    }
    QHash<QString, size_t> donde;        // code -> its row in l.filas
    QHash<QString, QList<int>> lineas;  // code -> every file row that gives it
    QStringList orden;                   // repeated codes, as first repeated
    for (size_t i = r + 1; i < celdas.size(); ++i) {
      const QStringList& f = celdas[i];
      Leida x;
      x.linea = int(i) + 1;
      x.codigo = f.value(col.value(cCodigo)).trimmed();
      if (x.codigo.isEmpty()) continue;
      // A price column that is absent, or missing from a short row, gives an empty price.
      for (int k = 0; k < 3; ++k) x.precios[size_t(k)] = precio[k] < 0 ? QString() : f.value(precio[k]).trimmed();
      const QString k = x.codigo.toUpper();
      QList<int>& en = lineas[k];
      en << x.linea;
      if (auto it = donde.constFind(k); it != donde.constEnd()) {
        // A code is added only on its second occurrence, so each repeated code is listed once, in
        // the order its first repeat appears.
        if (en.size() == 2) orden << k;
        l.filas[*it] = x;  // the last row of a code is the one taken
        continue;
      }
      donde.insert(k, l.filas.size());
      l.filas.push_back(x);
    }
    for (const QString& k : orden) {
      QStringList n;
      for (int x : lineas[k]) n << QString::number(x);
      // Gives, for example, "A1 (filas 4, 9, 12)"; the code is shown as spelled in its last row.
      l.repetidos << l.filas[donde[k]].codigo + " (filas " + n.join(", ") + ")";
    }
    return l;
  }
  l.error = "El archivo no tiene una fila de títulos con la columna \"Código\".";
  return l;
}

namespace {
// An .xlsx part, read whole but never past the limit, whatever the zip's directory claims.
// Empty with `error` set when it is missing (`falta`), too large or unreadable.
QByteArray leerDelZip(zip_t* z, const char* nombre, const QString& ruta, QString* error, bool obligatoria) {
  // A missing part sets an error only when obligatoria; a missing optional part returns empty with
  // error untouched.
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, nombre, 0, &st) != 0) {
    if (obligatoria) *error = "El archivo " + ruta + " no es una planilla .xlsx: le falta la parte " + nombre + ".";
    return {};
  }
  const auto demasiado = [&] {
    *error = "El archivo " + ruta + " no se puede leer: su parte " + nombre + " ocupa más de " + QString::number(kMaximoParte / 1048576) +
             " MB al descomprimirla (un archivo dañado o armado para agotar la memoria).";
  };
  // The directory's size is checked when known, but the read loop below also counts the real
  // bytes.
  if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaximoParte)) {
    demasiado();
    return {};
  }
  // The unique_ptr closes the part on every return path.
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
    // Checked before appending, so b never grows past kMaximoParte.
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
  // Letters are read in base 26 with A as 1, so "AB" gives 1*26 + 2 = 28 and returns 27. More than
  // three letters give -1, and reading stops at the first non-letter.
  int c = 0, letras = 0;
  for (QChar ch : ref) {
    if (!ch.isLetter()) break;
    if (++letras > 3) return -1;
    c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
  }
  return c >= 1 && c <= kMaximoColumna ? c - 1 : -1;
}
QString danado(const QString& ruta, const char* parte, const QXmlStreamReader& x) {
  // The line number is where the reader stopped on the error.
  return "El archivo " + ruta + " está dañado: su parte " + parte + " no es XML válido (línea " + QString::number(x.lineNumber()) + ").";
}
}  // namespace

// Returns either the table read by Tabla or a Lectura that carries only an error message.
Lectura Leer(const QString& ruta, const QStringList& titulosPrecio) {
  if (QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {{}, {}, "No se pudo leer el archivo " + ruta + ": " + f.errorString()};
    // The size is checked before readAll, which bounds the memory used.
    if (f.size() > kMaximoParte)
      return {{}, {}, "El archivo " + ruta + " ocupa más de " + QString::number(kMaximoParte / 1048576) + " MB: no es una compulsa."};
    const QString texto = TextoCsv(f.readAll());
    // The separator is the one that makes a header row of the table: ';' (a Spanish-locale
    // program's), ',' (LibreOffice's default) or a tab.
    Lectura primera;
    // A comma-separated file read with ';' yields one field per row and no "Código" header, so the
    // ',' pass is tried next. An unclosed quote stops the search with any separator.
    for (const QChar sep : {QChar(';'), QChar(','), QChar('\t')}) {
      QString error;
      const auto celdas = LeerCsv(texto, sep, &error);
      if (!error.isEmpty()) return {{}, {}, error};
      Lectura l = Tabla(celdas, titulosPrecio);
      if (l.error.isEmpty()) return l;
      // When no separator works, the ';' attempt's error is the one reported.
      if (sep == ';') primera = l;
    }
    return primera;
  }
  int err = 0;
  std::unique_ptr<zip_t, int (*)(zip_t*)> z(zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &err), zip_close);
  if (!z) return {{}, {}, "El archivo " + ruta + " no es una planilla .xlsx que se pueda leer."};
  QString error;
  // Shared strings, then the first sheet's cells.
  QStringList compartidos;
  {
    // This part is optional: when it is absent, datos is empty, the loop is skipped and the list
    // stays empty.
    const QByteArray datos = leerDelZip(z.get(), "xl/sharedStrings.xml", ruta, &error, false);
    if (!error.isEmpty()) return {{}, {}, error};
    QXmlStreamReader x(datos);
    QString actual;
    bool enSi = false;
    while (!datos.isEmpty() && !x.atEnd()) {
      x.readNext();
      // A formatted string has several t runs inside one si, so they are joined. A cell's index
      // counts si elements in order.
      if (x.isStartElement() && x.name() == QLatin1String("si")) { enSi = true; actual.clear(); }
      else if (x.isStartElement() && x.name() == QLatin1String("t") && enSi) actual += x.readElementText();
      else if (x.isEndElement() && x.name() == QLatin1String("si")) { enSi = false; compartidos << actual; }
    }
    if (x.hasError()) return {{}, {}, danado(ruta, "xl/sharedStrings.xml", x)};
  }
  const QByteArray hoja = leerDelZip(z.get(), "xl/worksheets/sheet1.xml", ruta, &error, true);
  if (!error.isEmpty()) return {{}, {}, error};
  // The sheet part exists but is empty.
  if (hoja.isEmpty()) return {{}, {}, "El archivo " + ruta + " no tiene hojas."};
  std::vector<QStringList> celdas;
  QXmlStreamReader x(hoja);
  int fila = -1, col = -1;
  QString tipo;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    if (x.name() == QLatin1String("row")) {
      // The row's number is optional: without it, the row after the last one.
      const QStringView r = x.attributes().value("r");
      // r is 1-based and stored 0-based; a non-numeric r converts to 0, gives -1 and is rejected
      // below.
      fila = r.isEmpty() ? int(celdas.size()) : r.toInt() - 1;
      if (fila < 0 || fila >= kMaximoFila)
        return {{}, {}, "El archivo " + ruta + " está dañado: tiene una fila fuera de la planilla (" + r.toString().left(20) + ")."};
      // Skipped rows stay as empty lists in the grid.
      if (int(celdas.size()) <= fila) celdas.resize(size_t(fila) + 1);
      // Reset per row, so a first cell without a reference lands in column 0.
      col = -1;
    } else if (x.name() == QLatin1String("c") && fila >= 0) {
      // So is the cell's reference: without it, the cell after the last one.
      const QString ref = x.attributes().value("r").toString();
      // A reference such as "AB12" gives 27; a malformed one gives -1 and is rejected below.
      col = ref.isEmpty() ? col + 1 : columnaDeReferencia(ref);
      if (col < 0 || col >= kMaximoColumna)
        return {{}, {}, "El archivo " + ruta + " está dañado: tiene una celda fuera de la planilla (" + ref.left(20) + ")."};
      tipo = x.attributes().value("t").toString();
    } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && fila >= 0 && col >= 0) {
      QString v = x.readElementText();
      // The text is read first so the reader moves past the element even when the cell is dropped.
      if (col >= kColumnasLeidas) continue;  // far to the right of any table of ours
      // An index out of range gives an empty string through value().
      if (tipo == "s") v = compartidos.value(v.toInt());
      else if (tipo.isEmpty() || tipo == "n") {
        bool ok = false;
        const double d = v.toDouble(&ok);  // stored with a point: written back in the tool's locale
        if (ok) v = basic::NumberText(d);
      }
      QStringList& f = celdas[size_t(fila)];
      while (f.size() <= col) f << QString();
      f[col] = v;
    }
  }
  if (x.hasError()) return {{}, {}, danado(ruta, "xl/worksheets/sheet1.xml", x)};
  // The grid goes through the same Tabla as a CSV, so both formats follow the same header and code
  // rules.
  return Tabla(celdas, titulosPrecio);
}

}  // namespace planilla
