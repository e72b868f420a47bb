/*
 * A paged database grid control: a filter bar, a grid whose cells belong to a ModeloLineas, a
 * command bar for pages and sorting, and a status bar that shows the order. LoadVxDBGrid discovers
 * the statement's fields (CargarCampos), asks the server for a row count and rebuilds the page
 * list (CargarPaginas). Selecting an entry in that list runs paginaSeleccionada and then
 * CargarGrid, so every page move goes through the combo box's signal; rebuilding_ and ocupado_
 * keep that signal from reading a page while the list is rebuilt or a blank page is shown. Setting
 * totalRegistros_ to zero is what makes CargarPaginas count again. Page moves, searches, sorts and
 * column choices first call entradaConfirmada, host hooks run only when set, and leerTodo reads
 * the whole statement through the lector when the model needs every row.
 */
#include "ComboKeys.h"
#include "VxDbGrid.h"
#include "Colors.h"
#include "FrmCampos.h"
#include "Keys.h"
#include "MessageService.h"
#include "Registry.h"
#include "Steps.h"
#include "Text.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>

using basic::RunSteps;

using basic::TwipsToPixels;

namespace {
// Heights, in twips, of the filter bar and the command bar; the grid first sits kFiltrosTwips
// down, just below the filter bar.
constexpr int kFiltrosTwips = 420;
constexpr int kComandosTwips = 580;

// Builds a flat bar button with a standard style icon; NoFocus leaves keyboard focus on the grid
// or its editor when the button is clicked.
QToolButton* toolButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(true);
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

// A mode menu of two items, keys "ActualPage" and "AllPage".
void menuDeModos(QToolButton* b, const QString& texto1, const QString& texto2, QAction** item1, QAction** item2) {
  // The menu is parented to the button, which owns it. Both item texts passed in start with two
  // spaces, which MenuClick swaps for its marker on the chosen item.
  auto* menu = new QMenu(b);
  *item1 = menu->addAction(texto1);
  (*item1)->setObjectName("ActualPage");
  *item2 = menu->addAction(texto2);
  (*item2)->setObjectName("AllPage");
  b->setMenu(menu);
}
}  // namespace

// buildUi must run first, because setFind and setOrder below mark items of the menus it creates.
// The control stays disabled until LoadVxDBGrid accepts a statement; setFind(2) and setOrder(1)
// make the second search mode and the first sort mode the starting ones.
VxDbGrid::VxDbGrid(QWidget* parent) : QWidget(parent) {
  setObjectName("VxDbGrid");
  buildUi();
  // Creation: page 1, no chosen columns, empty page-size text, disabled until a statement loads.
  paginaActual_ = 1;
  camposSel_.clear();
  CboRegistros->setEditText(QString());
  setEnabled(false);
  setFind(2);
  setOrder(1);
}

