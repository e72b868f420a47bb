// The sheet window: shows the sheet and forwards the operator's keys and clicks to it.
#include "frmCompulsa.h"
#include "FormularioCompulsa.h"
#include "InsertarArticulos.h"
#include "CompulsaLogic.h"
#include "DeshacerFinalizacion.h"
#include "Decoracion.h"
#include "DlgReglas.h"
#include "DlgTelefono.h"
#include "DlgVistaPrevia.h"
#include "Guardado.h"
#include "LecturaHoja.h"
#include "FiltrosPlegables.h"
#include "CamposCabecera.h"
#include "EditorPrecios.h"
#include "Format.h"
#include "Keys.h"
#include "Kordo2.h"
#include "Lib_ClsCons3.h"
#include "MessageService.h"
#include "PlanillaHoja.h"
#include "PropertyBag.h"
#include "Reporte.h"
#include "Sesion.h"
#include "Steps.h"
#include "Text.h"
#include "Tolvan.h"
#include "TiraAyuda.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QStandardPaths>

using basic::RunSteps;
using basic::Variant;

frmCompulsa::frmCompulsa(QWidget* parent) : QWidget(parent) {
  setObjectName("frmCompulsa");
  setWindowTitle("Carga de Compulsa");
  construir();
  conectarGrilla();
  qApp->installEventFilter(this);
}

frmCompulsa::~frmCompulsa() {
  cerrarTelefono();
  qApp->removeEventFilter(this);
  // A box that loses the focus as the window goes (the page size) would reload the grid into a
  // window half destroyed: it loses it now, while the window is whole, and the grid stops calling.
  if (QWidget* f = QApplication::focusWidget(); f && isAncestorOf(f)) f->clearFocus();
  // The grid paints while the window's children are hidden: the hooks that read this window's
  // members, gone by then, go first.
  VxDbGrid1->SoltarGanchos();
}

const std::vector<frmCompulsa::Accion>& frmCompulsa::Acciones() {
  using namespace compulsa::disponible;
  static const std::vector<Accion> acciones = {
      {"NUEVO", "Nuevo", QStyle::SP_FileIcon, basic::vbKeyF2, &frmCompulsa::Nuevo, Siempre},
      {"GRABAR", "Grabar", QStyle::SP_DialogSaveButton, basic::vbKeyF6, &frmCompulsa::Grabar, Guardable},
      {"BORRAR", "Borrar", QStyle::SP_TrashIcon, basic::vbKeyF7, &frmCompulsa::Borrar, Guardable},
      {"CONSULTAR", "Consultar", QStyle::SP_FileDialogContentsView, basic::vbKeyF3, &frmCompulsa::CmdConsultar, Siempre},
      {"REPORTE", "Reporte", QStyle::SP_FileDialogDetailedView, basic::vbKeyF8, &frmCompulsa::Reporte, Siempre},
      {"PLANILLA", "Planilla", QStyle::SP_FileDialogListView, basic::vbKeyF4, &frmCompulsa::Planilla, ConLineas},
      {"CANCELAR", "Cancelar", QStyle::SP_DialogCancelButton, basic::vbKeyF9, &frmCompulsa::Cancelar, Siempre},
      {"HISTORIAL", "Historial", QStyle::SP_FileDialogInfoView, basic::vbKeyF11, &frmCompulsa::VerHistorial, ConLineas},
      {"REGLAS", "Reglas", QStyle::SP_FileDialogDetailedView, 0, &frmCompulsa::Reglas, Siempre},
      {"DESHACER", "Deshacer finalización", QStyle::SP_ArrowBack, 0, &frmCompulsa::Deshacer, Deshacible},
      {"TELEFONO", "Teléfono", QStyle::SP_DriveNetIcon, 0, &frmCompulsa::Telefono, ConLineas},
      {"CERRAR", "Cerrar", QStyle::SP_DialogCloseButton, basic::vbKeyF12, &frmCompulsa::Cerrar, Siempre, true},
  };
  return acciones;
}

QStringList frmCompulsa::Disponibles(const compulsa::Situacion& s) {
  QStringList claves;
  for (const Accion& a : Acciones())
    if (a.disponible(s)) claves << a.clave;
  return claves;
}

void frmCompulsa::construir() {
  ConstruirFormulario(*this);
  for (const Accion& a : Acciones()) {
    auto* accion = new QAction(style()->standardIcon(a.icono), a.texto, this);
    accion->setObjectName(QString("acc") + a.clave);
    const QString clave = a.clave;
    connect(accion, &QAction::triggered, this, [this, clave] {
      QString k = clave;
      Tolvan1_click(k);
    });
    Tolvan1->Agregar(a.clave, accion, a.tecla, a.alFinal);
  }
  new CamposCabecera(txtFields,
                     {[this](int i, int& k, int s) { txtFields_KeyDown(i, k, s); }, [this](int i, int& a) { txtFields_KeyPress(i, a); },
                      [](int k) { return kordo2::fieldBinder().IsExitKey(k); }, [this](QLineEdit* f) { ControlActivo = f; },
                      [this] { CmdConsultar(); }},
                     this);
  for (auto it = CmdOpcion.begin(); it != CmdOpcion.end(); ++it) {
    const int index = it.key();
    connect(it.value(), &QPushButton::clicked, this, [this, index] { CmdOpcion_Click(index); });
  }
  connect(cmdFiltrar, &QPushButton::clicked, this, [this] { cmdFiltrar_Click(); });
  connect(cmdCompletar, &QPushButton::clicked, this, [this] { cmdCompletar_Click(); });
  mostrarAcciones();
}

