#include "Planilla.h"
#include "CompulsaLogic.h"
#include "Format.h"
#include "Text.h"
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <xlsxwriter.h>
#include <zip.h>
#include <memory>

namespace planilla {

namespace {
const QStringList kEncabezados = {"Código", "Descripción", "Presentación", "Marca", "Compulsa 1", "Compulsa 2", "Compulsa 3"};

// A header as compared: no accents, no blanks, any case ("Código" and "CODIGO" are one).
QString clave(const QString& s) {
  QString n = s.normalized(QString::NormalizationForm_D);
  QString out;
  for (QChar c : n)
    if (c.category() != QChar::Mark_NonSpacing && !c.isSpace()) out += c.toLower();
  return out;
}

QStringList tituloLineas(const Cabecera& c) {
  return {c.empresa, "Compulsa " + c.numero, "Fecha de carga: " + c.fecha, "Lista o grupo: " + c.objetivo,
          "Usuario: " + c.usuario, "Estado: " + c.estado};
}

// A price cell's amount, when the text is one.
bool importe(const QString& t, double* v) { return compulsa::LeerPrecio(t, v); }

QString csvCampo(const QString& s) {
  if (!s.contains(';') && !s.contains('"') && !s.contains('\n') && !s.contains('\r')) return s;
  return '"' + QString(s).replace("\"", "\"\"") + '"';
}
}  // namespace

const QStringList& Encabezados() { return kEncabezados; }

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
  std::array<int, 7> ancho{};
  for (int k = 0; k < kEncabezados.size(); ++k) {
    worksheet_write_string(ws, h, lxw_col_t(k), kEncabezados[k].toUtf8().constData(), encabezado);
    ancho[size_t(k)] = int(kEncabezados[k].size());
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
      if (importe(f.precios[size_t(k)], &v)) worksheet_write_number(ws, r, lxw_col_t(4 + k), v, precio);
      else worksheet_write_blank(ws, r, lxw_col_t(4 + k), precio);
    }
    ++r;
  }
  for (int k = 0; k < 7; ++k) worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), std::min(60, ancho[size_t(k)] + 2) * 1.1, nullptr);
  worksheet_freeze_panes(ws, h + 1, 0);
  // Only the prices are for typing.
  worksheet_protect(ws, nullptr, nullptr);
  const lxw_error e = workbook_close(wb);
  return e == LXW_NO_ERROR ? QString() : "No se pudo escribir el archivo " + ruta + ": " + QString::fromUtf8(lxw_strerror(e));
}

QString EscribirCsv(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas) {
  QFile f(ruta);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return "No se pudo crear el archivo " + ruta + ": " + f.errorString();
  QString s = QString(QChar(0xFEFF));  // spreadsheet programs read UTF-8 by the mark
  for (const QString& l : tituloLineas(c)) s += csvCampo(l) + "\r\n";
  s += "\r\n" + kEncabezados.join(';') + "\r\n";
  for (const Fila& x : filas) {
    QStringList campos = {csvCampo(x.codigo.trimmed()), csvCampo(x.descripcion), csvCampo(x.presentacion), csvCampo(x.marca)};
    for (const QString& p : x.precios) {
      double v = 0;
      campos << (importe(p, &v) ? QString::number(v, 'f', 2).replace('.', ',') : QString());
    }
    s += campos.join(';') + "\r\n";
  }
  if (f.write(s.toUtf8()) < 0) return "No se pudo escribir el archivo " + ruta + ": " + f.errorString();
  return {};
}