void VxDbGrid::buildUi() {
  FrmFiltros = new QFrame(this);
  FrmFiltros->setObjectName("FrmFiltros");
  auto* fl = new QHBoxLayout(FrmFiltros);
  fl->setContentsMargins(2, 1, 2, 1);
  fl->setSpacing(4);
  Label2 = new QLabel("Buscar por:", FrmFiltros);
  Label2->setObjectName("Label2");
  CboFiltroCampo = new QComboBox(FrmFiltros);
  CboFiltroCampo->setObjectName("CboFiltroCampo");
  CboFiltroCampo->addItem("Todos");
  CboFiltroCampo->setMinimumContentsLength(12);
  txtBuscar = new QLineEdit(FrmFiltros);
  txtBuscar->setObjectName("txtBuscar");
  txtBuscar->setPlaceholderText("Texto a buscar");
  Label2->setBuddy(CboFiltroCampo);
  btnBuscar = toolButton(FrmFiltros, "BUSCAR", QStyle::SP_FileDialogContentsView, "Buscar");
  menuDeModos(btnBuscar, "  Buscar en Página Actual", "  Buscar en todas las Páginas", &mnuBuscarActual, &mnuBuscarTodas);
  btnBuscar->setPopupMode(QToolButton::MenuButtonPopup);
  btnActualizar = toolButton(FrmFiltros, "ACTUALIZAR", QStyle::SP_BrowserReload, "Actualizar");
  btnAjustaCol = toolButton(FrmFiltros, "AJUSTACOL", QStyle::SP_ToolBarHorizontalExtensionButton, "Ajustar Columnas");
  Label1 = new QLabel("Registros:", FrmFiltros);
  Label1->setObjectName("Label1");
  CboRegistros = new QComboBox(FrmFiltros);
  CboRegistros->setObjectName("CboRegistros");
  // Editable with NoInsert, so a size can be typed without being added to the list; eventFilter
  // lets only digits through and runs registrosEnter on Enter.
  CboRegistros->setEditable(true);
  CboRegistros->setInsertPolicy(QComboBox::NoInsert);
  CboRegistros->addItems({"5", "10", "15", "20", "25", "30", "35", "40", "45", "50", "100", "500", "1000", "2000"});
  CboRegistros->setMinimumContentsLength(5);
  Label1->setBuddy(CboRegistros);
  fl->addWidget(Label2);
  fl->addWidget(CboFiltroCampo);
  fl->addWidget(txtBuscar, 1);
  fl->addWidget(btnBuscar);
  fl->addWidget(btnActualizar);
  fl->addWidget(btnAjustaCol);
  fl->addSpacing(12);
  fl->addWidget(Label1);
  fl->addWidget(CboRegistros);

  MsFlexGrid = new ui::FlexGrid(this);
  // The model is parented to the control and is the grid's model, so every write to a page cell
  // reaches it as an edit of that row.
  lineas_ = new ModeloLineas;
  lineas_->setParent(this);
  MsFlexGrid->setModelo(lineas_);
  MsFlexGrid->setObjectName("MsFlexGrid1");
  MsFlexGrid->move(0, TwipsToPixels(kFiltrosTwips));  // the design position, below the filter bar
  // The cell editor is a child of the grid and starts hidden; the host shows and places it, and
  // its keys and mouse events go through eventFilter.
  txtEdit = new QLineEdit(MsFlexGrid);
  txtEdit->setObjectName("txtEdit1");
  txtEdit->hide();

  FrmComandos = new QFrame(this);
  FrmComandos->setObjectName("FrmComandos");
  auto* cl = new QHBoxLayout(FrmComandos);
  cl->setContentsMargins(2, 2, 2, 2);
  cl->setSpacing(4);
  cmdPrimero = toolButton(FrmComandos, "cmdPrimero", QStyle::SP_MediaSkipBackward, "Primer Página");
  cmdAnterior = toolButton(FrmComandos, "cmdAnterior", QStyle::SP_MediaSeekBackward, "Página Anterior");
  lblPagSelect = new QLabel("Página:", FrmComandos);
  lblPagSelect->setObjectName("lblPagSelect");
  cboPagSelect = new QComboBox(FrmComandos);
  cboPagSelect->setObjectName("cboPagSelect");
  cboPagSelect->setMinimumContentsLength(4);
  lblPagSelect->setBuddy(cboPagSelect);
  cmdSiguiente = toolButton(FrmComandos, "cmdSiguiente", QStyle::SP_MediaSeekForward, "Página Siguiente");
  cmdUltimo = toolButton(FrmComandos, "cmdUltimo", QStyle::SP_MediaSkipForward, "Última Página");
  lblPaginas = new QLabel("        Página        1 de 1", FrmComandos);
  lblPaginas->setObjectName("lblPaginas");
  cmdColumnas = new QPushButton("Columnas", FrmComandos);
  cmdColumnas->setObjectName("cmdColumnas");
  // Shown only once LoadVxDBGrid loads a statement with columnas_ set.
  cmdColumnas->setVisible(false);
  btnOrden = toolButton(FrmComandos, "Orden", QStyle::SP_TitleBarUnshadeButton, "Opciones de Ordenamiento");
  menuDeModos(btnOrden, "  Ordemaniento Individual", "  Ordenamiento Múltiple", &mnuOrdenIndividual, &mnuOrdenMultiple);
  btnOrden->setPopupMode(QToolButton::InstantPopup);
  ImgOrdenN = toolButton(FrmComandos, "ImgOrdenN", QStyle::SP_DialogResetButton, "Orden Natural");
  ImgOrdenAsc = toolButton(FrmComandos, "ImgOrdenAsc", QStyle::SP_ArrowUp, "Orden Ascendente");
  ImgOrdenDesc = toolButton(FrmComandos, "ImgOrdenDesc", QStyle::SP_ArrowDown, "Orden Descendente");
  cl->addWidget(cmdPrimero);
  cl->addWidget(cmdAnterior);
  cl->addWidget(lblPagSelect);
  cl->addWidget(cboPagSelect);
  cl->addWidget(cmdSiguiente);
  cl->addWidget(cmdUltimo);
  cl->addWidget(lblPaginas);
  cl->addStretch(1);
  cl->addWidget(cmdColumnas);
  cl->addWidget(btnOrden);
  cl->addWidget(ImgOrdenN);
  cl->addWidget(ImgOrdenAsc);
  cl->addWidget(ImgOrdenDesc);

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);

  // Wiring.
  connect(cboPagSelect, &QComboBox::currentIndexChanged, this, [this] {
    // CargarPaginas and a refused page choice change the index themselves and set rebuilding_
    // meanwhile, so only an operator's choice or MostrarPagina leads to a page read.
    if (!rebuilding_) paginaSeleccionada();
  });
  // The page buttons move only within 1..ultimaPagina_; irAPagina changes the list's index, and
  // the list's signal then reads the page.
  connect(cmdPrimero, &QToolButton::clicked, this, [this] { if (paginaActual_ >= 2) irAPagina(1); });
  connect(cmdAnterior, &QToolButton::clicked, this, [this] { if (paginaActual_ >= 2) irAPagina(paginaActual_ - 1); });
  connect(cmdSiguiente, &QToolButton::clicked, this, [this] { if (paginaActual_ < ultimaPagina_) irAPagina(paginaActual_ + 1); });
  connect(cmdUltimo, &QToolButton::clicked, this, [this] { if (paginaActual_ < ultimaPagina_) irAPagina(ultimaPagina_); });
  connect(CboRegistros, &QComboBox::activated, this, [this] { registrosSeleccion(); });
  ui::WatchComboKeys(CboRegistros, this);
  txtBuscar->installEventFilter(this);
  connect(btnBuscar, &QToolButton::clicked, this, [this] { Toolbar1Click("BUSCAR"); });
  connect(btnActualizar, &QToolButton::clicked, this, [this] { Toolbar1Click("ACTUALIZAR"); });
  connect(btnAjustaCol, &QToolButton::clicked, this, [this] { Toolbar1Click("AJUSTACOL"); });
  for (QAction* a : {mnuBuscarActual, mnuBuscarTodas, mnuOrdenIndividual, mnuOrdenMultiple})
    connect(a, &QAction::triggered, this, [this, a] { MenuClick(a); });
  // Each sort button confirms the entry first, then sets the direction and reordenar_, so
  // ArmarOrden builds a new order from the cursor's column before the current page is read again.
  connect(ImgOrdenN, &QToolButton::clicked, this, [this] { if (entradaConfirmada()) { ordenSent_ = gridsql::kOrdenNatural; reordenar_ = true; CargarGrid(); } });
  connect(ImgOrdenAsc, &QToolButton::clicked, this, [this] { if (entradaConfirmada()) { ordenSent_ = gridsql::kOrdenAsc; reordenar_ = true; CargarGrid(); } });
  connect(ImgOrdenDesc, &QToolButton::clicked, this, [this] { if (entradaConfirmada()) { ordenSent_ = gridsql::kOrdenDesc; reordenar_ = true; CargarGrid(); } });
  connect(cmdColumnas, &QPushButton::clicked, this, [this] { ElegirColumnas(); });

  // The inner grid's and editor's events go to the host.
  MsFlexGrid->Click = [this] { if (MsFlexGridClick) MsFlexGridClick(); };
  MsFlexGrid->DblClick = [this] { if (MsFlexGridDblClick) MsFlexGridDblClick(); };
  MsFlexGrid->GotFocus = [this] { if (MsFlexGridGotFocus) MsFlexGridGotFocus(); };
  MsFlexGrid->LostFocus = [this] { if (MsFlexGridLostFocus) MsFlexGridLostFocus(); };
  MsFlexGrid->EnterCell = [this] { if (MsFlexGridEnterCell) MsFlexGridEnterCell(); };
  MsFlexGrid->LeaveCell = [this] { if (MSFlexGridLeaveCell) MSFlexGridLeaveCell(); };
  // Grid keys always go through gridKeyDown, which calls the host's hook first and then handles
  // page moves.
  MsFlexGrid->KeyDown = [this](int& k, int& s) { gridKeyDown(k, s); };
  MsFlexGrid->KeyPress = [this](int& k) { if (MSFlexGridKeyPress) MSFlexGridKeyPress(k); };
  MsFlexGrid->MouseDown = [this](int& b, int& s, float& x, float& y) { if (MSFlexGridMouseDown) MSFlexGridMouseDown(b, s, x, y); };
  // The editor's text changes reach the host directly; its keys, focus and mouse go through
  // eventFilter below.
  connect(txtEdit, &QLineEdit::textChanged, this, [this] { if (txtEditChange) txtEditChange(); });
  txtEdit->installEventFilter(this);
}

// ---- Properties --------------------------------------------------------------------------

namespace {
// A grid not given a reader: every statement leaves its recordset closed, so it shows nothing.
class SinLector : public ado::Lector {
public:
  void Abrir(QString&, ado::Recordset&, bool) override {}
  void Cerrar(ado::Recordset&) override {}
  ado::Errors& Errores() override { return errores_; }
  QString CadenaConexion() const override { return {}; }
  void Conectar(const QString&) override {}

private:
  ado::Errors errores_;
};
}  // namespace

// A null lector_ yields the one shared SinLector, so callers need no null check and simply get
// recordsets that stay closed.
ado::Lector& VxDbGrid::lector() const {
  static SinLector ninguno;
  return lector_ ? *lector_ : ninguno;
}

// The connection string is kept by the lector, not by the control, so reading and setting it both
// go through lector().
QString VxDbGrid::ConString() const { return lector().CadenaConexion(); }
void VxDbGrid::setConString(const QString& v) { lector().Conectar(v); }

namespace {
// The item whose number is the value gets the marker; the other loses it.
void marcar(int v, QAction* item1, QAction* item2) {
  // A value of 1 marks the first item; any other value marks the second and unmarks the first.
  QAction* on = v == 1 ? item1 : item2;
  QAction* off = v == 1 ? item2 : item1;
  on->setText(gridsql::ConMarca(on->text()));
  off->setText(gridsql::SinMarca(off->text()));
}
}  // namespace

// find_ 1 makes Buscar highlight matches on the page on screen; any other value makes it filter on
// the server and count again.
void VxDbGrid::setFind(int v) {
  find_ = v;
  marcar(v, mnuBuscarActual, mnuBuscarTodas);
}

// order_ is passed on to gridsql::ArmarOrden when a new order is built.
void VxDbGrid::setOrder(int v) {
  order_ = v;
  marcar(v, mnuOrdenIndividual, mnuOrdenMultiple);
}

