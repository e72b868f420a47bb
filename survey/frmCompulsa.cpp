// The sheet window: controls, states and lifecycle.
#include "frmCompulsa.h"
#include "FiltrosPlegables.h"
#include <QScreen>
#include <QShowEvent>
#include "CompulsaLogic.h"
#include "DB_Dll.h"
#include "Decoracion.h"
#include "Format.h"
#include "Keys.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "PropertyBag.h"
#include "Reporte.h"
#include "Sesion.h"
#include "Steps.h"
#include "Text.h"
#include "Tolvan.h"
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using basic::RunSteps;
using basic::Variant;

namespace {
struct CampoDef { const char* campo; const char* caption; const char* tag; };
// The header's fields; the filters follow them in txtFields, from the filter table.
const CampoDef kCabecera[] = {{"idCompulsa", "N° de Compulsa:", "V_MA_Compulsa"}, {"FECHACARGA", "Fecha de Carga:", "V_MA_Precios"}};
}  // namespace

frmCompulsa::frmCompulsa(QWidget* parent) : QWidget(parent) {
  setObjectName("frmCompulsa");
  setWindowTitle("Carga de Compulsa");
  construir();
  conectarGrilla();
  qApp->installEventFilter(this);
}

frmCompulsa::~frmCompulsa() {
  qApp->removeEventFilter(this);
  // A box that loses the focus as the window goes (the page size) would reload the grid into a
  // window half destroyed: it loses it now, while the window is whole, and the grid stops calling.
  if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
  VxDbGrid1->CargarPagina = nullptr;
  VxDbGrid1->MsFlexGridEnterCell = nullptr;
  VxDbGrid1->AntesDeCambiar = nullptr;
  VxDbGrid1->MsFlexGridGotFocus = nullptr;
  VxDbGrid1->MSFlexGridLeaveCell = nullptr;
  VxDbGrid1->txtEditGotFocus = nullptr;
  // The grid paints (its header too) while the window's children are hidden: the hooks that read
  // this window's members, gone by then, go first.
  VxDbGrid1->MsFlexGrid->setDisplayText({});
  VxDbGrid1->MsFlexGrid->setCellRole({});
}

const std::vector<frmCompulsa::AccionPropia>& frmCompulsa::AccionesPropias() {
  static const std::vector<AccionPropia> acciones = {
      {{"PLANILLA", "Planilla", QStyle::SP_FileDialogListView, basic::vbKeyF4, ui::Tolvan::kPlanilla}, "CANCELAR", &frmCompulsa::Planilla},
      {{"HISTORIAL", "Historial", QStyle::SP_FileDialogInfoView, basic::vbKeyF11, ui::Tolvan::kPlanilla}, "CERRAR", &frmCompulsa::VerHistorial},
  };
  return acciones;
}