void frmCompulsa::showEvent(QShowEvent* e) {
  if (!e->spontaneous()) AjustarAPantalla(*this);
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
      [&] { TablaActiva = "V_MV_COMPULSA"; },
      [&] { Inicializa(); },
      [&] { mostrarHojaVacia(); },
      [&] { kordo2::utilities().DecorateForm(this, 0); },
      [&] { ClasePrecio = compulsa::ClasePrecioConfigurada(); },
      // Only the users the configuration names see the undo (the click asks the configuration again).
      [&] {
        puedeDeshacer_ = compulsa::UsuarioPuedeDeshacerSegunSesion(sesion().UsuarioLogeado);
        Tolvan1->Accion("DESHACER")->setVisible(puedeDeshacer_);
        mostrarAcciones();
      },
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
  cerrarTelefono();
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

void frmCompulsa::setFinalizada(bool on) {
  hoja_.finalizada = on;
  lblFinalizada->setVisible(on);
}

void frmCompulsa::mostrarAcciones() {
  compulsa::Situacion s = hoja_.situacion();
  s.deshacerPermitido = puedeDeshacer_;
  for (const Accion& a : Acciones()) Tolvan1->Accion(a.clave)->setEnabled(a.disponible(s));
}

qint64 frmCompulsa::NumeroHoja() const { return qint64(basic::Val(txtFields[kCampoNumero]->text())); }

void frmCompulsa::Inicializa() {
  cerrarTelefono();
  RunSteps(kordo2::utilities().HandleErrorRule("Inicializa"), {
      [&] { concurrencia_.Olvidar(); },
      [&] { kordo2::fieldBinder().ClearFields(this, "txtfields"); },
      [&] { kordo2::fieldBinder().BindFields(txtFields, TablaActiva, compulsa::CadenaConexion()); },
      [&] { DetalleOn(false); },
      [&] { txtFields[kCampoFecha]->setText(basic::ShortDateText(QDate::currentDate())); },
      [&] { ProximoNumero(); },
      [&] { CargarListas(); },
      [&] {
        hoja_.Nueva(hoja_.numero);
        setFinalizada(false);
        ChkFinalizar->setChecked(false);
      },
      // A new sheet keeps the grid's lines: what was typed there can still be saved.
      [&] { if (VxDbGrid1->HayCambios()) hoja_.Cambiada(); },
      [&] { mostrarAcciones(); },
  });
}

void frmCompulsa::mostrarHojaVacia() {
  RunSteps(basic::ErrorRule::Skip(), {
      // "Cargar Lista" is an empty sheet's next action: its filters are in sight.
      [&] { Plegado->Plegar(false); },
      [&] { VxDbGrid1->setConString(compulsa::CadenaConexion()); },
      [&] { VxDbGrid1->setSql(compulsa::SentenciaHoja(NumeroHoja())); },
      [&] { VxDbGrid1->LoadVxDBGrid(); },
      [&] { hoja_.SinCambios(); mostrarAcciones(); },
  });
}

void frmCompulsa::ProximoNumero() {
  // The highest number is held wide, so 40000 proposes 00040001.
  const qint64 n = compulsa::ProximoNumeroLibre();
  txtFields[kCampoNumero]->setText(basic::Format(double(n), "00000000"));
  hoja_.numero = n;
}

// The selector shows the entry's name; the entry itself, with its markers, is the item's data.
// Each entry keeps its target, read once here: nothing else parses the entry's text.
void frmCompulsa::CargarListas() {
  dpdLista->clear();
  for (const QString& entrada : compulsa::LeerEntradasSelector()) {
    dpdLista->addItem(compulsa::TextoVisible(entrada), entrada);
    dpdLista->setItemData(dpdLista->count() - 1, QVariant::fromValue(compulsa::ObjetivoDeEntrada(entrada)), kRolObjetivo);
  }
  dpdLista->setCurrentIndex(0);
}

compulsa::Objetivo frmCompulsa::objetivo(int i) const {
  return dpdLista->itemData(i < 0 ? dpdLista->currentIndex() : i, kRolObjetivo).value<compulsa::Objetivo>();
}

void frmCompulsa::AsignarDatos() {
  cerrarTelefono();
  const qint64 n = NumeroHoja();
  compulsa::CabeceraGuardada c;
  RunSteps(kordo2::utilities().HandleErrorRule("Asignar Datos"), {
      [&] { c = compulsa::LeerCabecera(n); },
      [&] {
        if (!c.leida) return;
        if (!c.idlista.isEmpty() || !c.grupo.isEmpty()) {
          std::vector<compulsa::Objetivo> entradas;
          for (int i = 0; i < dpdLista->count(); ++i) entradas.push_back(objetivo(i));
          // Not found: the selector stays on its last entry.
          const int pos = compulsa::EntradaDeObjetivo(entradas, c.idlista, c.grupo);
          dpdLista->setCurrentIndex(pos >= 0 ? pos : dpdLista->count() - 1);
        }
        txtFields[kCampoFecha]->setText(c.fecha);
        hoja_.Leida(c.finalizada);
        setFinalizada(c.finalizada);
        mostrarAcciones();
      },
      [&] {
        VxDbGrid1->setConString(compulsa::CadenaConexion());
        VxDbGrid1->setSql(compulsa::SentenciaHoja(n));
        VxDbGrid1->LoadVxDBGrid();
      },
      // The summary a save is held to must describe the lines shown: when another workstation
      // wrote between the two reads, the lines are read again.
      // A summary read before the lines is never newer than them: held to it, a save at worst asks
      // once more than needed, never replaces unseen work.
      [&] {
        concurrencia_.Olvidar();
        if (!c.leida) return;
        compulsa::LineasVistas v = compulsa::HuellaDeLineasVistas(n, c.huella, [this] { VxDbGrid1->LoadVxDBGrid(); });
        concurrencia_.Tomar(n, v.huella, std::move(v.lineas), true);
      },
  });
}

void frmCompulsa::DetalleOn(bool On) {
  for (QLineEdit* e : txtFields) e->setEnabled(true);
  hoja_.ConDetalle(On);
  mostrarAcciones();
}

void frmCompulsa::Form_KeyDown(int& keyCode, int) { Tolvan1->KeyDown(keyCode); }

bool frmCompulsa::eventFilter(QObject* o, QEvent* e) {
  // Key preview: every key-down in the window reaches the action bar first.
  if (e->type() == QEvent::KeyPress && o->isWidgetType()) {
    auto* w = static_cast<QWidget*>(o);
    if (w->window() == this) {
      auto* k = static_cast<QKeyEvent*>(e);
      if ((k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) && editor_->TabEnGrilla(k)) return true;
      int code = basic::KeyCodeFromQt(k->key());
      if (code >= basic::vbKeyF1 && code <= basic::vbKeyF12) {
        Form_KeyDown(code, basic::ShiftFromQt(int(k->modifiers())));
        if (code == 0) return true;
      }
    }
  }
  return QWidget::eventFilter(o, e);
}

bool frmCompulsa::CampoValida(QLineEdit* Texto, bool xNumero) {
  ErrorValidacion = false;
  const QString s = Texto->text().trimmed();
  const QString n = Texto->property("DataField").toString().trimmed();
  QString mensaje;
  try {
    if (basic::TextEq(n, "idcompulsa")) {
      if (const QString e = compulsa::ErrorNumero(s); !e.isEmpty()) {
        mensaje = e;
        ErrorValidacion = true;
      } else {
        if (xNumero && !Grabando) {
          // A read that fails is no answer: the sheet is neither opened nor started as new.
          const std::optional<bool> leida = compulsa::ExisteHoja(qint64(basic::Val(s)), basic::Format(basic::Variant(s), "00000000"));
          if (!leida) {
            ErrorValidacion = true;
            Texto->setText(basic::Format(double(hoja_.numero), "00000000"));
            Texto->selectAll();
            return true;
          }
          const bool existe = *leida;
          if (existe) {
            // A stored sheet (this one read again too) replaces the grid and what was typed on it.
            if (!puedeDescartar("Hay precios sin grabar. ¿Desea abrir la compulsa " + basic::Format(basic::Variant(s), "00000000") +
                                " igualmente?\r\nLos precios escritos se perderán.")) {
              Texto->setText(basic::Format(double(hoja_.numero), "00000000"));
              Texto->selectAll();
              ErrorValidacion = true;
              return true;
            }
            Texto->setText(basic::Format(basic::Variant(s), "00000000"));
            abrirGuardada();
          } else {
            Inicializa();
          }
          hoja_.numero = s.toLongLong();
          lblEstado->clear();  // what the last action did was of another sheet
        }
        Texto->setText(basic::Format(basic::Variant(s), "00000000"));
      }
    } else if (basic::TextEq(n, "FECHACARGA")) {
      // A date the server cannot read, or would read as another day, is refused here.
      QString fecha;
      mensaje = compulsa::ErrorFecha(s, &fecha);
      ErrorValidacion = !mensaje.isEmpty();
      if (!ErrorValidacion && fecha != Texto->text()) Texto->setText(fecha);
    } else if (basic::TextEq(n, "CANTIDAD") && !s.isEmpty()) {
      mensaje = compulsa::ErrorPrecio(s);
      ErrorValidacion = !mensaje.isEmpty();
    }
  } catch (const basic::BasicError& e) {
    const int code = kordo2::utilities().HandleError(e, "CAMPO_VALIDA");
    if (code == basic::kReintentar) return CampoValida(Texto, xNumero);
    return ErrorValidacion;
  }
  if (ErrorValidacion) ui::MsgBox(mensaje, ui::vbCritical, "Aviso al operador...");
  return ErrorValidacion;
}

bool frmCompulsa::Datosvalidos(bool xNumero) {
  ErrorValidacion = false;
  for (QLineEdit* f : txtFields) {
    CampoValida(f, xNumero);
    if (ErrorValidacion) break;
  }
  return !ErrorValidacion;
}

void frmCompulsa::txtFields_KeyDown(int Index, int& KeyCode, int) {
  if (!kordo2::fieldBinder().IsExitKey(KeyCode)) return;
  CampoValida(txtFields[Index], true);
  if (!ErrorValidacion) {
    if (!txtFields[Index]->hasFocus()) txtFields[Index]->setFocus();
    kordo2::fieldBinder().NextField(KeyCode);
  }
}

void frmCompulsa::txtFields_KeyPress(int Index, int& KeyAscii) {
  kordo2::fieldBinder().FilterKey(txtFields[Index], KeyAscii);
  if (KeyAscii == basic::vbKeyReturn) KeyAscii = 0;
}

void frmCompulsa::cmdFiltrar_Click() {
  const auto rule = kordo2::utilities().HandleErrorRuleResumingInvalidCall("");
  QString f;
  RunSteps(rule, {
      [&] {
        if (objetivo().tipo == compulsa::Entrada::Separador) {
          ui::MsgBox("Debe seleccionar una lista o un grupo de listas!", ui::vbCritical, {});
          dpdLista->setCurrentIndex(0);
          throw basic::LeaveProcedure{};
        }
      },
      [&] {
        if (ui::MsgBox("Esta Accion reemplazara la grilla actual, desea continuar?", ui::vbQuestion | ui::vbYesNo, {}) != ui::vbYes)
          throw basic::LeaveProcedure{};
      },
      [&] {
        QStringList valores;
        for (int i = 0; i < int(std::size(compulsa::kFiltros)); ++i) valores << txtFields[kPrimerFiltro + i]->text();
        f = compulsa::SentenciaCargar(objetivo(), valores);
      },
      [&] { DetalleOn(true); },
      [&] { VxDbGrid1->setConString(compulsa::CadenaConexion()); },
      [&] {
        VxDbGrid1->setSql(f);
      },
      [&] { VxDbGrid1->LoadVxDBGrid(); },
      [&] { hojaTrabajada(); },
      [&] {
        // Nothing to survey: said, with the filters left in sight to change them.
        if (VxDbGrid1->TotalRegistros() == 0) {
          hoja_.SinCambios();
          mostrarAcciones();
          ui::MsgBox("Ningún artículo de la lista cumple los filtros indicados.", ui::vbInformation, "Aviso al Usuario");
          throw basic::LeaveProcedure{};
        }
      },
      [&] { Plegado->Plegar(true); },
  });
}

void frmCompulsa::CmdOpcion_Click(int Index) {
  QPushButton* boton = CmdOpcion.value(Index);
  if (!boton) return;
  const QString tag = boton->property("Tag").toString();
  // Each failing statement is skipped.
  if (!editor_->Confirmar()) return;
  // A grid that never had a statement gets the sheet's columns, as an empty sheet.
  if (VxDbGrid1->Sql().trimmed().isEmpty()) mostrarHojaVacia();
  if (VxDbGrid1->PaginaActual() != VxDbGrid1->UltimaPagina()) {
    ui::MsgBox(compulsa::kMensajeUltimaPagina, ui::vbInformation, "Aviso al Usuario");
    return;
  }
  const compulsa::OpcionInsertar* opcion = nullptr;
  for (const compulsa::OpcionInsertar& o : compulsa::kOpcionesInsertar)
    if (basic::TextEq(tag, o.tag)) opcion = &o;
  if (!opcion) return;
  QString valor;
  if (!opcion->consulta) {
    if (ui::MsgBox("¿Desea Insertar todas los articulos en la Lista de Precios?", ui::vbInformation | ui::vbYesNo, "Atención") != ui::vbYes)
      return;
  } else {
    basic::SkipErrors([&] { valor = buscar(*opcion->consulta); });
    if (valor.isEmpty()) return;
  }
  const Insercion r = InsertarArticulos(VxDbGrid1, editor_->ColumnaDe("IdArticulo"), *opcion, valor);
  const int agregados = r.agregados;
  if (r.habiaFilas) {
    ayuda_->LeerPagina(compulsa::CondicionPrecios(objetivo()), ClasePrecio, NumeroHoja());  // the appended rows get their warning too
    contarPrecios();
  }
  if (agregados > 0) {
    // Rows appended to a sheet that is not finished can be saved.
    hoja_.Cambiada();
    hojaTrabajada();
    mostrarAcciones();
    Plegado->Plegar(true);  // the grid gets the room to type the prices
    ui::MsgBox("Se agregaron satisfactoriamente " + QString::number(agregados) + " Items", ui::vbInformation, "Aviso al Operador");
  } else if (r.habiaFilas) {
    ui::MsgBox("No se han agregado Items, Posiblemente los Artículos ya existían en la lista, en el proceso el sistema solamente "
               "agrega Artículos que no existen en la lista!", ui::vbCritical, "Aviso al Operador");
  } else {
    ui::MsgBox("No existen Items, con los criterios seleccionados", ui::vbInformation, "Aviso al Operador");
  }
}

// Opens a lookup and gives back the value picked ("" when none).
QString frmCompulsa::buscar(const compulsa::Consulta& c) {
  Lib_ClsCons3& l = consultas();
  l.CampoDevuelto = c.campo;
  Nombres cmps = c.propia ? l.CmpsDevueltos : Nombres();
  QString campo;
  l.ConsultaSearch(c.sql, cmps, c.clave, campo, "", "", c.arbol);
  const QString v = l.ValorDevuelto.isNull() || l.ValorDevuelto.isEmpty() ? QString() : l.ValorDevuelto.toString();
  if (c.propia) l.CmpsDevueltos = std::make_shared<QStringList>();
  return c.recortar ? v.trimmed() : v;
}

void frmCompulsa::CmdConsultar() {
  QWidget* activo = ControlActivo;
  if (!activo) return;
  // Prices have no lookup: F3 in the grid only takes the price being typed on its cell.
  if (activo == VxDbGrid1->txtEdit) {
    editor_->Confirmar();
    return;
  }
  const QString t = activo->property("Tag").toString();
  if (t.isEmpty()) return;
  // The load date offers no lookup: a price list's code is no date.
  if (basic::TextEq(activo->property("DataField").toString(), "FECHACARGA")) return;
  // The field's filter row names its lookup. The number field has none: it is emptied and
  // validated, as a lookup that gave nothing.
  const int filtro = int(txtFields.indexOf(qobject_cast<QLineEdit*>(activo))) - kPrimerFiltro;
  const compulsa::Consulta* consulta = filtro >= 0 && filtro < int(std::size(compulsa::kFiltros)) ? compulsa::kFiltros[filtro].consulta : nullptr;
  const QString valor = consulta ? buscar(*consulta) : QString();
  if (auto* e = qobject_cast<QLineEdit*>(activo)) {
    e->setText(valor);
    const int idx = int(txtFields.indexOf(e));
    if (idx >= 0) {
      int k = basic::vbKeyReturn;
      txtFields_KeyDown(idx, k, 0);
    }
  }
}


void frmCompulsa::conectarGrilla() {
  VxDbGrid* v = VxDbGrid1;
  v->setLector(compulsa::LectorDeLaSesion());
  editor_ = std::make_unique<EditorPrecios>(
      v, EditorPrecios::Ganchos{
             [this] { return Finalizada(); }, [this] { return chkRetorno->isChecked(); },
             [this](QLineEdit* e) {
               CampoValida(e, true);
               return !ErrorValidacion;
             },
             [this](int r, const QString& t) { return ayuda_->Desvio(r, t); },
             [this](bool cambio) {
               if (cambio) {
                 hoja_.Cambiada();
                 hojaTrabajada();
               }
               mostrarAcciones();
               contarPrecios();
             },
             [this] { ControlActivo = VxDbGrid1->txtEdit; },
             [this, dicho = QString()](const QString& t) mutable {
               // An empty word clears only the editor's own, never what an action said since.
               if (!t.isEmpty()) lblEstado->setText(t);
               else if (!dicho.isEmpty() && lblEstado->text() == dicho) lblEstado->clear();
               dicho = t;
             }});
  ayuda_ = std::make_unique<TiraAyuda>(
      v, lblAyuda, [this](int r) { return editor_->CodigoDeFila(r); },
      [this](const QString& codigo) {
        return compulsa::LeerHistorialConEscrituras(codigo, compulsa::CondicionPrecios(objetivo()), ClasePrecio, hoja_.esNueva ? 0 : hoja_.numero);
      },
      this, [this] { return editor_->CodigosDePagina(); });
  // lineasConPrecio's test in the server's words (a line with some price not empty and not 0):
  // the count of the whole sheet tells it, and no row off the page is read to count.
  v->ConteoCodigo = "IdArticulo";
  QStringList conPrecio;
  for (const QString& c : compulsa::kColumnasPrecio) conPrecio << "[" + c + "] <> 0";
  v->ConteoCondicion = conPrecio.join(" OR ");
  v->CargarPagina = [this](qint16&) {
    ayuda_->LeerPagina(compulsa::CondicionPrecios(objetivo()), ClasePrecio, NumeroHoja());
    ayuda_->Mostrar(VxDbGrid1->MsFlexGrid->Row(), true);
    contarPrecios();
  };
  v->MsFlexGridEnterCell = [this] { ayuda_->Mostrar(VxDbGrid1->MsFlexGrid->Row()); };
  ayuda_->MarcarPrecios([this](int c) { return ColEdit(c, 0); });
  editor_->MostrarPrecios(&titulosPrecio_);
}

// The original's names of the grid's editing, kept as faces of the price editor.
bool frmCompulsa::ColEdit(int Col, int) const { return editor_->EsPrecio(Col); }
void frmCompulsa::cmdCompletar_Click() { editor_->Completar(); }
void frmCompulsa::VxDbGrid1_txtEditKeyDown(int& KeyCode, int) { editor_->TeclaEditor(KeyCode); }


// "Con precio: N de M" over every row of the sheet.
int frmCompulsa::lineasConPrecio(int* total) const {
  int con = 0, todas = 0;
  VxDbGrid1->ContarFilas("IdArticulo", compulsa::kColumnasPrecio,
                         [](const QStringList& p) {
                           compulsa::Linea l{"x", {}, {}};
                           for (int k = 0; k < compulsa::kNumPrecios; ++k) l.precios[size_t(k)] = p.value(k);
                           return compulsa::EsLinea(l);
                         },
                         &con, &todas);
  if (total) *total = todas;
  return con;
}

void frmCompulsa::contarPrecios() {
  int total = 0;
  const int con = lineasConPrecio(&total);
  lblConPrecio->setText(total ? "   Con precio: " + QString::number(con) + " de " + QString::number(total) : QString());
  hoja_.Lineas(total);
  mostrarAcciones();
}

void frmCompulsa::VerHistorial() { ayuda_->Historial(); }

void frmCompulsa::Reglas() {
  DlgReglas d(ClasePrecio, this);
  if (ElegirArchivo) d.ElegirArchivo = [this](const QString& s) { return ElegirArchivo(true, s); };
  d.exec();
}


void frmCompulsa::Deshacer() {
  if (!Finalizada() || !puedeModificar()) return;
  const compulsa::DeshacerFinalizacion::Salida s = compulsa::DeshacerFinalizacion(hoja_.numero, sesion().UsuarioLogeado).Ejecutar();
  // Undone, or not as shown: the sheet as it is stored now.
  if (s.final != compulsa::DeshacerFinalizacion::Final::NoDeshecha) abrirGuardada();
  if (!s.estado.isEmpty()) lblEstado->setText(s.estado);
}

namespace {
// The rule of the bar's actions.
basic::ErrorRule reglaBarra() { return kordo2::utilities().HandleErrorRuleResumingInvalidCall("Tolvan1_click"); }
}  // namespace

void frmCompulsa::Tolvan1_click(QString& Button) {
  for (const Accion& a : Acciones())
    if (basic::TextEq(Button, a.clave)) {
      RunSteps(reglaBarra(), {[&] { (this->*a.hacer)(); }});
      return;
    }
}

void frmCompulsa::Nuevo() {
  const auto rule = reglaBarra();
  // The new sheet keeps the lines on screen (they can be saved under the new number): it says so.
  const QString anterior = txtFields[kCampoNumero]->text();
  int total = 0;
  lineasConPrecio(&total);
  RunSteps(rule, {[&] { Inicializa(); },
                  [&] { Plegado->Plegar(false); },
                  [&] { lblEstado->setText(compulsa::Hoja::TextoNueva(total, anterior)); }});
}

void frmCompulsa::Borrar() {
  const auto rule = reglaBarra();
  RunSteps(rule, {
      [&] { if (EsNueva) throw basic::LeaveProcedure{}; },
      [&] { if (!puedeModificar()) throw basic::LeaveProcedure{}; },
      [&] {
        if (Finalizada()) {
          ui::MsgBox("No puede eliminar una compulsa finalizada!!!", ui::vbCritical, {});
          throw basic::LeaveProcedure{};
        }
      },
      [&] {
        if (ui::MsgBox("Esta seguro que desea eliminar la Compulsa?", ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, {}) != ui::vbYes)
          throw basic::LeaveProcedure{};
      },
      [&] { hoja_.Borrar(); Grabando = true; },
      // The batch decides against the stored sheet: gone, finished or changed elsewhere stops it.
      [&] {
        const QString hoja = txtFields[kCampoNumero]->text();
        if (!ActualizarDatos()) {
          hoja_.NoBorrada();
          return;
        }
        Inicializa();
        mostrarHojaVacia();  // the deleted lines are no new sheet's
        estadoAnterior("Compulsa " + hoja + " eliminada.");
      },
      [&] { Grabando = false; },
  });
  Grabando = false;
}

void frmCompulsa::Grabar() {
  const auto rule = reglaBarra();
  RunSteps(rule, {
      [&] {
        if (Finalizada()) {
          ui::MsgBox("La Compulsa " + txtFields[kCampoNumero]->text() + "\r\nSe encuentra Finalizada.\r\nImposible Guardar!", ui::vbInformation,
                     "Imposible Guardar");
          throw basic::LeaveProcedure{};
        }
      },
      // The price still in the editor belongs to this save, which is of the sheet on screen.
      [&] { if (!editor_->Confirmar() || !puedeModificar()) throw basic::LeaveProcedure{}; },
      // Finishing writes draft prices for good: the operator sees which first.
      [&] {
        if (ChkFinalizar->isChecked() && !vistaPreviaFinalizacion()) {
          // Also when the preview could not be made: the corner never keeps an earlier word.
          lblEstado->setText("Compulsa " + txtFields[kCampoNumero]->text() + " no grabada.");
          throw basic::LeaveProcedure{};
        }
      },
      [&] {
        int total = 0;
        const int con = lineasConPrecio(&total);
        hoja_.objetivo = objetivo();
        hoja_.finalizar = ChkFinalizar->isChecked();
        const QString q = hoja_.finalizar ? hoja_.PreguntaGrabar(txtFields[kCampoNumero]->text(), con, total, conteo_.first, conteo_.second)
                                          : hoja_.PreguntaGrabar(txtFields[kCampoNumero]->text(), con, total);
        // Finishing cannot be undone: Enter answers No.
        const int estilo = ui::vbQuestion | ui::vbYesNo | (hoja_.finalizar ? ui::vbDefaultButton2 : 0);
        if (ui::MsgBox(q, estilo, "ATENCIÓN") != ui::vbYes) throw basic::LeaveProcedure{};
      },
      [&] { Grabando = true; },
      [&] {
        if (Datosvalidos(true) && ActualizarDatos()) {
          estadoAnterior(!estadoGrabada_.isEmpty() ? estadoGrabada_
                                                   : "Compulsa " + basic::Format(basic::Variant(NumeroHoja()), "00000000") +
                                                         (ChkFinalizar->isChecked() ? " grabada y finalizada." : " grabada."));
          Inicializa();
          mostrarHojaVacia();  // the saved lines are not the new sheet's
        }
      },
      [&] { Grabando = false; },
  });
  Grabando = false;
}

void frmCompulsa::Reporte() {
  const auto rule = reglaBarra();
  RunSteps(rule, {[&] {
    if (!Existente) return;
    // The report reads the stored sheet: prices typed here and not saved are not in it.
    if (VxDbGrid1->HayCambios())
      ui::MsgBox("El reporte muestra la Compulsa " + txtFields[kCampoNumero]->text() +
                     " como está grabada: los precios escritos y no grabados no aparecen en él.",
                 ui::vbInformation, "Aviso al operador");
    ImprimirTestigo(NumeroHoja());
  }});
}

void frmCompulsa::Cerrar() {
  if (puedeCerrar()) Form_Unload();
}

void frmCompulsa::Cancelar() {
  const auto rule = reglaBarra();
  RunSteps(rule, {
      [&] {
        if (ui::MsgBox("¿Realmente desea abandonar la carga de datos?", ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2,
                       "Aviso al Operador") != ui::vbYes)
          throw basic::LeaveProcedure{};
      },
      [&] { Inicializa(); },
      [&] { mostrarHojaVacia(); },  // abandoned: its lines are no new sheet's
      [&] { lblEstado->clear(); },
      [&] { txtFields[kCampoNumero]->setFocus(); },
      [&] { hoja_.Lineas(0); mostrarAcciones(); },
  });
}


bool frmCompulsa::puedeModificar() {
  if (sesion().SoloLectura) {
    ui::MsgBox("La base de datos es de solo lectura: la compulsa no puede grabarse ni eliminarse.", ui::vbExclamation,
               "Aviso al operador");
    return false;
  }
  return numeroConfirmado();
}

// A number typed over the sheet's own and not confirmed with Enter names another sheet: saving
// or deleting under it would write lines with no header, or delete that other sheet.
bool frmCompulsa::numeroConfirmado() {
  if (hoja_.NumeroConfirmado(NumeroHoja())) return true;
  ui::MsgBox("El número " + txtFields[kCampoNumero]->text().trimmed() + " no es el de la compulsa en pantalla (" +
                 basic::Format(double(hoja_.numero), "00000000") + ").\r\nConfirme el número con Enter antes de continuar.",
             ui::vbExclamation, "Aviso al operador");
  txtFields[kCampoNumero]->setFocus();
  return false;
}

bool frmCompulsa::ActualizarDatos() {
  // A large sheet shows its progress while it is built and sent; the window never outlives the save.
  struct Progreso {
    bool abierto = false;
    void mover(const QString& paso, const QString& detalle) {
      if (!abierto) kordo2::progressWindow().Open("Grabando la compulsa", false);
      abierto = true;
      bool nada = false;
      kordo2::progressWindow().Update(nada, "Grabando la compulsa", paso, detalle);
    }
    ~Progreso() {
      if (abierto) kordo2::progressWindow().Close();
    }
  };
  hoja_.objetivo = objetivo();
  hoja_.fecha = txtFields[kordo2::fieldBinder().FieldIndex("FECHACARGA", txtFields)]->text();
  hoja_.finalizar = ChkFinalizar->isChecked();
  compulsa::Guardado::Salida s;
  {
    Progreso progreso;
    // A save stores the lines with a price: a sheet loaded from a list, whose statement holds no
    // price, is not read again whole, only what was typed and appended is sent.
    // A stored sheet shown as it was opened: its rows not typed on are as stored, and are not read.
    const bool comoSeAbrio = hoja_.existente && VxDbGrid1->Sql().trimmed() == compulsa::SentenciaHoja(hoja_.numero).trimmed();
    compulsa::Guardado g(hoja_, concurrencia_,
                         {sesion().UsuarioLogeado, ClasePrecio, titulosPrecio_, [this] { return VxDbGrid1->FilasConValor(); },
                          [&](const QString& paso, const QString& detalle) { progreso.mover(paso, detalle); },
                          hoja_.finalizar && vista_ ? &*vista_ : nullptr,
                          comoSeAbrio ? std::function<std::vector<QStringList>()>([this] { return VxDbGrid1->FilasEditadas(); })
                                      : std::function<std::vector<QStringList>()>()});
    s = g.Ejecutar();
  }
  const qint64 n = hoja_.numero;  // the next free one when the operator took it
  txtFields[kCampoNumero]->setText(basic::Format(double(n), "00000000"));
  ErrorValidacion = s.errorValidacion;
  if (!s.estado.isEmpty()) lblEstado->setText(s.estado);
  estadoGrabada_ = s.final == compulsa::Guardado::Final::Grabada ? s.estado : QString();
  switch (s.final) {
    case compulsa::Guardado::Final::NuevaVistaPrevia:
      // A rule changed since the preview: the operator sees what it writes now before it is written.
      if (vistaPreviaFinalizacion()) return ActualizarDatos();
      break;
    case compulsa::Guardado::Final::Grabada:
      if (s.imprimir) ImprimirTestigo(n);
      return true;
    case compulsa::Guardado::Final::Reabrir: abrirGuardada(); break;
    case compulsa::Guardado::Final::EliminadaEnOtroPuesto:
      Inicializa();
      mostrarHojaVacia();
      estadoAnterior(lblEstado->text());
      break;
    case compulsa::Guardado::Final::NoGrabada: break;
  }
  return false;
}

bool frmCompulsa::vistaPreviaFinalizacion() {
  // What the preview computed with is what the finish writes. It computes the lines with a price:
  // a sheet loaded from a list is not read again whole.
  vista_.reset();
  compulsa::Finalizacion usada;
  const bool sigue = DlgVistaPrevia::Preguntar(
      compulsa::LineasDeFilas(VxDbGrid1->FilasConValor()), objetivo(), ClasePrecio, ayuda_->DesvioMaximo(), txtFields[kCampoNumero]->text(),
      this, ElegirArchivo ? [this](const QString& s) { return ElegirArchivo(true, s); } : DlgVistaPrevia::Eleccion(), &usada, &conteo_);
  if (sigue && conteo_.first >= 0) vista_ = std::move(usada);
  return sigue;
}

void frmCompulsa::estadoAnterior(const QString& texto) {
  lblEstado->setText(texto);
  estadoAnterior_ = texto;
}

void frmCompulsa::hojaTrabajada() {
  if (!estadoAnterior_.isEmpty() && lblEstado->text() == estadoAnterior_) lblEstado->clear();
  estadoAnterior_.clear();
}

void frmCompulsa::abrirGuardada() {
  hoja_.Abrir();
  ChkFinalizar->setChecked(false);
  DetalleOn(false);
  AsignarDatos();
}

void frmCompulsa::ImprimirTestigo(qint64 n) { reporte::MostrarTestigo(n); }

void frmCompulsa::Planilla() {
  QMenu menu(this);
  menu.setObjectName("mnuPlanilla");
  QAction* exportar = menu.addAction("&Exportar la compulsa...");
  QAction* importar = menu.addAction("&Importar precios...");
  importar->setEnabled(!Finalizada());
  QToolButton* b = Tolvan1->Boton("PLANILLA");
  QAction* elegida = menu.exec(b->mapToGlobal(QPoint(0, b->height())));
  if (elegida == exportar) ExportarPlanilla();
  else if (elegida == importar) ImportarPlanilla();
}

planilla::DatosHoja frmCompulsa::datosPlanilla() const {
  return {NumeroHoja(), txtFields[kCampoFecha]->text(), objetivo(), Existente, Finalizada(), titulosPrecio_};
}

void frmCompulsa::ExportarPlanilla() {
  if (!editor_->Confirmar()) return;
  if (const QString estado = planilla::Exportar(this, VxDbGrid1, datosPlanilla(), ElegirArchivo); !estado.isEmpty()) lblEstado->setText(estado);
}

void frmCompulsa::ImportarPlanilla() {
  if (!Finalizada() && !editor_->Confirmar()) return;
  QString estado;
  const int leidos = planilla::Importar(this, VxDbGrid1, datosPlanilla(), ElegirArchivo, &estado);
  if (leidos < 0) return;
  if (leidos > 0) hoja_.Cambiada();
  contarPrecios();
  lblEstado->setText(estado);
}

void frmCompulsa::Telefono() {
  if (Finalizada()) {
    ui::MsgBox("La compulsa está finalizada: no admite precios del teléfono.", ui::vbExclamation, "Aviso al operador");
    return;
  }
  if (DialogoTelefono) {
    DialogoTelefono->raise();
    DialogoTelefono->activateWindow();
    return;
  }
  // The phones' prices land on the grid as typed ones: counted, flagged and saved with Grabar.
  DialogoTelefono = new DlgTelefono(
      VxDbGrid1,
      {[this] { return NumeroHoja(); }, titulosPrecio_, [this] { return compulsa::CondicionPrecios(objetivo()); }, ClasePrecio,
       [this](const telefono::Llegada& l) {
         hoja_.Cambiada();
         contarPrecios();
         ayuda_->Mostrar(VxDbGrid1->MsFlexGrid->Row(), true);
         VxDbGrid1->MsFlexGrid->update();
         lblEstado->setText("Teléfono: " + l.codigo + " " + compulsa::TituloArchivo(l.columna, titulosPrecio_) + " " + l.texto +
                            " (sin grabar).");
       }},
      this);
  DialogoTelefono->Servir();
  DialogoTelefono->show();
}

void frmCompulsa::cerrarTelefono() {
  if (DialogoTelefono) delete DialogoTelefono.data();
}