void VxDbGrid::ReadProperties(const ui::PropertyBag& bag) {
  // Each property is read inside its own SkipErrors, so one that fails to read does not stop the
  // rest; the defaults are the ones WriteProperties passes where it passes one.
  basic::SkipErrors([&] { sql_ = bag.ReadProperty("SQL", QString()).toString(); });
  basic::SkipErrors([&] { primaryKey_ = bag.ReadProperty("PrimaryKey", "ID").toString(); });
  basic::SkipErrors([&] { setFind(bag.ReadProperty("Find", 2).toInt()); });
  basic::SkipErrors([&] { setOrder(bag.ReadProperty("Order", 1).toInt()); });
  basic::SkipErrors([&] { alignCommandBar_ = bag.ReadProperty("AlignCommandBar", 2).toInt(); });
  basic::SkipErrors([&] { alignFilterBar_ = bag.ReadProperty("AlignFilterBar", 1).toInt(); });
  basic::SkipErrors([&] { pageSize_ = bag.ReadProperty("PageSize", 5).toInt(); });
  basic::SkipErrors([&] { anchoColFijo_ = bag.ReadProperty("AnchoColFijo", true).toBool(); });
  basic::SkipErrors([&] { camposSel_ = bag.ReadProperty("CamposSel", QString()).toString(); });
  basic::SkipErrors([&] { campos_ = bag.ReadProperty("Campos", QString()).toString(); });
  basic::SkipErrors([&] { ordinalSel_ = bag.ReadProperty("OrdinalSel", QString()).toString(); });
  // Columnas, OrderBy and OrdenSent go through their setters rather than straight into the fields.
  basic::SkipErrors([&] { setColumnas(bag.ReadProperty("Columnas", false).toBool()); });
  basic::SkipErrors([&] { setOrderBy(bag.ReadProperty("OrderBy", QString()).toString()); });
  basic::SkipErrors([&] { setOrdenSent(bag.ReadProperty("OrdenSent", 0).toInt()); });
}

void VxDbGrid::WriteProperties(ui::PropertyBag& bag) const {
  bag.WriteProperty("SQL", sql_);
  bag.WriteProperty("PrimaryKey", primaryKey_);
  // For Find, Order and the two alignments the third argument is the same default ReadProperties
  // uses for them.
  bag.WriteProperty("Find", find_, 2);
  bag.WriteProperty("Order", order_, 1);
  bag.WriteProperty("AlignCommandBar", alignCommandBar_, 2);
  bag.WriteProperty("AlignFilterBar", alignFilterBar_, 1);
  bag.WriteProperty("PageSize", pageSize_);
  bag.WriteProperty("AnchoColFijo", anchoColFijo_);
  bag.WriteProperty("CamposSel", camposSel_);
  bag.WriteProperty("Campos", campos_);
  bag.WriteProperty("OrdinalSel", ordinalSel_);
  bag.WriteProperty("Columnas", columnas_);
  bag.WriteProperty("OrderBy", orderBy_);
  bag.WriteProperty("OrdenSent", ordenSent_);
}

// ---- Layout ------------------------------------------------------------------------------

void VxDbGrid::resizeEvent(QResizeEvent* e) {
  // Sizes are worked in twips: the grid gets the width less 100 and the height less 1000 and the
  // status bar, at least 300 each. A 6000 by 4000 twip control with a 300 twip status bar gives a
  // 5900 by 2700 twip grid.
  QWidget::resizeEvent(e);
  const int w = basic::PixelsToTwips(width()), h = basic::PixelsToTwips(height());
  const int sbH = basic::PixelsToTwips(StatusBar1->sizeHint().height());
  // The status bar spans the full width at the bottom, at its hinted height.
  StatusBar1->setGeometry(0, height() - StatusBar1->sizeHint().height(), width(), StatusBar1->sizeHint().height());
  const int gridH = std::max(300, h - 1000 - sbH), gridW = std::max(300, w - 100);
  const int barH = TwipsToPixels(kComandosTwips), filH = TwipsToPixels(kFiltrosTwips);
  // The filter bar is placed at the top only while it has no geometry yet; later resizes only
  // widen it or, with code 2, move it below the grid.
  if (FrmFiltros->geometry().isEmpty()) FrmFiltros->setGeometry(0, 0, TwipsToPixels(gridW), filH);
  auto sizeGrid = [&] { MsFlexGrid->resize(TwipsToPixels(gridW), TwipsToPixels(gridH)); };
  // Command bar.
  switch (alignCommandBar_) {
    // Code 1 puts the command bar on top and moves the grid down to just below it.
    case 1:
      sizeGrid();
      FrmComandos->setGeometry(0, 0, TwipsToPixels(gridW), barH);
      MsFlexGrid->move(MsFlexGrid->x(), barH);
      break;
    // Codes 0, 2, 3 and 4 put the command bar gridH + 400 twips from the top, 3100 twips for a
    // 2700 twip grid; any other code leaves the grid and both bars as they were.
    case 0: case 2: case 3: case 4:
      sizeGrid();
      FrmComandos->setGeometry(0, TwipsToPixels(gridH + 400), TwipsToPixels(gridW), barH);
      break;
    default: break;
  }
  // Filter bar.
  switch (alignFilterBar_) {
    // Code 2 puts the filter bar gridH + 600 twips from the top; codes 0, 1, 3 and 4 keep its
    // place and only set its width.
    case 2:
      sizeGrid();
      FrmFiltros->setGeometry(0, TwipsToPixels(gridH + 600), TwipsToPixels(gridW), filH);
      break;
    case 0: case 1: case 3: case 4:
      sizeGrid();
      FrmFiltros->resize(TwipsToPixels(gridW), filH);
      break;
    default: break;
  }
}

// ---- Loading -----------------------------------------------------------------------------

QString VxDbGrid::EquiCampo(const QString& campo, int equivalencia) const {
  // Delegates to gridsql with the alias map that LoadVxDBGrid loaded for the current statement.
  return gridsql::EquiCampo(tablaAlias_, campo, equivalencia);
}

QString VxDbGrid::listaColumnas() const {
  // The operator's chosen columns win over all discovered fields; aliases are expanded from
  // tablaAlias_.
  return gridsql::ExpandirAlias(tablaAlias_, camposSel_.isEmpty() ? campos_ : camposSel_);
}

void VxDbGrid::LoadVxDBGrid() {
  // A statement for which gridsql::Rechazo returns a message is shown that message and nothing is
  // loaded or reset.
  if (!entradaConfirmada()) return;
  const QString rechazo = gridsql::Rechazo(sql_);
  if (!rechazo.isEmpty()) {
    ui::MsgBox(rechazo, ui::vbInformation, "Aviso al Usuario");
    return;
  }
  // The alias map is loaded under the utilities' error rule, before any field is read.
  RunSteps(kordo2::utilities().HandleErrorRule(""), {[&] { tablaAlias_ = gridsql::CargarAlias(sql_); }});
  setEnabled(true);
  cmdColumnas->setVisible(columnas_);
  // Every page and sort state is reset: reordenar_ makes the first page build its order, and
  // totalRegistros_ at 0 makes CargarPaginas count.
  totalRegistros_ = 0;
  paginaActual_ = 1;
  ultimaPagina_ = 0;
  filtro_.clear();
  colOrden_ = 0;
  reordenar_ = true;
  clausulaWhere_.clear();
  columnasFecha_.clear();
  // A new statement starts with nothing kept. Its fields are discovered (no row read), its rows
  // counted by the server and its first page read: the whole statement is read only when
  // something needs every row.
  lineas_->Nueva();
  CargarCampos();
  // With no field list or no field names there is nothing to page, so no count or page is read.
  if (campos_.isEmpty() || camposSql_.isEmpty()) return;
  CargarPaginas();
}