void frmCompulsa::construir() {
  auto* main = new QVBoxLayout(this);
  main->setContentsMargins(6, 4, 6, 6);
  main->setSpacing(6);
  QList<ui::Tolvan::Accion> acciones = ui::Tolvan::AccionesDeLaSuite();
  for (const AccionPropia& a : AccionesPropias()) {
    qsizetype i = 0;
    while (i < acciones.size() && acciones[i].clave != a.antesDe) ++i;
    acciones.insert(i, a.accion);
  }
  Tolvan1 = new ui::Tolvan(this, acciones);
  main->addWidget(Tolvan1);

  std::vector<CampoDef> campos(std::begin(kCabecera), std::end(kCabecera));
  for (const compulsa::Filtro& f : compulsa::kFiltros) campos.push_back({f.campo, f.caption, f.tag});
  for (int i = 0; i < int(campos.size()); ++i) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString("txtFields_%1").arg(i));
    e->setProperty("DataField", campos[size_t(i)].campo);
    e->setProperty("Tag", campos[size_t(i)].tag);
    if (i == kCampoNumero) e->setProperty("FilterKey", "digits");  // the sheet number is typed as digits only
    e->setContextMenuPolicy(Qt::NoContextMenu);  // the right button opens the field's lookup
    e->installEventFilter(this);
    txtFields << e;
  }
  // Header.
  auto* cab = new QGroupBox(this);
  cab->setObjectName("fraCabecera");
  auto* hg = new QGridLayout(cab);
  auto label = [this](const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, this);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
  };
  for (int i : {kCampoNumero, kCampoFecha}) {
    txtFields[i]->setFixedWidth(txtFields[i]->fontMetrics().horizontalAdvance("00/00/00000") + 24);
    hg->addWidget(label(kCabecera[i].caption, txtFields[i]), 0, 2 * i);
    hg->addWidget(txtFields[i], 0, 2 * i + 1);
  }
  txtFields[kCampoNumero]->setAlignment(Qt::AlignRight);
  dpdLista = new QComboBox(this);
  dpdLista->setObjectName("dpdLista");
  dpdLista->setMinimumWidth(260);
  dpdLista->setMaxVisibleItems(20);
  Label4 = label("Lista:", dpdLista);
  Label4->setObjectName("Label4");
  hg->addWidget(Label4, 0, 4);
  hg->addWidget(dpdLista, 0, 5);
  ChkFinalizar = new QCheckBox("Finalizar la Compulsa", this);
  ChkFinalizar->setObjectName("ChkFinalizar");
  hg->addWidget(ChkFinalizar, 0, 6);
  lblFinalizada = new QLabel("Finalizada", this);
  lblFinalizada->setObjectName("lblFinalizada");
  QFont bold = lblFinalizada->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  lblFinalizada->setFont(bold);
  lblFinalizada->setStyleSheet("color: rgb(255, 0, 0);");
  lblFinalizada->hide();
  hg->addWidget(lblFinalizada, 0, 7);
  hg->setColumnStretch(8, 1);
  main->addWidget(cab);

  // Filters.
  Frame1 = new QGroupBox("Filtros ", this);
  Frame1->setObjectName("Frame1");
  auto* fg = new QGridLayout(Frame1);
  fg->setHorizontalSpacing(8);
  // Pairs "Desde / Hasta" side by side; a field alone spans its row, beside the load button.
  int ultimaFila = 0;
  std::vector<std::pair<std::pair<int, int>, QWidget*>> orden;  // (row, side) → field, for the keyboard order
  for (int i = 0; i < int(std::size(compulsa::kFiltros)); ++i) {
    const compulsa::Filtro& f = compulsa::kFiltros[i];
    QLineEdit* e = txtFields[kPrimerFiltro + i];
    const int col = f.lado == compulsa::Lado::Hasta ? 2 : 0;
    fg->addWidget(label(f.caption, e), f.fila, col);
    if (f.lado == compulsa::Lado::Fila) fg->addWidget(e, f.fila, 1, 1, 3);
    else fg->addWidget(e, f.fila, col + 1);
    ultimaFila = std::max(ultimaFila, f.fila);
    orden.push_back({{f.fila, int(f.lado)}, e});
  }
  std::stable_sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  cmdFiltrar = new QPushButton("Cargar &Lista", Frame1);
  cmdFiltrar->setObjectName("cmdFiltrar");
  cmdFiltrar->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  fg->addWidget(cmdFiltrar, ultimaFila, 4);
  fg->setColumnStretch(1, 1);
  fg->setColumnStretch(3, 1);

  // Insert options beside the filters.
  FrmPie = new QGroupBox(this);
  FrmPie->setObjectName("FrmPie");
  auto* pg = new QGridLayout(FrmPie);
  Label3 = new QLabel("Insertar", FrmPie);
  Label3->setObjectName("Label3");
  Label3->setFont(bold);
  pg->addWidget(Label3, 0, 0, 1, 2);
  int k = 0;
  for (const compulsa::OpcionInsertar& o : compulsa::kOpcionesInsertar) {
    auto* b = new QPushButton(o.caption, FrmPie);
    b->setObjectName(QString("CmdOpcion_%1").arg(o.indice));
    b->setProperty("Tag", o.tag);
    const int index = o.indice;
    connect(b, &QPushButton::clicked, this, [this, index] { CmdOpcion_Click(index); });
    CmdOpcion.insert(o.indice, b);
    pg->addWidget(b, 1 + k / 2, k % 2);
    ++k;
  }
  auto* marco = new QWidget(this);
  auto* filtros = new QHBoxLayout(marco);
  filtros->setContentsMargins(0, 0, 0, 0);
  filtros->addWidget(Frame1, 1);
  filtros->addWidget(FrmPie);
  Plegado = new FiltrosPlegables(marco, "frmCompulsa/FiltrosPlegados", this);
  main->addWidget(Plegado);

  // Lines.
  LblDetalle = new QLabel("Articulos que componen la Compulsa", this);
  LblDetalle->setObjectName("LblDetalle");
  LblDetalle->setFont(bold);
  main->addWidget(LblDetalle);
  VxDbGrid1 = new VxDbGrid(this);
  VxDbGrid1->setObjectName("VxDbGrid1");
  VxDbGrid1->setMinimumHeight(180);  // a laptop's 768 lines hold the whole window
  main->addWidget(VxDbGrid1, 1);
  auto* pie = new QHBoxLayout;
  chkRetorno = new QCheckBox("Proxima Fila", this);
  chkRetorno->setObjectName("chkRetorno");
  cmdCompletar = new QPushButton("Co&mpletar", this);
  cmdCompletar->setObjectName("cmdCompletar");
  lblEstado = new QLabel(this);
  lblEstado->setObjectName("lblEstado");
  pie->addWidget(chkRetorno);
  pie->addWidget(cmdCompletar);
  pie->addStretch(1);
  pie->addWidget(lblEstado);
  construirAyuda();
  main->addWidget(lblAyuda);
  main->addLayout(pie);

  connect(cmdFiltrar, &QPushButton::clicked, this, [this] { cmdFiltrar_Click(); });
  connect(cmdCompletar, &QPushButton::clicked, this, [this] { cmdCompletar_Click(); });
  Tolvan1->Click = [this](QString& key) { Tolvan1_click(key); };

  // Keyboard order: header, filters as they stand in the frame, load, options, grid.
  std::vector<QWidget*> order = {txtFields[kCampoNumero], txtFields[kCampoFecha], dpdLista, ChkFinalizar};
  for (const auto& o : orden) order.push_back(o.second);
  order.push_back(cmdFiltrar);
  for (size_t i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);
  resize(1100, 760);
}