std::vector<QStringList> LeerCsv(const QByteArray& datos) {
  QString s = QString::fromUtf8(datos);
  if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
  std::vector<QStringList> out;
  QStringList fila;
  QString campo;
  bool comillas = false;
  for (int i = 0; i < s.size(); ++i) {
    const QChar ch = s[i];
    if (comillas) {
      if (ch == '"' && i + 1 < s.size() && s[i + 1] == '"') { campo += '"'; ++i; }
      else if (ch == '"') comillas = false;
      else campo += ch;
    } else if (ch == '"') {
      comillas = true;
    } else if (ch == ';') {
      fila << campo;
      campo.clear();
    } else if (ch == '\n' || ch == '\r') {
      if (ch == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
      fila << campo;
      out.push_back(fila);
      fila.clear();
      campo.clear();
    } else {
      campo += ch;
    }
  }
  if (!campo.isEmpty() || !fila.isEmpty()) {
    fila << campo;
    out.push_back(fila);
  }
  return out;
}

Lectura Tabla(const std::vector<QStringList>& celdas) {
  Lectura l;
  const QString cCodigo = clave("Código");
  for (size_t r = 0; r < celdas.size(); ++r) {
    QHash<QString, int> col;
    for (int c = 0; c < celdas[r].size(); ++c) col.insert(clave(celdas[r][c]), c);
    if (!col.contains(cCodigo)) continue;
    int precio[3];
    for (int k = 0; k < 3; ++k) precio[k] = col.value(clave("Compulsa " + QString::number(k + 1)), -1);
    if (precio[0] < 0 && precio[1] < 0 && precio[2] < 0) {
      l.error = "La fila de títulos no tiene columnas de precios (Compulsa 1, Compulsa 2, Compulsa 3).";
      return l;
    }
    for (size_t i = r + 1; i < celdas.size(); ++i) {
      const QStringList& f = celdas[i];
      Leida x;
      x.linea = int(i) + 1;
      x.codigo = f.value(col.value(cCodigo)).trimmed();
      if (x.codigo.isEmpty()) continue;
      for (int k = 0; k < 3; ++k) x.precios[size_t(k)] = precio[k] < 0 ? QString() : f.value(precio[k]).trimmed();
      l.filas.push_back(x);
    }
    return l;
  }
  l.error = "El archivo no tiene una fila de títulos con la columna \"Código\".";
  return l;
}

namespace {
QByteArray leerDelZip(zip_t* z, const char* nombre) {
  zip_stat_t st;
  if (zip_stat(z, nombre, 0, &st) != 0) return {};
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> f(zip_fopen(z, nombre, 0), zip_fclose);
  if (!f) return {};
  QByteArray b(qsizetype(st.size), '\0');
  const zip_int64_t n = zip_fread(f.get(), b.data(), st.size);
  if (n < 0) return {};
  b.resize(qsizetype(n));
  return b;
}
int columnaDeReferencia(const QString& ref) {
  int c = 0;
  for (QChar ch : ref) {
    if (!ch.isLetter()) break;
    c = c * 26 + (ch.toUpper().unicode() - 'A' + 1);
  }
  return c - 1;
}
}  // namespace

Lectura Leer(const QString& ruta) {
  if (QFileInfo(ruta).suffix().compare("csv", Qt::CaseInsensitive) == 0) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {{}, "No se pudo leer el archivo " + ruta + ": " + f.errorString()};
    return Tabla(LeerCsv(f.readAll()));
  }
  int err = 0;
  std::unique_ptr<zip_t, int (*)(zip_t*)> z(zip_open(QFile::encodeName(ruta).constData(), ZIP_RDONLY, &err), zip_close);
  if (!z) return {{}, "El archivo " + ruta + " no es una planilla .xlsx que se pueda leer."};
  // Shared strings, then the first sheet's cells.
  QStringList compartidos;
  {
    QXmlStreamReader x(leerDelZip(z.get(), "xl/sharedStrings.xml"));
    QString actual;
    bool enSi = false;
    while (!x.atEnd()) {
      x.readNext();
      if (x.isStartElement() && x.name() == QLatin1String("si")) { enSi = true; actual.clear(); }
      else if (x.isStartElement() && x.name() == QLatin1String("t") && enSi) actual += x.readElementText();
      else if (x.isEndElement() && x.name() == QLatin1String("si")) { enSi = false; compartidos << actual; }
    }
  }
  const QByteArray hoja = leerDelZip(z.get(), "xl/worksheets/sheet1.xml");
  if (hoja.isEmpty()) return {{}, "El archivo " + ruta + " no tiene hojas."};
  std::vector<QStringList> celdas;
  QXmlStreamReader x(hoja);
  int fila = -1, col = 0;
  QString tipo;
  while (!x.atEnd()) {
    x.readNext();
    if (!x.isStartElement()) continue;
    if (x.name() == QLatin1String("row")) {
      fila = x.attributes().value("r").toInt() - 1;
      if (fila < 0) fila = int(celdas.size());
      if (int(celdas.size()) <= fila) celdas.resize(size_t(fila) + 1);
    } else if (x.name() == QLatin1String("c") && fila >= 0) {
      col = columnaDeReferencia(x.attributes().value("r").toString());
      tipo = x.attributes().value("t").toString();
    } else if ((x.name() == QLatin1String("v") || x.name() == QLatin1String("t")) && fila >= 0 && col >= 0) {
      QString v = x.readElementText();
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
  if (x.hasError()) return {{}, "El archivo " + ruta + " está dañado: " + x.errorString()};
  return Tabla(celdas);
}

}  // namespace planilla