void VxDbGrid::CargarCampos() {
  ado::Recordset rs;
  QString discovery;
  const bool leidos = RunSteps(kordo2::utilities().HandleErrorRule(""), {
      [&] { CboFiltroCampo->clear(); CboFiltroCampo->addItem("Todos"); },
      [&] {
        campos_.clear();
        camposSql_.clear();
        // The discovery statement comes from gridsql::Descubrimiento and is used only to learn the
        // field names and types.
        discovery = gridsql::Descubrimiento(sql_);
        lector().Abrir(discovery, rs);
      },
      [&] {
        // A statement that could not be opened leaves the grid without columns: nothing is shown.
        if (rs.State() != ado::adStateOpen) throw basic::LeaveProcedure{};
        for (int i = 0; i < rs.FieldCount(); ++i) {
          const ado::Field f = rs.Fields(i);
          // camposSql_ keeps every field name in the statement's order; campos_ skips long text
          // and long binary fields, so those never enter the page's column list.
          camposSql_ << f.Name();
          if (f.Type() == ado::adLongVarWChar || f.Type() == ado::adLongVarBinary) continue;
          campos_ += (campos_.isEmpty() ? "[" : ", [") + f.Name() + "]";
          if (camposSel_.isEmpty()) {
            CboFiltroCampo->addItem(f.Name());
            if (f.Type() == ado::adDBTimeStamp) columnasFecha_ += "|" + QString::number(CboFiltroCampo->count() - 2) + "|";
          }
        }
      },
      [&] {
        // The key, primaryKey_ or "ID" when that is empty, ends campos_, so each page row carries
        // it in its last column.
        campos_ += (campos_.isEmpty() ? "" : ", ") + (primaryKey_.isEmpty() ? QString("ID") : primaryKey_);
        lector().Cerrar(rs);
      },
      [&] {
        if (!camposSel_.trimmed().isEmpty()) {
          // With chosen columns, the filter list holds their names without brackets, less the last
          // entry of that list.
          for (QString item : camposSel_.split(", ")) CboFiltroCampo->addItem(item.remove('[').remove(']'));
          CboFiltroCampo->removeItem(CboFiltroCampo->count() - 1);
        }
      },
  });
  // A false result from RunSteps leaves no field list, which LoadVxDBGrid takes as nothing to
  // show.
  if (!leidos) campos_.clear();
}

void VxDbGrid::CargarPaginas() {
  if (!entradaConfirmada()) return;
  ado::Recordset rs;
  QString conteo;
  // The server is asked only when totalRegistros_ is 0; LoadVxDBGrid, Buscar and the refresh
  // button zero it, while a page-size change keeps the count it has.
  bool contar = totalRegistros_ == 0, vacio = false;
  // The whole statement's count also tells the host's count of rows with a value.
  const bool conSumas = filtro_.isEmpty() && !ConteoCodigo.isEmpty() && !ConteoCondicion.isEmpty();
  RunSteps(kordo2::utilities().HandleErrorRule(""), {
      [&] {
        if (!contar) return;
        QStringList sumas;
        if (conSumas) {
          // A row counts when its code is not blank after trimming; brackets are stripped and put
          // back, so "[Codigo]" and "Codigo" give the same expression. The second sum also needs
          // the host's condition.
          const QString codigo = "LTRIM(RTRIM([" + QString(ConteoCodigo).remove('[').remove(']') + "])) <> ''";
          sumas << codigo << codigo + " AND (" + ConteoCondicion + ")";
        }
        conteo = gridsql::ConteoServidor(sql_, filtro_, sumas);
        // The Cursor's destructor restores the cursor when the step ends, even if Abrir throws.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Cursor {
          ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        lector().Abrir(conteo, rs);
      },
      [&] {
        if (!contar) return;
        // A sum over no row is NULL.
        auto numero = [&](int i) {
          // Field i of the single count row as an int; a closed or empty recordset, a missing
          // field or a NULL sum all give 0.
          if (rs.State() != ado::adStateOpen || rs.EOF_() || i >= rs.FieldCount()) return 0;
          const basic::Variant v = rs.Fields(i).Value();
          return v.isNull() || v.isEmpty() ? 0 : int(v.toLong());
        };
        totalRegistros_ = numero(0);
        // The buffer's count stands for the whole statement only, so a filtered count leaves it as
        // it was.
        if (filtro_.isEmpty()) {
          if (conSumas) lineas_->TomarConteo(numero(1), numero(2));
          else lineas_->OlvidarConteo();
        }
        // Nothing to show: the grid is made blank here instead of reading a page.
        if (totalRegistros_ == 0) {
          // What was typed on the page on screen is kept before the grid is blanked.
          lineas_->OlvidarPagina();
          vacio = true;
          // One column per field after the fixed one, and the key last: the search's columns end
          // with the key, which they do not get twice.
          QStringList campos = camposSql_;
          // After a search the header names come from the chosen or all fields, brackets stripped,
          // so they can match the columns a search page showed.
          if (!filtro_.isEmpty()) {
            campos.clear();
            for (const QString& c : (camposSel_.isEmpty() ? campos_ : camposSel_).split(", ")) campos << QString(c).remove('[').remove(']').trimmed();
          }
          filtro_.clear();
          totalRegistros_ = 0;
          const int n = int(campos.size());
          // With fields {A, B, ID} and key ID, conClave holds and the grid needs 4 columns:
          // ordinal, A, B and ID. With {A, B} it still needs 4, the last one left for the key.
          const bool conClave = n > 1 && basic::TextEq(campos.last(), clave());
          // The same columns as on screen (a search that found nothing) keep their widths.
          bool iguales = MsFlexGrid->Cols() == n + (conClave ? 1 : 2);
          for (int i = 0; iguales && i < n; ++i) iguales = basic::TextEq(MsFlexGrid->TextMatrix(0, i + 1), campos[i]);
          // Otherwise the columns are rebuilt from 2 upward, one header at a time.
          if (!iguales) {
            MsFlexGrid->setCols(2);
            for (int i = 0; i < n; ++i) {
              MsFlexGrid->setCols(i + (conClave ? 2 : 3));
              MsFlexGrid->setTextMatrix(0, i + 1, campos[i]);
            }
          }
          // A single blank data row under the headers.
          MsFlexGrid->setRows(2);
          for (int c = 0; c < MsFlexGrid->Cols(); ++c) MsFlexGrid->setTextMatrix(1, c, QString());
        }
      },
      [&] { if (contar) lector().Cerrar(rs); },
      [&] {
        const QStringList pages = gridsql::ListaPaginas(totalRegistros_, pageSize_);
        // rebuilding_ keeps clear() and the new items from running paginaSeleccionada.
        rebuilding_ = true;
        cboPagSelect->clear();
        cboPagSelect->addItems(pages);
        // A page past the new last one falls back to the last; ultimaPagina_ always follows the
        // list's size.
        if (paginaActual_ > pages.size()) paginaActual_ = qint16(pages.size());
        ultimaPagina_ = qint16(pages.size());
        // The list always has at least one entry, so the blank grid still reads as page 1.
        if (cboPagSelect->count() == 0) cboPagSelect->addItem("1");
        // The index is left at -1 so that MostrarPagina's setCurrentIndex is a change and fires
        // the signal.
        cboPagSelect->setCurrentIndex(-1);  // a rebuilt list has nothing selected
        rebuilding_ = false;
      },
      [&] {
        if (!vacio) {
          // MostrarPagina selects paginaActual_ in the list; its signal runs paginaSeleccionada,
          // which reads the page through CargarGrid.
          MostrarPagina();
          return;
        }
        // Nothing to show: the blank grid is page 1 of 1, no page is read.
        ocupado_ = true;
        MostrarPagina();
        ocupado_ = false;
        paginaVacia();  // the added rows that meet the search still show
        // The searches are dropped after paginaVacia used them to show the appended rows.
        lineas_->OlvidarBusquedas();
      },
  });
}