void frmCompulsa::showEvent(QShowEvent* e) {
  // Never larger than the screen's free area (a laptop with a panel).
  if (const QScreen* sc = screen(); sc && !e->spontaneous()) {
    const QRect libre = sc->availableGeometry();
    QSize marco = frameGeometry().size() - geometry().size();
    if (marco.height() <= 0) marco = QSize(16, 40);  // not yet framed by the window manager: a title bar's worth
    resize(std::min(width(), libre.width() - marco.width()), std::min(height(), libre.height() - marco.height()));
  }
  QWidget::showEvent(e);
}

// ---- Lifecycle ---------------------------------------------------------------------------

bool frmCompulsa::Form_Load(const QString& linea) {
  bool seguir = true;
  // The grid's designed properties, then what the operator left the last time.
  ui::PropertyBag bag(kordo2::StateFilePath(), "frmCompulsa/VxDbGrid1",
                      {{"PrimaryKey", "IDarticulo"}, {"PageSize", 20}, {"AnchoColFijo", false}});
  VxDbGrid1->ReadProperties(bag);
  titulosPrecio_ = compulsa::TitulosPrecio();
  RunSteps(kordo2::utilities().HandleErrorRule("Form_Load"), {
      [&] {
        if (!ConectarSesion(linea)) {
          seguir = false;
          throw basic::LeaveProcedure{};
        }
      },
      [&] { DecorarFormulario(this); },
      [&] { TablaActiva = "V_MV_COMPULSA"; AbrirRecordset(TablaActiva); },
      [&] { Inicializa(); },
      [&] { mostrarHojaVacia(); },
      [&] { kordo2::utilities().DecorateForm(this, 0); },
      [&] { ClasePrecio = basic::CInt(basic::CDblText(LeerConfiguracion("CLASEPRECIOCOMPULSA"))); },
  });
  return seguir;
}

void frmCompulsa::closeEvent(QCloseEvent* e) {
  if (!unloading_ && !puedeCerrar()) {
    e->ignore();
    return;
  }
  if (!unloading_) Form_Unload();
  e->accept();
}

// Typed prices are never lost without a word.
bool frmCompulsa::puedeCerrar() {
  if (unloading_) return true;
  return puedeDescartar("Hay precios sin grabar. ¿Desea salir igualmente?");
}

bool frmCompulsa::puedeDescartar(const QString& pregunta) {
  if (Finalizada()) return true;
  QLineEdit* ed = VxDbGrid1->txtEdit;
  const bool pendiente = ed->isVisible() && !ed->text().trimmed().isEmpty();
  if (!pendiente && !VxDbGrid1->HayCambios()) return true;
  return ui::MsgBox(pregunta, ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, "Aviso al Usuario") == ui::vbYes;
}

