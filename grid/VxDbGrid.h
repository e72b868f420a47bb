#pragma once
#include "FlexGrid.h"
#include "ModeloLineas.h"
#include "GridSql.h"
#include "Lector.h"
#include "PropertyBag.h"
#include <QHash>
#include <QSet>
#include <QLineEdit>
#include <QWidget>
#include "Variant.h"
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QToolButton;
class QPushButton;
class QFrame;
class QStatusBar;
class QMenu;
class QAction;
class QKeyEvent;

// A paged data grid: shows one SELECT a page at a time, each page fetched by its own statement.
class VxDbGrid : public QWidget {
  Q_OBJECT
public:
  explicit VxDbGrid(QWidget* parent = nullptr);

  // The rows the grid shows and the operator works: the model its inner grid views.
  ModeloLineas& Lineas() const { return *lineas_; }

  // Host's handles on the inner grid and the in-cell editor.
  ui::FlexGrid* MsFlexGrid;
  QLineEdit* txtEdit;

  // Where the grid reads its pages, given by its owner (the store's reader over the session
  // connection); without one it reads nothing.
  void setLector(std::shared_ptr<ado::Lector> l) { lector_ = std::move(l); }

  // Properties.
  QString ConString() const;
  void setConString(const QString& v);
  QString Sql() const { return sql_; }
  void setSql(const QString& v) { sql_ = v + " "; }
  QString PrimaryKey() const { return primaryKey_; }
  void setPrimaryKey(const QString& v) { primaryKey_ = v; }
  int Find() const { return find_; }
  void setFind(int v);
  int Order() const { return order_; }
  void setOrder(int v);
  qint32 AlignCommandBar() const { return alignCommandBar_; }
  void setAlignCommandBar(qint32 v) { alignCommandBar_ = v; }
  qint32 AlignFilterBar() const { return alignFilterBar_; }
  void setAlignFilterBar(qint32 v) { alignFilterBar_ = v; }
  qint32 PageSize() const { return pageSize_; }
  void setPageSize(qint32 v) { pageSize_ = v; }
  bool AnchoColFijo() const { return anchoColFijo_; }
  void setAnchoColFijo(bool v) { anchoColFijo_ = v; }
  QString CamposSel() const { return camposSel_; }
  void setCamposSel(const QString& v) { camposSel_ = v; }
  QString Campos() const { return campos_; }
  void setCampos(const QString& v) { campos_ = v; }
  QString OrdinalSel() const { return ordinalSel_; }
  void setOrdinalSel(const QString& v) { ordinalSel_ = v; }
  bool Columnas() const { return columnas_; }
  void setColumnas(bool v) { columnas_ = v; }
  QString OrderBy() const { return orderBy_; }
  void setOrderBy(const QString& v) { orderBy_ = v; }
  int OrdenSent() const { return ordenSent_; }
  void setOrdenSent(int v) { ordenSent_ = qint16(v); }
  qint32 PaginaActual() const { return paginaActual_; }
  qint32 UltimaPagina() const { return ultimaPagina_; }
  // Internal state other parts read.
  qint32 TotalRegistros() const { return totalRegistros_; }
  QString Filtro() const { return filtro_; }
  QString ColumnasFecha() const { return columnasFecha_; }
  const QList<gridsql::Alias>& TablaAlias() const { return tablaAlias_; }

  // Stored properties with the host form.
  void ReadProperties(const ui::PropertyBag& bag);
  void WriteProperties(ui::PropertyBag& bag) const;

  // Methods.
  void LoadVxDBGrid();
  // Counts the rows (the server's COUNT(*), none read) and shows the page asked for.
  void CargarPaginas();
  void CargarGrid();
  // The statement's columns, by a discovery that reads no row.
  void CargarCampos();
  void AsignarOrdinal(int desde = 1);  // from row `desde` on
  QString EquiCampo(const QString& campo, int equivalencia) const;
  void Inicializa();
  void MostrarPagina();
  void AjustarColumnas();
  void RestaurarControles();
  void ArmarOrden();
  void Buscar();
  void ElegirColumnas();  // the "Columnas" button
  // The next page, as its button shows it; false on the last page or when the entry under way
  // was refused.
  bool SiguientePagina();

  // Rows the host appends, before row `antesDe`: laid out as the grid's columns (column 0, the
  // ordinal, is given them: they are numbered on as loaded rows are), moved in whole; painted once.
  // `ajustar`: the columns are fitted to them.
  void InsertarFilas(int antesDe, std::vector<QStringList> filas, bool ajustar);
  // Every row of the statement, all pages and in its order, without the search filter, with what
  // the operator typed on any page and the rows the host appended at the end. Row 0 the headers.
  // Columns the host did not show come after the grid's own, by the statement's field names.
  std::vector<QStringList> TodasLasFilas();
  // TodasLasFilas's rows that may hold a value as ContarFilas tells it (ConteoCondicion): without
  // reading the statement when its count found no row with a value (then the rows typed on, as
  // loaded with what was typed, and the appended ones).
  std::vector<QStringList> FilasConValor();
  // The rows typed on since the load, as they are now, and the appended ones (row 0 the headers);
  // nothing is read.
  std::vector<QStringList> FilasEditadas();
  // One column of TodasLasFilas, without building the rows.
  QStringList Columna(const QString& nombre);
  // Whether anything was typed or appended since the statement was loaded.
  bool HayCambios();
  // Rows with a value in `columnaCodigo` (total) and, of those, the rows for which `tieneValor`
  // says yes to the texts of `columnas`; over every row, without building them all.
  void ContarFilas(const QString& columnaCodigo, const QStringList& columnas,
                   const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total);
  // Writes a cell of the row whose column `columnaClave` holds `valorClave`, on any page, as a
  // typed edit; false when no row holds it.
  bool FijarValor(const QString& columnaClave, const QString& valorClave, const QString& columna, const QString& texto);
  // Many at once, each looked up once (a whole sheet's import): which of them found their row.
  // A value with no column only asks whether its row is there.
  using ValorCelda = ModeloLineas::ValorCelda;
  std::vector<bool> FijarValores(const QString& columnaClave, const std::vector<ValorCelda>& valores);