void VxDbGrid::paginaVacia() {
  // Each step runs under the Skip rule, so one failing step does not stop the next.
  RunSteps(basic::ErrorRule::Skip(), {
      [&] { restaurarEdiciones(); },
      [&] {
        // The added rows shown on the empty page are numbered as a loaded page's rows are.
        for (int r = 1; r <= lineas_->AgregadasEnPantalla() && r < MsFlexGrid->Rows(); ++r) MsFlexGrid->setTextMatrix(r, 0, QString::number(r));
      },
      [&] { if (!anchoColFijo_) AjustarColumnas(); },
      [&] { MsFlexGrid->setColWidth(MsFlexGrid->Cols() - 1, 0); },
      [&] {
        qint16 p = qint16(paginaActual_);
        // The host's page hook gets the page number, as after a loaded page.
        if (CargarPagina) CargarPagina(p);
      },
  });
}

void VxDbGrid::MostrarPagina() {
  // A zero page or page count, left when the list has no pages, shows as 1, so the label reads "1
  // de 1".
  if (paginaActual_ == 0) paginaActual_ = 1;
  if (ultimaPagina_ == 0) ultimaPagina_ = 1;
  lblPaginas->setText("        Página        " + QString::number(paginaActual_) + " de " + QString::number(ultimaPagina_));
  // Setting the index fires currentIndexChanged, which is how a page move reaches
  // paginaSeleccionada and CargarGrid.
  if (cboPagSelect->currentIndex() != paginaActual_ - 1) cboPagSelect->setCurrentIndex(paginaActual_ - 1);
}

void VxDbGrid::paginaSeleccionada() {
  // The -1 index of a cleared or rebuilt list is not a page choice.
  if (cboPagSelect->currentIndex() < 0) return;
  if (!ocupado_ && !entradaConfirmada()) {
    // The entry was refused: the list goes back to the page on screen.
    rebuilding_ = true;
    // Under rebuilding_, so going back to the page on screen does not run this method again.
    cboPagSelect->setCurrentIndex(paginaActual_ - 1);
    rebuilding_ = false;
    return;
  }
  // The page number is taken from the item's text, the list holding page numbers.
  paginaActual_ = qint16(cboPagSelect->currentText().toInt());
  MostrarPagina();
  if (!ocupado_) CargarGrid();
}

bool VxDbGrid::SiguientePagina() {
  // True only when the page moved; false at the last page or when the entry was refused.
  if (paginaActual_ >= ultimaPagina_) return false;
  const qint32 antes = paginaActual_;
  irAPagina(paginaActual_ + 1);
  return paginaActual_ != antes;
}

void VxDbGrid::irAPagina(int nueva) {
  // Only the number and the list change here; the read follows from the list's signal in
  // MostrarPagina.
  if (!entradaConfirmada()) return;
  paginaActual_ = qint16(nueva);
  MostrarPagina();
}

QString VxDbGrid::clave() const { return primaryKey_.isEmpty() ? QString("ID") : primaryKey_; }

void VxDbGrid::ArmarOrden() {
  // The order changes only when the operator sorts (or a new statement comes): a page change
  // keeps it, whatever column the cursor is on, so that the pages continue one another.
  if (!reordenar_) {
    // With no new sort the order is kept and only shown again.
    StatusBar1->showMessage(" Orden: " + gridsql::OrdenLegible(orderBy_));
    return;
  }
  // Cleared first, so every later page change keeps orderBy_ until a sort or a new statement sets
  // reordenar_ again.
  reordenar_ = false;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] { colOrden_ = qint16(std::max(1, MsFlexGrid->Col())); },
      [&] {
        QString e;
        // Only ascending and descending take a column, the header of colOrden_ mapped through
        // EquiCampo; other directions pass an empty expression.
        if (ordenSent_ == gridsql::kOrdenAsc || ordenSent_ == gridsql::kOrdenDesc) e = EquiCampo("[" + MsFlexGrid->TextMatrix(0, colOrden_) + "]", 0);
        orderBy_ = gridsql::ArmarOrden(orderBy_, ordenSent_, order_, sql_, e);
      },
      [&] { StatusBar1->showMessage(" Orden: " + gridsql::OrdenLegible(orderBy_)); },
  });
}

void VxDbGrid::CargarGrid() {
  // Builds the page statement, reads it and puts it on the grid, then the kept edits, widths,
  // controls and ordinals, and last the host's hook.
  if (!entradaConfirmada()) return;
  QString lista, stmt;
  gridsql::Paginacion pag;
  const bool built = RunSteps(kordo2::utilities().HandleErrorRule(""), {
      [&] { ArmarOrden(); },
      [&] { clausulaWhere_ = gridsql::ArmarWhere(sql_, filtro_); },
      [&] {
        lista = listaColumnas();
        pag = gridsql::ArmarPaginacion(sql_, primaryKey_, cboPagSelect->currentText(), pageSize_, find_, filtro_,
                                       clausulaWhere_, orderBy_);
        // ArmarPaginacion may settle on another key, which then replaces primaryKey_ for later
        // pages and reads.
        primaryKey_ = pag.primaryKey;
        // The key is passed to OrdenEstable together with orderBy_, so the order handed to
        // SentenciaPagina takes it into account.
        stmt = gridsql::SentenciaPagina(lista, pag.from, clausulaWhere_, gridsql::OrdenEstable(orderBy_, primaryKey_));
      },
  });
  if (!built) return;
  ado::Recordset rs;
  lector().Abrir(stmt, rs);
  ado::Errors& errs = lector().Errores();
  // When the first error's native code is 207, the errors are cleared and the statement is opened
  // as written, without paging.
  if (errs.Count() > 0 && errs.Item(0).NativeError == 207) {
    errs.Clear();
    QString todo = sql_;
    lector().Abrir(todo, rs);
  }
  // A page that could not be read leaves the grid as it was.
  if (rs.State() != ado::adStateOpen) return;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        // An open recordset at BOF has no rows: headers come from its fields, one blank row is
        // shown and the search is dropped.
        if (rs.BOF()) {
          filtro_.clear();
          totalRegistros_ = 0;
          for (int i = 0; i < rs.FieldCount(); ++i) MsFlexGrid->setTextMatrix(0, i + 1, rs.Fields(i).Name());
          MsFlexGrid->setRows(2);
          for (int c = 0; c < MsFlexGrid->Cols(); ++c) MsFlexGrid->setTextMatrix(1, c, QString());
        } else {
          MsFlexGrid->BindRecordset(rs);
        }
      },
      [&] { lector().Cerrar(rs); },
      [&] { restaurarEdiciones(); },
      [&] { if (!anchoColFijo_) AjustarColumnas(); },
      [&] { if (filtro_.isEmpty()) lineas_->OlvidarBusquedas(); },  // nothing met the search: it is dropped
      [&] { RestaurarControles(); },
      [&] { AsignarOrdinal(); },
      [&] {
        qint16 p = qint16(paginaActual_);
        // The hook gets a copy of the page number in p, and paginaActual_ is taken back from p
        // after it runs.
        if (CargarPagina) CargarPagina(p);
        paginaActual_ = p;
      },
  });
}

// ---- Presentation ------------------------------------------------------------------------

QString VxDbGrid::ordinal(int r) const { return QString::number(qint64(paginaActual_ - 1) * pageSize_ + r); }