void frmCompulsa::Form_Unload() {
  if (unloading_) return;
  unloading_ = true;
  RunSteps(kordo2::utilities().HandleErrorRule("Form_Unload"), {
      [&] {
        ui::PropertyBag bag(kordo2::StateFilePath(), "frmCompulsa/VxDbGrid1");
        VxDbGrid1->WriteProperties(bag);
      },
      [&] { kordo2::utilities().ReleaseForm(this, ""); },
      [&] { CerrarSesion(); },
      [&] { hide(); },
      [&] {
        if (AlTerminar) AlTerminar();
        else QApplication::exit(0);
      },
  });
}

void frmCompulsa::AbrirRecordset(const QString& Tabla) {
  RunSteps(kordo2::utilities().HandleErrorRule("Abrir Recordser"), {[&] {
    QString s = "SELECT TOP 1 * FROM " + Tabla;
    db().AbrirRecordset(s, RsCabecera, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
  }});
}

void frmCompulsa::setFinalizada(bool on) {
  lblFinalizadaVisible_ = on;
  lblFinalizada->setVisible(on);
}

qint64 frmCompulsa::NumeroHoja() const { return qint64(basic::Val(txtFields[kCampoNumero]->text())); }

void frmCompulsa::Inicializa() {
  RunSteps(kordo2::utilities().HandleErrorRule("Inicializa"), {
      [&] { EsNueva = true; Borrando = false; Existente = false; },
      [&] { concurrencia_.Olvidar(); },
      [&] { kordo2::fieldBinder().ClearFields(this, "txtfields"); },
      [&] { kordo2::fieldBinder().BindFields(txtFields, TablaActiva, db().gCnn()->ConnectionString()); },
      [&] { DetalleOn(false); },
      [&] { txtFields[kCampoFecha]->setText(basic::ShortDateText(QDate::currentDate())); },
      [&] { ProximoNumero(); },
      [&] { CargarListas(); },
      [&] { setFinalizada(false); },
      [&] { ChkFinalizar->setChecked(false); },  // finishing is asked for each sheet anew
      [&] { Tolvan1->setFlag(ui::Tolvan::kNuevo, true); },
      [&] { habilitarGrabarSiHayCambios(); },
  });
}

// A new sheet keeps the grid's lines: what was typed there can still be saved.
void frmCompulsa::habilitarGrabarSiHayCambios() {
  if (!Finalizada() && VxDbGrid1->HayCambios()) Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, true);
}

void frmCompulsa::mostrarHojaVacia() {
  RunSteps(basic::ErrorRule::Skip(), {
      // "Cargar Lista" is an empty sheet's next action: its filters are in sight.
      [&] { Plegado->Plegar(false); },
      [&] { VxDbGrid1->setConString(db().gCnn()->ConnectionString()); },
      [&] { VxDbGrid1->setSql(compulsa::SentenciaHoja(NumeroHoja())); },
      [&] { VxDbGrid1->LoadVxDBGrid(); },
      [&] { Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, false); },
  });
}

void frmCompulsa::ProximoNumero() {
  // The highest number is held wide, so 40000 proposes 00040001.
  qint64 n = 0;
  ado::Recordset rs;
  RunSteps(basic::ErrorRule::Skip(), {
      [&] {
        // MAX, not TOP 1 ... ORDER BY DESC: Oracle's translation numbers the rows before sorting them.
        QString s = "SELECT MAX(CONVERT(INT,IDCOMPULSA)) AS IDCOMPULSA FROM V_MV_COMPULSA";
        db().AbrirRecordset(s, rs);
      },
      [&] { n = rs.EOF_() || rs.Fields("IDCOMPULSA").Value().isNull() ? 0 : qint64(rs.Fields("IDCOMPULSA").Value().toDouble()); },
      [&] { db().CierraRecordset(rs); },
      [&] { txtFields[kCampoNumero]->setText(basic::Format(double(n + 1), "00000000")); },
      [&] { numeroHoja_ = n + 1; },
  });
}

