#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

// The sheet as a spreadsheet: written as .xlsx or .csv, and the surveyed prices read back.
namespace planilla {

struct Cabecera {
  QString empresa, numero, fecha, objetivo, usuario, estado;
};
struct Fila {
  QString codigo, descripcion, presentacion, marca;
  std::array<QString, 3> precios;  // as the operator typed them; empty when empty
};
// The table's column headers, in order.
const QStringList& Encabezados();

// Empty on success, else what went wrong.
QString EscribirXlsx(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas);
QString EscribirCsv(const QString& ruta, const Cabecera& c, const std::vector<Fila>& filas);

struct Leida {
  int linea = 0;  // the row in the file, from 1
  QString codigo;
  std::array<QString, 3> precios;  // the cell's text ("" when empty); numbers in the tool's locale
};
struct Lectura {
  std::vector<Leida> filas;
  QString error;  // the file could not be read, or has no table of that shape
};
// By the file's extension: .xlsx or .csv. The table is found by its header row, wherever it is,
// and its columns by their names, in any order.
Lectura Leer(const QString& ruta);

// Internals shared by both formats, for the tests.
std::vector<QStringList> LeerCsv(const QByteArray& datos);
Lectura Tabla(const std::vector<QStringList>& celdas);

}  // namespace planilla