// A row's ordinal is (page - 1) × page size + row, counted in 64 bits: row 1 of page 3 with 20
// rows a page is 41. From desde on, only ordinals that differ are written.
void VxDbGrid::AsignarOrdinal(int desde) {
  ui::FlexGrid* g = MsFlexGrid;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        // Only the ordinals that change are written.
        for (int r = std::max(1, desde); r < g->Rows(); ++r)
          if (const QString o = ordinal(r); g->TextMatrix(r, 0) != o) g->setTextMatrix(r, 0, o);
      },
      [&] {
        // Column 0 is as wide as the count of 'X' that gridsql::AnchoOrdinalX gives, measured in
        // the grid's font and rounded to even.
        const int xs = gridsql::AnchoOrdinalX(paginaActual_, pageSize_, g->Rows());
        g->setColWidth(0, int(basic::RoundBankers(g->TextWidth(QString(xs, 'X')))));
      },
      [&] { if (g->Row() == 0) g->setRow(1); },
      [&] { g->setFocus(); },
  });
}

// Inserts rows before row antesDe with their ordinals set, then renumbers the rows after them:
// inserting 2 rows before row 3 on page 1 numbers them 3 and 4, and AsignarOrdinal(5) renumbers
// the rest.
void VxDbGrid::InsertarFilas(int antesDe, std::vector<QStringList> filas, bool ajustar) {
  ui::FlexGrid* g = MsFlexGrid;
  QVector<QVector<QString>> nuevas;
  nuevas.reserve(qsizetype(filas.size()));
  int r = antesDe;
  for (QStringList& f : filas) {
    // Each row is padded or cut to the grid's column count.
    if (f.size() != g->Cols()) f.resize(g->Cols());
    f[0] = ordinal(r++);
    nuevas << std::move(f);
  }
  // n is taken before filas is cleared; the moved rows are already in nuevas.
  const int n = int(filas.size());  // the rows inserted come with their ordinals: those after them move
  filas.clear();
  // Painting is off during the steps and turned back on after them.
  g->view()->setUpdatesEnabled(false);
  RunSteps(basic::ErrorRule::Skip(), {
      [&] { g->InsertRowsAt(antesDe, std::move(nuevas)); },
      [&] {
        // A blank row of an empty page before them gets its number too, as every row has one.
        for (int f = 1; f < antesDe && f < g->Rows(); ++f)
          if (g->TextMatrix(f, 0).isEmpty()) g->setTextMatrix(f, 0, ordinal(f));
      },
      [&] { AsignarOrdinal(antesDe + n); },
      [&] { if (ajustar) AjustarColumnas(); },
  });
  g->view()->setUpdatesEnabled(true);
}

void VxDbGrid::SoltarGanchos() {
  // After this no host hook runs, whatever the grid or editor still receives.
  AntesDeCambiar = nullptr;
  CargarPagina = nullptr;
  MsFlexGridClick = MsFlexGridDblClick = MsFlexGridGotFocus = MsFlexGridLostFocus = MsFlexGridEnterCell = MSFlexGridLeaveCell = nullptr;
  MSFlexGridKeyDown = nullptr;
  MSFlexGridKeyPress = nullptr;
  MSFlexGridMouseDown = nullptr;
  txtEditChange = txtEditClick = txtEditDblClick = txtEditGotFocus = txtEditLostFocus = nullptr;
  txtEditKeyDown = nullptr;
  txtEditKeyPress = nullptr;
  txtEditMouseDown = nullptr;
  // The grid paints (its header too) while the host's children are hidden.
  MsFlexGrid->setDisplayText({});
  MsFlexGrid->setCellRole({});
}

void VxDbGrid::AjustarColumnas() {
  ui::FlexGrid* g = MsFlexGrid;
  // Only columns 1 to Cols - 2 are measured, leaving out the ordinals and the key; a column's
  // width follows its longest text in characters, header included.
  for (int i = 1; i <= g->Cols() - 2; ++i) {
    int f = int(g->TextMatrix(0, i).size());
    for (int j = 0; j < g->Rows(); ++j) f = std::max(f, int(g->TextMatrix(j, i).size()));
    g->setColWidth(i, gridsql::AnchoAjustado(f, g->TextWidth(QString(f, 'X'))));
  }
}

void VxDbGrid::RestaurarControles() {
  ui::FlexGrid* g = MsFlexGrid;
  // An empty size with pageSize_ 0 picks the list's first size; ocupado_ keeps the page list's
  // signal from reading a page again from inside CargarGrid.
  if (CboRegistros->currentText().isEmpty() && pageSize_ == 0) {
    ocupado_ = true;
    CboRegistros->setCurrentIndex(0);
    registrosSeleccion();
    ocupado_ = false;
  } else {
    CboRegistros->setEditText(QString::number(pageSize_));
  }
  if (cboPagSelect->currentText().isEmpty())
    cboPagSelect->setCurrentIndex(ultimaPagina_ < paginaActual_ ? ultimaPagina_ - 1 : paginaActual_ - 1);
  if (CboFiltroCampo->currentText().isEmpty()) CboFiltroCampo->setCurrentIndex(0);
  // The sort column's header cell is made current and coloured, one colour for ascending and
  // another for descending.
  if (colOrden_ >= 1 && colOrden_ < g->Cols()) {
    g->setRow(0);
    g->setCol(colOrden_);
    if (ordenSent_ == gridsql::kOrdenAsc) g->setCellBackColor(basic::RGB(217, 246, 210));
    else if (ordenSent_ == gridsql::kOrdenDesc) g->setCellBackColor(basic::RGB(238, 214, 238));
  }
  // Columns left at width 0, save the key, get the width of twice their header's length in 'X'.
  for (int i = 0; i <= g->Cols() - 2; ++i)
    if (g->ColWidth(i) == 0)
      g->setColWidth(i, int(basic::RoundBankers(g->TextWidth(QString(2 * g->TextMatrix(0, i).size(), 'X')))));
  g->setColWidth(g->Cols() - 1, 0);
}

void VxDbGrid::Inicializa() {
  // Leaves the control blank and disabled; a new statement goes through LoadVxDBGrid.
  MsFlexGrid->Clear();
  setEnabled(false);
  txtEdit->clear();
  txtEdit->hide();
  ordenSent_ = gridsql::kOrdenSinCambio;
}

// ---- Keys and page size ------------------------------------------------------------------

void VxDbGrid::gridKeyDown(int& key, int& shift) {
  // The host's hook runs first and may change key or shift, which the switch then sees.
  if (MSFlexGridKeyDown) MSFlexGridKeyDown(key, shift);
  const int last = MsFlexGrid->Rows() - 1;
  switch (key) {
    // PageDown and PageUp move one page within bounds and are swallowed by setting key to 0.
    case basic::vbKeyPageDown:
      if (paginaActual_ < ultimaPagina_) irAPagina(paginaActual_ + 1);
      key = 0;
      break;
    case basic::vbKeyPageUp:
      if (paginaActual_ >= 2) irAPagina(paginaActual_ - 1);
      key = 0;
      break;
    case basic::vbKeyDown:
      contArriba_ = 0;
      // Down on the last row moves only on a second press: on row 10 of 10 the first press counts,
      // the second goes to the next page. An Up resets that count.
      if (MsFlexGrid->Row() == last) {
        if (contAbajo_ == 1) {
          if (paginaActual_ < ultimaPagina_) irAPagina(paginaActual_ + 1);
          contAbajo_ = 0;
          key = 0;
        } else {
          ++contAbajo_;
        }
      }
      break;
    case basic::vbKeyUp:
      contAbajo_ = 0;
      // Up on row 1 mirrors Down: the second press in a row goes to the previous page.
      if (MsFlexGrid->Row() == 1) {
        if (contArriba_ == 1) {
          if (paginaActual_ >= 2) irAPagina(paginaActual_ - 1);
          contArriba_ = 0;
          key = 0;
        } else {
          ++contArriba_;
        }
      }
      break;
    default: break;
  }
}