// The selector shows the entry's name; the entry itself, with its markers, is the item's data.
// Each entry keeps its target, read once here: nothing else parses the entry's text.
void frmCompulsa::agregarEntrada(const QString& entrada) {
  dpdLista->addItem(compulsa::TextoVisible(entrada), entrada);
  dpdLista->setItemData(dpdLista->count() - 1, QVariant::fromValue(compulsa::ObjetivoDeEntrada(entrada)), kRolObjetivo);
}
compulsa::Objetivo frmCompulsa::objetivo(int i) const {
  return dpdLista->itemData(i < 0 ? dpdLista->currentIndex() : i, kRolObjetivo).value<compulsa::Objetivo>();
}

void frmCompulsa::CargarListas() {
  dpdLista->clear();
  // Sale lists and groups in one round trip: lists first, by code, then groups by name.
  ado::Recordset rs;
  QString s =
      "SELECT 0 AS TIPO, IdLista AS CLAVE, nombre FROM v_ma_preciosCab WHERE TIPOLISTA= 'V' GROUP BY IdLista,nombre "
      "UNION ALL SELECT 1 AS TIPO, GRUPO AS CLAVE, NULL AS nombre FROM V_MA_PRECIOSCab WHERE NOT GRUPO IS NULL AND GRUPO <>'' GROUP BY GRUPO "
      "ORDER BY TIPO, CLAVE";
  db().AbrirRecordset(s, rs);
  if (rs.State() == ado::adStateOpen) {
    bool grupos = false;
    for (; !rs.EOF_(); rs.MoveNext()) {
      const QString clave = rs.Fields("CLAVE").Value().toString();
      if (rs.Fields("TIPO").Value().toDouble() == 0) {
        agregarEntrada(compulsa::EntradaLista(rs.Fields("nombre").Value().toString(), clave));
        continue;
      }
      if (!grupos) agregarEntrada(compulsa::EntradaSeparador());
      grupos = true;
      agregarEntrada(compulsa::EntradaGrupo(clave));
    }
    db().CierraRecordset(rs);
  }
  dpdLista->setCurrentIndex(0);
}

void frmCompulsa::AsignarDatos() {
  const qint64 n = NumeroHoja();
  ado::Recordset rs;
  compulsa::Huella antes;
  bool leida = false;
  RunSteps(kordo2::utilities().HandleErrorRule("Asignar Datos"), {
      [&] {
        // The summary of the stored lines comes with the header: read before the lines.
        QString s = "SELECT fechacarga,finalizado,COALESCE(idlista,'')as idlista,COALESCE(grupo,'')as grupo,idcompulsa,usuario, " +
                    compulsa::ColumnasHuella(n) + " FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + QString::number(n);
        db().AbrirRecordset(s, rs);
      },
      [&] {
        if (rs.State() != ado::adStateOpen || rs.EOF_()) return;
        antes = {qint64(rs.Fields("LINEAS").Value().toDouble()), qint64(rs.Fields("SUMA").Value().toDouble())};
        leida = true;
        const QString idlista = rs.Fields("idlista").Value().toString();
        const QString grupo = rs.Fields("grupo").Value().toString();
        if (!idlista.isEmpty() || !grupo.isEmpty()) {
          QStringList coleccion;
          for (int i = 0; i < dpdLista->count(); ++i) {
            dpdLista->setCurrentIndex(i);
            const compulsa::Objetivo t = objetivo();
            if (!idlista.isEmpty()) {
              if (t.tipo == compulsa::Entrada::Lista) coleccion << t.codigoLista;
            } else {
              coleccion << (t.tipo == compulsa::Entrada::Grupo ? t.grupo : QString("*|*|*|*|*|*|*|*|*|"));
            }
          }
          // Not found: the selector stays on its last entry, where the walk ended.
          const int pos = PosicionEnLista(coleccion, idlista.isEmpty() ? grupo : idlista, 0);
          if (pos >= 0) dpdLista->setCurrentIndex(pos);
        }
        const Variant f = rs.Fields("fechacarga").Value();
        txtFields[kCampoFecha]->setText(f.isNull() ? QString() : f.toString());
        const bool fin = !rs.Fields("finalizado").Value().isNull() && rs.Fields("finalizado").Value().toDouble() != 0;
        setFinalizada(fin);
        Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, !fin);
      },
      [&] { db().CierraRecordset(rs); },
      [&] {
        VxDbGrid1->setConString(db().gCnn()->ConnectionString());
        VxDbGrid1->setSql(compulsa::SentenciaHoja(n));
        VxDbGrid1->LoadVxDBGrid();
      },
      // The summary a save is held to must describe the lines shown: when another workstation
      // wrote between the two reads, the lines are read again.
      // A summary read before the lines is never newer than them: held to it, a save at worst asks
      // once more than needed, never replaces unseen work.
      [&] {
        concurrencia_.Olvidar();
        if (!leida) return;
        for (int vez = 0; vez < 3; ++vez) {
          compulsa::EstadoGuardado e;
          try {
            e = compulsa::LeerEstado(n);
          } catch (const basic::BasicError&) {
            break;
          }
          if (!e.existe || e.huella == antes) break;
          antes = e.huella;
          VxDbGrid1->LoadVxDBGrid();
        }
        concurrencia_.Tomar(n, antes);
      },
  });
}

