#pragma once
#include <QString>
#include <QMetaType>
#include <QStringList>
#include "Precio.h"
#include <array>
#include <functional>
#include <iterator>
#include <vector>

// The survey sheet's statements and texts, without widgets.
namespace compulsa {

// Shown when articles are added anywhere but on the grid's last page.
inline const QString kMensajeUltimaPagina =
    "Para agregar artículos a la lista deberá moverse al final de la misma.\r\nUna vez allí vuelva a intentarlo.";

// The list selector's entries: a list (name, 100 blanks, code), the separator, a group.
enum class Entrada { Lista, Separador, Grupo };
QString EntradaLista(const QString& nombre, const QString& codigo);
QString EntradaSeparador();
QString EntradaGrupo(const QString& grupo);
Entrada TipoEntrada(const QString& texto);
// What the selector shows of an entry: the name, and a list's code, without the markers.
QString TextoVisible(const QString& entrada);
QString CodigoLista(const QString& texto);   // last four characters, trimmed
QString NombreGrupo(const QString& texto);   // first ten characters, trimmed

// A lookup the sheet opens: what it lists (a table or a statement), the field it gives back, the
// key it lists by ("" none), whether it keeps its own list of returned fields, whether it is a
// tree, and whether the value is trimmed.
struct Consulta {
  const char* sql;
  const char* campo;
  const char* clave;
  bool propia;
  bool arbol;
  bool recortar;
};
namespace consultas {
inline constexpr Consulta kArticulos{"V_MA_ARTICULOS", "IdArticulo", "", true, false, true};
inline constexpr Consulta kDescripciones{"SELECT Descripcion, IDARTICULO FROM V_MA_ARTICULOS ORDER BY Descripcion", "DESCRIPCION", "", true,
                                         false, true};
// The suppliers that are not given up, for the filter and for Insertar alike.
inline constexpr Consulta kProveedores{"VT_PROVEEDORES", "CODIGO", "", false, false, false};
inline constexpr Consulta kRubros{"V_TA_RUBROS", "IdRUBRO", "", false, false, true};
inline constexpr Consulta kMarcas{"V_TA_TIPOARTICULO", "IdTIPO", "", false, false, true};
inline constexpr Consulta kFamilias{"SELECT IDFAMILIA, DESCRIPCION FROM V_TA_FAMILIAS", "IDFAMILIA", "", false, true, true};
// Insertar's: by name.
inline constexpr Consulta kRubrosPorNombre{"SELECT DESCRIPCION, IDRUBRO FROM V_TA_RUBROS ORDER BY DESCRIPCION", "IdRubro", "IDRUBRO", false,
                                           false, true};
inline constexpr Consulta kMarcasPorNombre{"SELECT DESCRIPCION, IDTIPO FROM V_TA_TIPOARTICULO ORDER BY DESCRIPCION", "IdTipo", "IDTIPO",
                                           false, false, true};
inline constexpr Consulta kProveedoresInsertar{"VT_PROVEEDORES", "CODIGO", "", false, false, true};
inline constexpr Consulta kCompulsas{"SELECT idcompulsa,fechacarga, finalizado, usuario, idlista,grupo FROM v_mv_compulsa ", "Idcompulsa",
                                     "", false, false, true};
}  // namespace consultas

// The filters of "Cargar Lista", one row each: the field and its caption, its tag, the lookup its
// right button opens, the column of the availability view it filters, the stored width a typed
// code is padded to (0: as typed), the comparison, and its place in the filter frame. A new
// filter is one row here (and, if it needs one, its lookup above).
enum class Lado { Desde, Hasta, Fila };  // left of a pair, right of a pair, the whole row
struct Filtro {
  const char* campo;
  const char* caption;
  const char* tag;
  const Consulta* consulta;
  const char* columna;
  int ancho;
  const char* op;  // ">=", "<=", or "LIKE"
  int fila;
  Lado lado;
};
inline constexpr Filtro kFiltros[] = {
    {"CodigoDesde", "Código Desde", "v_Ma_articulos", &consultas::kArticulos, "IDARTICULO", 25, ">=", 0, Lado::Desde},
    {"CodigoHasta", "Hasta", "v_ma_articulos", &consultas::kArticulos, "IDARTICULO", 25, "<=", 0, Lado::Hasta},
    {"Descripcion", "Descripción", "v_ma_articulosdes", &consultas::kDescripciones, "DESCRIPCIONARTICULO", 0, "LIKE", 5, Lado::Fila},
    {"RubroDesde", "Rubro Desde", "v_ta_rubros", &consultas::kRubros, "RUBRO", 4, ">=", 1, Lado::Desde},
    {"RubroHasta", "Hasta", "v_ta_rubros", &consultas::kRubros, "RUBRO", 4, "<=", 1, Lado::Hasta},
    {"TipoDesde", "Marca Desde", "v_ta_tipoarticulo", &consultas::kMarcas, "TIPO", 4, ">=", 2, Lado::Desde},
    {"TipoHasta", "Hasta", "v_ta_tipoarticulo", &consultas::kMarcas, "TIPO", 4, "<=", 2, Lado::Hasta},
    {"ProveedorDesde", "Proveedor Desde", "vt_proveedores", &consultas::kProveedores, "cuentaProveedor", 0, ">=", 3, Lado::Desde},
    {"ProveedorHasta", "Hasta", "vt_proveedores", &consultas::kProveedores, "cuentaProveedor", 0, "<=", 3, Lado::Hasta},
    {"FamiliaDesde", "Familia Desde", "v_ta_familias", &consultas::kFamilias, "idFamilia", 0, ">=", 4, Lado::Desde},
    {"FamiliaHasta", "Hasta", "v_ta_familias", &consultas::kFamilias, "idFamilia", 0, "<=", 4, Lado::Hasta},
};

// The Insertar options, one row each: the button's index and caption, its tag, the lookup that
// picks what to append (none: all articles), and how the value picked selects the source rows:
// the column, the stored width it is padded to (0: as picked), whether it is a prefix, and
// whether the source is another sheet's lines.
struct OpcionInsertar {
  int indice;
  const char* caption;
  const char* tag;
  const Consulta* consulta;
  const char* columna;
  int ancho;
  bool prefijo;
  bool otraCompulsa;
};
inline constexpr OpcionInsertar kOpcionesInsertar[] = {
    {0, "x Rubro", "IdRubro", &consultas::kRubrosPorNombre, "IDRUBRO", 4, false, false},
    {1, "x Marca", "IdTipo", &consultas::kMarcasPorNombre, "IDTIPO", 4, false, false},
    {6, "x Proveedor", "Proveedor", &consultas::kProveedoresInsertar, "cuentaProveedor", 0, false, false},
    {7, "x Familia", "idFamilia", &consultas::kFamilias, "IDFamilia", 0, true, false},
    {3, "Otra Compulsa", "OtraCompulsa", &consultas::kCompulsas, "IDCOMPULSA", 4, false, true},
    {2, "Todos los Articulos", "TodosLosArticulos", nullptr, nullptr, 0, false, false},
};
// The source condition of an Insertar option for the value picked: " WHERE <column> = '<value>'",
// or LIKE '<value>%' for a prefix; the value a safe literal.
QString CondicionInsertar(const OpcionInsertar& o, const QString& valor);

// "Cargar Lista": the list or group condition, and the clause of one filter field.
QString CondicionObjetivo(const QString& textoSelector);
QString ClausulaFiltro(const QString& campo, const QString& valor);
// The grid statement for a list or a group with the filter text.
QString SentenciaDisponibles(bool grupo, const QString& filtro);

// The price columns: everything about them (the grid's columns, the statements' column lists,
// the lines' arrays, the change summary, the files' headers, the settings) derives from this table.
struct ColumnaPrecio {
  const char* campo;   // the stored column, and the grid's by name
  const char* clave;   // its name in the configuration ([Compulsa] Columna1)
  const char* titulo;  // its header in a file when the configuration names none
};
inline constexpr ColumnaPrecio kPrecios[] = {
    {"COMPULSA1", "Columna1", "Compulsa 1"}, {"COMPULSA2", "Columna2", "Compulsa 2"}, {"COMPULSA3", "Columna3", "Compulsa 3"}};
inline constexpr int kNumPrecios = int(std::size(kPrecios));
// A line's prices, one a price column, each read once.
using PreciosLinea = std::array<Precio, kNumPrecios>;
// The price columns' stored names, in order.
inline const QStringList kColumnasPrecio = [] {
  QStringList l;
  for (const ColumnaPrecio& c : kPrecios) l << c.campo;
  return l;
}();
// The stored names as a statement lists them: "COMPULSA1,COMPULSA2,COMPULSA3", each with
// `prefijo` ("d.") and, when `alias` is given, "AS <alias><n>" (C1, C2 ...).
QString ListaPrecios(const QString& prefijo = {}, const QString& separador = ",", const QString& alias = {});
// The names the configuration gives the price columns ([Compulsa] Columna1..3, for instance the
// shops surveyed); "" where none. The stored columns keep their names.
QStringList TitulosPrecio();
// Column k's header in a file: the configured name, else "Compulsa k".
QString TituloArchivo(int k, const QStringList& titulosPrecio);
// The grid statement of a stored sheet.
QString SentenciaHoja(qint64 n);

// The sheet number as typed: empty when it is a number the table holds, else the message.
inline constexpr qint64 kNumeroMaximo = 2147483647;
QString ErrorNumero(const QString& texto);
// The load date as typed (dd/mm/yyyy, also dd/mm/yy): empty when it is a real date, and then
// `normalizada` gets it as dd/mm/yyyy; else the message.
QString ErrorFecha(const QString& texto, QString* normalizada = nullptr);
// A price as typed (see Precio): empty when it is blank or a non-negative amount that fits, else
// the message.
inline QString ErrorPrecio(const QString& texto) { return Precio(texto).error(); }
// True when the text is a valid non-empty price, with its amount in `v` (see Precio).
bool LeerPrecio(const QString& texto, double* v);
// The refusal of a price, naming its cell.
QString MensajePrecio(const QString& articulo, const QString& columna, const QString& texto, const QString& motivo);

// Saving.
struct Linea {
  QString codigo, descripcion;
  PreciosLinea precios;
};
// A row is a line when it has a code and a price that is neither empty nor "0".
bool EsLinea(const Linea& l);
struct Objetivo {
  Entrada tipo = Entrada::Separador;
  QString codigoLista, nombreLista, grupo;
};
// The target as the list selector's entry names it, with the list's name as it was read. The
// selector keeps it with each entry: the window never reads the entry's markers.
Objetivo ObjetivoDeEntrada(const QString& textoSelector);
// The target's condition on the availability views (" idlista='0001'", " grupo ='X'").
QString CondicionObjetivo(const Objetivo& o);
// The target's condition on the price tables ("IDLISTA='0001'", "GRUPO='X'"; "" for none).
QString CondicionPrecios(const Objetivo& o);
// "Cargar Lista"'s statement: the target's articles that meet the filters typed (one value per
// row of kFiltros, in order; blank: no condition).
QString SentenciaCargar(const Objetivo& o, const QStringList& valores);
// The selector's entry of a stored sheet's target (its list, else its group); -1 when none.
int EntradaDeObjetivo(const std::vector<Objetivo>& entradas, const QString& idLista, const QString& grupo);
// The target as a file or a message names it: "LISTA GENERAL (0001)", "Grupo MAYORISTA".
QString NombreObjetivo(const Objetivo& o);
// The sheet's columns in a row of the grid, found by name: the operator's column layout moves none.
struct ColumnasHoja {
  int codigo = -1, descripcion = -1, presentacion = -1, marca = -1, precio[kNumPrecios];
  ColumnasHoja() = delete;
  explicit ColumnasHoja(const QStringList& encabezados);
  Linea linea(const QStringList& fila) const;
};
// A date as typed (dd/mm/yyyy) in the form every login reads alike: yyyymmdd.
QString FechaSql(const QString& fecha);
QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int finalizado);
// `borrarLineas` false: the stored lines stay (the save writes only what changed in them).
QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int finalizado, bool borrarLineas = true);
QString CabeceraBorrado(qint64 n);
// The draft prices, as the suite names them: through the synonym a site points where they live.
inline constexpr const char* kBorradores = "SS_V_MA_PRECIOS_BORRADOR";
// The draft statement of one list for a line.
QString Borrador(const Linea& l, int clase, const QString& idLista, const QString& nombreLista, const QString* grupo,
                 double precio);
QString TextoLinea(qint64 n, const Linea& l, const QString& borradores);
// The line insert's head ("insert into … Values") and a line's row of values ("( n,code,p1,p2,p3)"):
// several rows after one head insert several lines.
QString InsercionLineas();
QString ValoresLinea(qint64 n, const Linea& l);
// The save's whole batch, committed at its end: nothing of it stays when any statement fails.
QString Lote(const QString& cabecera, const QStringList& lineas);
QString ArticuloLiteral(const QString& codigo);  // the code in its stored 25-character form, quoted
// A text as a quoted SQL literal (quotes doubled), and an amount as typed as a SQL number.
QString Literal(const QString& v);
QString Importe(const QString& v);

}  // namespace compulsa

// The list selector keeps each entry's target as item data.
Q_DECLARE_METATYPE(compulsa::Objetivo)