void VxDbGrid::registrosEnter() {
  if (!entradaConfirmada()) return;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        // Val of the text decides the range: "0" gives 1 and "2500" gives 2000, each with a
        // message; a size in range is taken through CDblText and CLng.
        const double v = basic::Val(CboRegistros->currentText());
        if (v < 1) {
          ui::MsgBox("El tamaño de la página en registos no puede ser menor a 1 por página.", ui::vbInformation, "Aviso al Usuario");
          pageSize_ = 1;
        } else if (v > 2000) {
          ui::MsgBox("El tamaño de la página en registros no puede superar los 2000 por página.", ui::vbInformation, "Aviso al Usuario");
          pageSize_ = 2000;
        } else {
          pageSize_ = basic::CLng(basic::CDblText(CboRegistros->currentText()));
        }
      },
      [&] { CargarPaginas(); },
      [&] { MsFlexGrid->setFocus(); },
  });
}

void VxDbGrid::registrosSeleccion() {
  if (!entradaConfirmada()) return;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] { pageSize_ = basic::CLng(basic::CDblText(CboRegistros->currentText())); },
      [&] { CargarPaginas(); },
  });
}

// Keys that take the cursor off the cell: in the editor they end the entry, then move the grid.
bool VxDbGrid::saleDeLaCelda(const QKeyEvent& k) {
  switch (k.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: return true;
    case Qt::Key_Home:
    // Home and End leave the cell only with Control held.
    case Qt::Key_End: return k.modifiers() & Qt::ControlModifier;
    default: return false;
  }
}

bool VxDbGrid::eventFilter(QObject* o, QEvent* e) {
  // A real key reaches the combo box, which hands it to its line edit directly.
  if (ui::IsComboOrItsEdit(o, CboRegistros) && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter in the page size applies it and is not passed on.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      registrosEnter();
      return true;
    }
    const QString t = k->text();
    // Only digits are typed into the page size.
    // Delete is a key, not a character, and keeps working.
    if (!t.isEmpty() && t[0] != QChar(127) && !QStringLiteral("0123456789").contains(t[0])) {
      if (t[0].unicode() >= basic::vbKeySpace || t[0].unicode() == basic::vbKeyBack || t[0].unicode() == basic::vbKeyReturn) return true;
    }
    return false;
  }
  if (o == txtBuscar && e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter in the search box runs Buscar and is swallowed.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      Buscar();
      return true;
    }
  }
  if (o == txtEdit) {
    switch (e->type()) {
      case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        // With AntesDeCambiar set, a key that leaves the cell is always swallowed here.
        if (AntesDeCambiar && saleDeLaCelda(*k)) {
          // The entry goes to its own cell first; refused, the editor stays open with it.
          if (entradaConfirmada() && !txtEdit->isVisible()) {
            MsFlexGrid->setFocus();
            QKeyEvent otra(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), ushort(k->count()));
            QCoreApplication::sendEvent(MsFlexGrid->view(), &otra);
          }
          return true;
        }
        // A Qt key without a code skips the host's key-down hook; a hook that sets code to 0
        // swallows the key.
        int code = basic::KeyCodeFromQt(k->key()), shift = basic::ShiftFromQt(int(k->modifiers()));
        if (txtEditKeyDown && code) {
          txtEditKeyDown(code, shift);
          if (code == 0) return true;
        }
        const QString t = k->text();
        if (txtEditKeyPress && !t.isEmpty() && (t[0].isPrint() || t[0].unicode() == basic::vbKeyReturn || t[0].unicode() == basic::vbKeyBack ||
                                                   t[0].unicode() == basic::vbKeyEscape)) {
          // The key-press hook may set ascii to 0 to swallow the key, or to another character,
          // which is inserted instead when printable.
          int ascii = t[0].unicode();
          txtEditKeyPress(ascii);
          if (ascii == 0) return true;
          if (ascii != t[0].unicode()) {
            if (QChar(ascii).isPrint()) txtEdit->insert(QString(QChar(ascii)));
            return true;
          }
        }
        // Enter and Escape reach the hooks but are never typed into the editor.
        if (code == basic::vbKeyReturn || code == basic::vbKeyEscape) return true;  // never typed into the editor
        return false;
      }
      case QEvent::FocusIn: if (txtEditGotFocus) txtEditGotFocus(); break;
      case QEvent::FocusOut: if (txtEditLostFocus) txtEditLostFocus(); break;
      case QEvent::MouseButtonPress: if (txtEditClick) txtEditClick(); break;
      case QEvent::MouseButtonDblClick: if (txtEditDblClick) txtEditDblClick(); break;
      case QEvent::MouseMove: {
        // Mouse moves over the editor reach txtEditMouseDown with the buttons held, the shift
        // state and the position in twips.
        auto* m = static_cast<QMouseEvent*>(e);
        int b = int(m->buttons()), s = basic::ShiftFromQt(int(m->modifiers()));
        float x = float(basic::PixelsToTwips(int(m->position().x()))), y = float(basic::PixelsToTwips(int(m->position().y())));
        if (txtEditMouseDown) txtEditMouseDown(b, s, x, y);
        break;
      }
      default: break;
    }
  }
  // Every event not swallowed above goes on to its target.
  return QWidget::eventFilter(o, e);
}

// ---- Search and sort ---------------------------------------------------------------------

void VxDbGrid::Buscar() {
  QString t = txtBuscar->text().trimmed();
  // An empty search box asks for the text with an input box.
  if (t.isEmpty())
    t = ui::InputBox("Campo seleccionado: " + CboFiltroCampo->currentText() + "\r\n" +
                     "Ingrese el texto que desea buscar para el campo seleccionado: ");
  ui::FlexGrid* g = MsFlexGrid;
  const QString elegido = CboFiltroCampo->currentText();
  const bool todos = basic::TextEq(elegido, "Todos");
  const QColor hl = basic::ToQColor(basic::RGB(192, 232, 232));
  // find_ 1 only highlights cells on the page on screen that hold the text, case aside; nothing is
  // read.
  if (find_ == 1) {
    auto paint = [&](int r, int c) {
      // The cell is made current so that setCellBackColor paints it.
      if (!g->TextMatrix(r, c).contains(t, Qt::CaseInsensitive)) return;
      g->setRow(r);
      g->setCol(c);
      g->setCellBackColor(basic::FromQColor(hl));
    };
    // With one column chosen, only the first header that matches it is searched.
    if (!todos) {
      for (int i = 1; i < g->Cols(); ++i) {
        if (!basic::TextEq(g->TextMatrix(0, i), elegido)) continue;
        for (int j = 1; j < g->Rows(); ++j) paint(j, i);
        break;
      }
    } else {
      for (int i = 1; i < g->Rows(); ++i)
        for (int j = 1; j < g->Cols(); ++j) paint(i, j);
    }
  } else {
    // Otherwise a server condition is built, the search is given to the model for the appended
    // rows, and the page list is counted again.
    if (!t.trimmed().isEmpty()) {
      QString c;
      if (!todos) {
        const QString e = EquiCampo("[" + elegido + "]", 0);
        // Looks the chosen field up in columnasFecha_ by its index less one, as CargarCampos
        // stored it.
        const bool fecha = columnasFecha_.contains("|" + QString::number(CboFiltroCampo->currentIndex() - 1) + "|");
        c = gridsql::CondicionColumna(e, t, fecha, ColumnasImporte.contains(elegido.trimmed(), Qt::CaseInsensitive));
        lineas_->AgregarBusqueda(t, elegido, fecha, ColumnasImporte);
      } else {
        QStringList es;
        QList<bool> importes;
        for (int i = 1; i <= g->Cols() - 2; ++i) {
          es << EquiCampo("[" + g->TextMatrix(0, i) + "]", 0);
          importes << ColumnasImporte.contains(g->TextMatrix(0, i).trimmed(), Qt::CaseInsensitive);
        }
        c = gridsql::CondicionTodos(es, t, importes);
        lineas_->AgregarBusqueda(t, QString(), false, ColumnasImporte);
      }
      // Conditions join with " and ", so each search narrows the last: "x" in A then "y" in B
      // keeps rows matching both.
      filtro_ += (filtro_.trimmed().isEmpty() ? "" : " and ") + c;
    }
    // Zeroing the total makes CargarPaginas count again, even when the text was empty.
    totalRegistros_ = 0;
    CargarPaginas();
  }
  // The search box is cleared either way.
  txtBuscar->clear();
}