void frmCompulsa::DetalleOn(bool On) {
  for (QLineEdit* e : txtFields) e->setEnabled(true);
  if (On) {
    for (int f : {ui::Tolvan::kCancelar, ui::Tolvan::kPlanilla, ui::Tolvan::kReporte, ui::Tolvan::kGrabarBorrar}) Tolvan1->setFlag(f, true);
  } else {
    Tolvan1->setFlag(ui::Tolvan::kCancelar, true);
    Tolvan1->setFlag(ui::Tolvan::kReporte, true);
    Tolvan1->setFlag(ui::Tolvan::kGrabarBorrar, false);
    Tolvan1->setFlag(ui::Tolvan::kPlanilla, false);
  }
  Tolvan1->setFlag(ui::Tolvan::kNuevo, true);
  Tolvan1->setFlag(ui::Tolvan::kSinBoton, false);
  Tolvan1->setFlag(ui::Tolvan::kConsultar, true);
}

void frmCompulsa::Form_KeyDown(int& keyCode, int) { Tolvan1->KeyDown(keyCode); }

bool frmCompulsa::eventFilter(QObject* o, QEvent* e) {
  // Key preview: every key-down in the window reaches the action bar first.
  if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
    auto* w = static_cast<QWidget*>(o);
    if (w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && tabEnGrilla(k)) return true;
      int code = basic::KeyCodeFromQt(k->key());
      if (code >= basic::vbKeyF1 && code <= basic::vbKeyF12) {
        Form_KeyDown(code, basic::ShiftFromQt(int(k->modifiers())));
        if (code == 0) return true;
      }
    }
  }
  for (int i = 0; i < txtFields.size(); ++i) {
    if (o != txtFields[i]) continue;
    QLineEdit* f = txtFields[i];
    switch (e->type()) {
      case QEvent::FocusIn: {
        ControlActivo = f;
        QPalette p = f->palette();
        p.setColor(QPalette::Base, QColor(0, 255, 255));
        f->setPalette(p);
        QMetaObject::invokeMethod(f, [f] { f->setSelection(0, int(f->text().size())); }, Qt::QueuedConnection);
        seleccionAlClic_ = f;
        break;
      }
      case QEvent::FocusOut: {
        QPalette p = f->palette();
        p.setColor(QPalette::Base, QColor(255, 255, 255));
        f->setPalette(p);
        break;
      }
      case QEvent::KeyPress: {
        seleccionAlClic_ = nullptr;
        auto* k = static_cast<QKeyEvent*>(e);
        int code = basic::KeyCodeFromQt(k->key());
        const int before = code;
        // A key without a key code (*, /, Ñ, accented letters) is only a character.
        if (before) {
          txtFields_KeyDown(i, code, basic::ShiftFromQt(int(k->modifiers())));
          if (code == 0 || kordo2::fieldBinder().IsExitKey(before)) return true;
        }
        const QString t = k->text();
        if (!t.isEmpty()) {
          int ascii = t[0].unicode();
          txtFields_KeyPress(i, ascii);
          if (ascii == 0) return true;
          if (ascii != t[0].unicode()) {
            f->insert(QString(QChar(ascii)));
            return true;
          }
        }
        break;
      }
      case QEvent::MouseButtonPress: {
        ControlActivo = f;
        if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
          CmdConsultar();
          return true;
        }
        break;
      }
      // The first click on a field entered without the mouse (the number field at start-up)
      // selects it, as entering it by keyboard does: typing then replaces the text.
      case QEvent::MouseButtonRelease: {
        if (seleccionAlClic_ == f && !f->hasSelectedText()) f->selectAll();
        seleccionAlClic_ = nullptr;
        break;
      }
      default: break;
    }
  }
  return QWidget::eventFilter(o, e);
}
