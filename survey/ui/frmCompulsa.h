#pragma once
#include "Acciones.h"
#include "Concurrencia.h"
#include "Hoja.h"
#include "PlanillaHoja.h"
#include "Reglas.h"
#include "Tolvan.h"
#include "VxDbGrid.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The survey sheet window "Carga de Compulsa".
class frmCompulsa : public QWidget {
  Q_OBJECT
  // The sheet shown: the state fields below are its faces.
  compulsa::Hoja hoja_;

public:
  explicit frmCompulsa(QWidget* parent = nullptr);
  ~frmCompulsa() override;

  // The start-up road; false when the operator gave up the connection (the tool ends).
  bool Form_Load(const QString& lineaComandos);
  void Form_Unload();

  // Sheet state: the sheet's own, under the window's names.
  bool& EsNueva = hoja_.esNueva;
  bool& Existente = hoja_.existente;
  bool& Borrando = hoja_.borrando;
  bool& Grabando = hoja_.grabando;
  QString TablaActiva;
  qint16 ClasePrecio = 0;
  bool ErrorValidacion = false;
  QWidget* ControlActivo = nullptr;

  // Controls.
  // The header's two fields, then one per row of compulsa::kFiltros in its order.
  QList<QLineEdit*> txtFields;
  static constexpr int kCampoNumero = 0, kCampoFecha = 1, kPrimerFiltro = 2;
  // The grid's fixed columns: the row number, then the article code (the key); prices are found by name.
  static constexpr int kColNumeroFila = 0, kColCodigo = 1;
  QComboBox* dpdLista;
  QLabel* Label4;
  QCheckBox* ChkFinalizar;
  QLabel* lblFinalizada;
  QLabel* LblDetalle;
  VxDbGrid* VxDbGrid1;
  QCheckBox* chkRetorno;
  QGroupBox* Frame1;
  class FiltrosPlegables* Plegado;  // the filters and the insert options, folding under their title
  QPushButton* cmdFiltrar;
  QPushButton* cmdCompletar;
  QLabel* lblEstado;  // what the last action did, in a word
  QLabel* lblAyuda;      // the current row's current, draft and last surveyed prices
  QLabel* lblConPrecio;  // "Con precio: N de M", beside the page label
  QGroupBox* FrmPie;
  QLabel* Label3;
  QMap<int, QPushButton*> CmdOpcion;
  ui::Tolvan* Tolvan1;

  // Model and lifecycle.
  void Inicializa();
  void ProximoNumero();
  void CargarListas();
  void AsignarDatos();
  void DetalleOn(bool On);
  void Form_KeyDown(int& keyCode, int shift);

  // Action bar, saving, deleting and printing.
  // The bar's action of key `Button` (as the suite's bar names it), run as a click runs it.
  void Tolvan1_click(QString& Button);
  // Each action of the bar is a row: its key, caption, icon, shortcut (Basic key code, 0 none),
  // what it does and when it is available; the bar shows them in this order, the last after a
  // stretch. A new action is one row (and a predicate in Acciones.h when none fits).
  struct Accion {
    const char* clave;
    const char* texto;
    QStyle::StandardPixmap icono;
    int tecla;
    void (frmCompulsa::*hacer)();
    compulsa::Predicado disponible;
    bool alFinal = false;
  };
  static const std::vector<Accion>& Acciones();
  // Every action's availability where the sheet stands: the keys available, in the bar's order.
  static QStringList Disponibles(const compulsa::Situacion& s);
  void Nuevo();
  void Grabar();
  void Borrar();
  void Reporte();
  void Cancelar();
  void Cerrar();
  // Sends the save or the delete; true when the batch wrote.
  bool ActualizarDatos();
  void ImprimirTestigo(qint64 n);

  // Loading articles.
  void cmdFiltrar_Click();
  void CmdOpcion_Click(int Index);
  QString buscar(const compulsa::Consulta& c);
  void CmdConsultar();

  // Editing the grid.
  bool ColEdit(int Col, int Row) const;
  void cmdCompletar_Click();
  void VxDbGrid1_txtEditKeyDown(int& KeyCode, int Shift);

  // Header fields.
  bool CampoValida(QLineEdit* Texto, bool xNumero);
  bool Datosvalidos(bool xNumero);
  void txtFields_KeyDown(int Index, int& KeyCode, int Shift);
  void txtFields_KeyPress(int Index, int& KeyAscii);

  bool Finalizada() const { return hoja_.finalizada; }
  const compulsa::Hoja& Hoja() const { return hoja_; }
  // The target of the selector's entry i (the current one by default).
  compulsa::Objetivo objetivo(int i = -1) const;
  static constexpr int kRolObjetivo = Qt::UserRole + 1;
  qint64 NumeroHoja() const;

  // The spreadsheet: "Planilla" on the action bar.
  void Planilla();
  void ExportarPlanilla();
  // "Historial" (F11): the current row's price history, following the cursor while open.
  void VerHistorial();
  // "Reglas": the price rules that finishing applies, per list, group or all.
  void Reglas();
  // "Deshacer finalización": the finished sheet's drafts back as they were, the sheet open again.
  void Deshacer();
  void ImportarPlanilla();
  // "Teléfono": the sheet served to the surveyors' phones while its dialog is open.
  void Telefono();
  QPointer<class DlgTelefono> DialogoTelefono;
  // Tests: the file a person would pick (save or open), in place of the file dialog.
  std::function<QString(bool guardar, const QString& sugerido)> ElegirArchivo;

  // Tests and the process entry: what happens when the window ends the process.
  std::function<void()> AlTerminar;

protected:
  void closeEvent(QCloseEvent* e) override;
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  void construir();
  // The bar shows what the sheet allows now.
  void mostrarAcciones();
  void conectarGrilla();
  void setFinalizada(bool on);
  // The grid with the layout of the sheet on screen and no lines.
  void mostrarHojaVacia();
  bool puedeCerrar();
  // Typed prices not saved are given up only when the operator says so.
  bool puedeDescartar(const QString& pregunta);
  planilla::DatosHoja datosPlanilla() const;
  void contarPrecios();
  void cerrarTelefono();  // the sheet on screen changes or closes: the phones stop
  // Lines of the sheet (all pages) that a save writes; total: rows with an article.
  int lineasConPrecio(int* total = nullptr) const;
  bool numeroConfirmado();
  bool puedeModificar();

  // "Vista previa de la finalización": true when the operator goes on to finish.
  bool vistaPreviaFinalizacion();
  std::optional<compulsa::Finalizacion> vista_;  // what the last finish preview computed with
  std::pair<int, int> conteo_{-1, 0};           // its drafts written and left (-1: no preview)
  QString estadoGrabada_;                        // what the save said of itself ("" the usual)
  // The sheet on screen opened again as stored, whatever was typed here.
  void abrirGuardada();
  // The corner's word on a sheet saved or deleted, shown until work on the next sheet begins.
  void estadoAnterior(const QString& texto);
  void hojaTrabajada();
  QString estadoAnterior_;
  compulsa::ControlConcurrencia concurrencia_;
  std::unique_ptr<class EditorPrecios> editor_;  // typing prices on the grid

  bool unloading_ = false;
  std::unique_ptr<class TiraAyuda> ayuda_;  // help while typing prices
  QStringList titulosPrecio_;               // the price columns' configured names, read at start-up
  bool puedeDeshacer_ = false;              // the logged user may undo finishes (the configuration at start-up)
};