void VxDbGrid::Toolbar1Click(const QString& key) {
  // Adjusting the widths changes no row, so it alone runs without confirming the entry.
  if (!basic::TextEq(key, "AJUSTACOL") && !entradaConfirmada()) return;
  if (basic::TextEq(key, "BUSCAR")) {
    Buscar();
  } else if (basic::TextEq(key, "ACTUALIZAR")) {
    // Refresh drops the searches and counts the whole statement again.
    filtro_.clear();
    lineas_->OlvidarBusquedas();
    totalRegistros_ = 0;
    CargarPaginas();
  } else if (basic::TextEq(key, "AJUSTACOL")) {
    AjustarColumnas();
  }
}

void VxDbGrid::MenuClick(QAction* item) {
  // An item already carrying the marker is the chosen one, so choosing it again changes nothing.
  if (item->text().contains("»")) return;
  const bool buscar = item == mnuBuscarActual || item == mnuBuscarTodas;
  QAction* other = buscar ? (item == mnuBuscarActual ? mnuBuscarTodas : mnuBuscarActual)
                          : (item == mnuOrdenIndividual ? mnuOrdenMultiple : mnuOrdenIndividual);
  item->setText("» " + item->text().trimmed());
  // The other item gets the two leading spaces back in place of the marker.
  other->setText(QString(other->text()).replace("» ", "  "));
  // The first item of each menu stands for 1, the second for 2.
  const int n = (item == mnuBuscarActual || item == mnuOrdenIndividual) ? 1 : 2;
  if (buscar) find_ = n;
  else order_ = n;
}

void VxDbGrid::ElegirColumnas() {
  if (!entradaConfirmada()) return;
  FrmCampos f(this);
  // The dialog gets the fields with "|" between them and one at the end: "[A], [B], ID" becomes
  // "[A]|[B]|ID|".
  f.gCampos = QString(campos_).replace(", ", "|") + "|";
  f.gOrdinalSel = ordinalSel_;
  f.gCamposSel = camposSel_;
  f.Cargar();
  f.exec();
  // A cancelled dialog changes nothing.
  if (f.Cancelar) return;
  camposSel_ = f.gCamposSel;
  ordinalSel_ = f.gOrdinalSel;
  // The dialog's field order replaces campos_ before CargarCampos rebuilds the filter list.
  campos_ = f.gCamposOrden;
  CargarCampos();
  // A new column set is shown in natural order, its order built again on the next read.
  ordenSent_ = gridsql::kOrdenNatural;
  reordenar_ = true;
  CargarGrid();
}

// ---- Kept edits: the buffer holds them; the grid's cells are its page -------------------


void VxDbGrid::restaurarEdiciones() { lineas_->PaginaCargada(paginaActual_ >= ultimaPagina_); }

// The whole statement, in the pages' order (a key the statement lacks leaves it in its own),
// read when something needs every row. A read that fails reaches the caller: a save or an export
// never goes on with part of the rows.
ModeloLineas::Leer VxDbGrid::leerTodo() {
  // The reader captures this and reads at call time, with the statement, key and aliases then in
  // force.
  return [this](const QStringList& campos) -> std::optional<ModeloLineas::Lectura> {
    // A control without a statement has nothing to read.
    if (sql_.trimmed().isEmpty()) return std::nullopt;
    ado::Recordset rs;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Cursor {
      ~Cursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    if (!campos.isEmpty()) {
      // Only the fields asked for and the key, in the same order (a statement the grid cannot
      // read so is read whole instead).
      QStringList lista;
      for (const QString& c : campos) lista << "[" + QString(c).remove('[').remove(']') + "]";
      // The key is always read, added when the asked fields lack it.
      if (!campos.contains(clave(), Qt::CaseInsensitive)) lista << clave();
      QString stmt = gridsql::SentenciaCompleta(sql_, gridsql::ExpandirAlias(tablaAlias_, lista.join(", ")), clave());
      lector().Abrir(stmt, rs);
      if (rs.State() != ado::adStateOpen) {
        // A read that fails here clears its errors and gives no rows.
        lector().Errores().Clear();
        return std::nullopt;
      }
    } else {
      try {
        QString todo = gridsql::ConOrdenEstable(sql_, clave());
        lector().Abrir(todo, rs, true);
      } catch (const basic::BasicError&) {
        ado::Errors& errs = lector().Errores();
        // On a native code of 207 the statement is read again as written, without the stable
        // order; any other error is rethrown to the caller.
        if (errs.Count() == 0 || errs.Item(0).NativeError != 207) throw;
        errs.Clear();
        QString todo = sql_;
        lector().Abrir(todo, rs, true);
      }
    }
    if (rs.State() != ado::adStateOpen) return std::nullopt;
    ModeloLineas::Lectura l;
    for (int i = 0; i < rs.FieldCount(); ++i) {
      l.campos << rs.Fields(i).Name();
      // The Lectura's key is the first field whose name matches primaryKey_.
      if (l.clave < 0 && basic::TextEq(l.campos.last(), primaryKey_)) l.clave = i;
    }
    // The rows are taken out of the recordset before it is closed.
    l.filas = rs.TakeRows();
    lector().Cerrar(rs);
    return l;
  };
}

std::vector<QStringList> VxDbGrid::TodasLasFilas() {
  // Each of these passes leerTodo, so the model reads the whole statement only when it needs every
  // row.
  return lineas_->TodasLasFilas(leerTodo());
}

std::vector<QStringList> VxDbGrid::FilasConValor() {
  return lineas_->FilasConValor(leerTodo());
}

std::vector<QStringList> VxDbGrid::FilasEditadas() {
  return lineas_->FilasEditadas();
}

QStringList VxDbGrid::Columna(const QString& nombre) {
  return lineas_->Columna(nombre, leerTodo());
}

bool VxDbGrid::FijarValor(const QString& columnaClave, const QString& valorClave, const QString& columna, const QString& texto) {
  // One value goes through FijarValores, and its single result is returned.
  return FijarValores(columnaClave, {{valorClave, columna, texto}}).front();
}

std::vector<bool> VxDbGrid::FijarValores(const QString& columnaClave, const std::vector<ValorCelda>& valores) {
  return lineas_->FijarValores(columnaClave, valores, leerTodo());
}

void VxDbGrid::ContarFilas(const QString& columnaCodigo, const QStringList& columnas,
                           const std::function<bool(const QStringList&)>& tieneValor, int* con, int* total) {
  // The counts come from the model, which reads every row through leerTodo when it needs to.
  lineas_->ContarFilas(columnaCodigo, columnas, tieneValor, con, total, leerTodo());
}

bool VxDbGrid::HayCambios() {
  // Asks the model, which holds every typed and appended row.
  return lineas_->HayCambios();
}