  // What ContarFilas counts, told by the server in the count of the whole statement: the code
  // column and the condition (over the statement's columns) true where ContarFilas's `tieneValor`
  // says yes. Without them, counting reads every row of the statement.
  QString ConteoCodigo, ConteoCondicion;

  // The columns the host shows as amounts (two decimals, a decimal comma): a search finds in them
  // what is shown.
  QStringList ColumnasImporte;

  // The host confirms an entry under way before anything changes what the grid shows; false
  // (the entry was refused) leaves the grid as it is.
  std::function<bool()> AntesDeCambiar;

  // Events (by-reference arguments as the host's handlers receive them).
  std::function<void(qint16& pageNumber)> CargarPagina;
  std::function<void()> MsFlexGridClick, MsFlexGridDblClick, MsFlexGridGotFocus, MsFlexGridLostFocus, MsFlexGridEnterCell,
      MSFlexGridLeaveCell;
  std::function<void(int& keyCode, int& shift)> MSFlexGridKeyDown;
  std::function<void(int& keyAscii)> MSFlexGridKeyPress;
  std::function<void(int& button, int& shift, float& x, float& y)> MSFlexGridMouseDown;
  std::function<void()> txtEditChange, txtEditClick, txtEditDblClick, txtEditGotFocus, txtEditLostFocus;
  std::function<void(int& keyCode, int& shift)> txtEditKeyDown;
  std::function<void(int& keyAscii)> txtEditKeyPress;
  std::function<void(int& button, int& shift, float& x, float& y)> txtEditMouseDown;

  // Every event hook and cell hook let go: the host is going away.
  void SoltarGanchos();

  // Child controls, by their names.
  QFrame* FrmFiltros;
  QLineEdit* txtBuscar;
  QComboBox* CboFiltroCampo;
  QLabel* Label2;
  QComboBox* CboRegistros;
  QLabel* Label1;
  QToolButton* btnBuscar;       // Toolbar1 button 1, key "BUSCAR"
  QToolButton* btnActualizar;   // Toolbar1 button 2, key "ACTUALIZAR"
  QToolButton* btnAjustaCol;    // Toolbar1 button 3, key "AJUSTACOL"
  QAction* mnuBuscarActual;     // "ActualPage"
  QAction* mnuBuscarTodas;      // "AllPage"
  QFrame* FrmComandos;
  QLabel* lblPagSelect;
  QComboBox* cboPagSelect;
  QLabel* lblPaginas;
  QToolButton* cmdPrimero;
  QToolButton* cmdAnterior;
  QToolButton* cmdSiguiente;
  QToolButton* cmdUltimo;
  QPushButton* cmdColumnas;
  QToolButton* btnOrden;        // Toolbar2 button 1, key "Orden"
  QAction* mnuOrdenIndividual;  // "ActualPage"
  QAction* mnuOrdenMultiple;    // "AllPage"
  QToolButton* ImgOrdenN;
  QToolButton* ImgOrdenAsc;
  QToolButton* ImgOrdenDesc;
  QStatusBar* StatusBar1;

  // Toolbar and menu handlers by key.
  void Toolbar1Click(const QString& key);
  void MenuClick(QAction* item);

protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void buildUi();
  void paginaSeleccionada();
  void irAPagina(int nueva);
  void registrosEnter();
  void registrosSeleccion();
  void gridKeyDown(int& key, int& shift);
  static bool saleDeLaCelda(const QKeyEvent& k);
  QString listaColumnas() const;
  // The page loaded gets back what was typed on it (the lines model keeps every edit).
  void restaurarEdiciones();
  ModeloLineas::Leer leerTodo();
  bool entradaConfirmada() { return !AntesDeCambiar || AntesDeCambiar(); }
  void paginaVacia();
  QString ordinal(int r) const;  // the number column 0 shows on row r of the page

  QString sql_, primaryKey_ = "ID";
  qint32 paginaActual_ = 1, ultimaPagina_ = 1;
  qint32 pageSize_ = 5;
  QString campos_, camposSel_, ordinalSel_, orderBy_;
  qint16 ordenSent_ = 0;
  int find_ = 2, order_ = 1;
  bool anchoColFijo_ = false, columnas_ = false;
  qint32 alignCommandBar_ = 2, alignFilterBar_ = 1;
  qint32 totalRegistros_ = 0;
  QString filtro_, clausulaWhere_, columnasFecha_;
  QStringList camposSql_;  // the statement's fields, as discovered
  qint16 colOrden_ = 0;
  bool reordenar_ = true;  // the next load builds the order again (a sort asked for, a new statement)
  QString clave() const;   // the key column, which ends every order
  QList<gridsql::Alias> tablaAlias_{{}};
  bool ocupado_ = false;
  qint16 contArriba_ = 0, contAbajo_ = 0;
  bool rebuilding_ = false;

  ModeloLineas* lineas_;  // the rows: the inner grid is its view
  std::shared_ptr<ado::Lector> lector_;
  ado::Lector& lector() const;
};
