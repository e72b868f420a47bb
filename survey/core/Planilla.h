#pragma once
#include "CompulsaLogic.h"
#include <QString>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <array>
#include <vector>

// The sheet as a spreadsheet: written as .xlsx or .csv, and the surveyed prices read back.
namespace planilla {

struct Cabecera {
  QString empresa, numero, fecha, objetivo, usuario, estado;
  QString exportadoPor;  // who wrote the file, when not the sheet's own user
  QStringList titulosPrecio;  // the price columns' names from the configuration ("" keeps "Compulsa n")
};
struct Fila {
  QString codigo, descripcion, presentacion, marca;
  compulsa::PreciosLinea precios;  // as the operator typed them, each read once
};
// The table's column headers, in order.
const QStringList& Encabezados();

// Empty on success, else what went wrong.
QString EscribirXlsx(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas);
QString EscribirCsv(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas);

// Any table with a title above it (the finish preview): the columns in `numericas` (column ->
// decimals shown) hold amounts written in the tool's locale ("12,50"), stored as numbers in an
// .xlsx; rows flagged in `marcadas` are filled as the dialog shows them. Columns are as wide as
// their texts (up to a limit).
QString EscribirTabla(const QString& ruta, const QStringList& titulo, const QStringList& encabezados,
                      const std::vector<QStringList>& filas, const QMap<int, int>& numericas,
                      const std::vector<bool>& marcadas = {});

struct Leida {
  int linea = 0;  // the row in the file, from 1
  QString codigo;
  std::array<QString, compulsa::kNumPrecios> precios;  // the cell's text ("" when empty); numbers in the tool's locale
};
struct Lectura {
  std::vector<Leida> filas;  // one per code: a code repeated keeps its last row
  QStringList repetidos;     // "A0001 (filas 9, 12)" for each code given more than once
  QString error;             // the file could not be read, or has no table of that shape
  // With the sheet's codes given: codes that are not in the sheet (the first ones, and how many),
  // and codes a spreadsheet turned into numbers matched to the one article they fit ("45 → 0045").
  QStringList ausentes;
  int ausentesTotal = 0;
  QStringList convertidos;
  QStringList sinColumna;    // price columns the header row lacks ("Compulsa 2"): none of their prices was read
  bool cancelada = false;
};
// What the reader is given besides the file.
struct Contexto {
  QStringList titulosPrecio;  // the configured names of the price columns, taken as well as "Compulsa n"
  // The sheet's codes, upper case and trimmed: rows of other codes are counted, not kept, so a
  // file of any size holds at most the sheet's rows in memory. Empty: every row is kept.
  QSet<QString> codigos;
  // Called as the file is read (bytes read, bytes in all); false cancels the reading.
  std::function<bool(qint64, qint64)> progreso;
};
// By the file's extension: .xlsx or .csv. The table is found by its header row, wherever it is
// (in an .xlsx, on whichever sheet has it), and its columns by their names, in any order. A file
// larger than the limits below, or damaged, is refused at once with the reason in Spanish. A price
// cell holding a date reads as that date, and a formula without a stored value as its text, so
// that either is refused as a price.
Lectura Leer(const QString& ruta, const QStringList& titulosPrecio = {});
Lectura Leer(const QString& ruta, const Contexto& c);

// A file read against the sheet: the prices to write (and, with no column, the codes to look
// up), what was refused and the prices an empty cell left as they were.
struct Valor {
  QString codigo, columna, texto;  // columna "": only whether the code is in the sheet
};
struct Revision {
  std::vector<Valor> valores;
  QStringList rechazados, conservados;
};
// `enPantalla`: the sheet's price columns as they are now, row by row of `filaDe` (code -> row).
Revision Revisar(const Lectura& l, const QHash<QString, int>& filaDe, const std::array<QStringList, compulsa::kNumPrecios>& enPantalla,
                 const QStringList& titulosPrecio);
// The import's summary for the operator; `limpio` when nothing needs a second look.
QString Resumen(const QString& archivo, int leidos, const Lectura& l, const QStringList& ausentes, int totalAusentes, const Revision& r,
                bool* limpio);

// The sheet's rows (the grid's, row 0 its headers) as the file's rows: those with an article.
std::vector<Fila> FilasDeHoja(const std::vector<QStringList>& filas);

// What a file may hold: a real survey of 100,000 articles stays far below.
inline constexpr qint64 kMaximoParte = 64 * 1024 * 1024;  // an .xlsx part, uncompressed; a .csv file
inline constexpr int kMaximoFila = 1048576;                  // a spreadsheet's rows and columns
inline constexpr int kMaximoColumna = 16384;
inline constexpr int kColumnasLeidas = 256;  // cells further right are not part of the table

// Internals, for the tests. A .csv's text: the encoding by its mark, else UTF-8 when valid,
// else Windows-1252; its separator (';', ',' or tab) the one its header row uses.
QString TextoCsv(const QByteArray& datos);
std::vector<QStringList> LeerCsv(const QString& texto, QChar separador, QString* error);
Lectura Tabla(const std::vector<QStringList>& celdas, const QStringList& titulosPrecio = {});

}  // namespace planilla
