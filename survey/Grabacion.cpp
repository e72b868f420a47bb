// The action bar's buttons: new, delete, save and finish, consult, print, cancel, close.
#include "CompulsaLogic.h"
#include "ArmadoLote.h"
#include "EnvioLote.h"
#include "LoteOracle.h"
#include "DB_Dll.h"
#include "Format.h"
#include "Kordo2.h"
#include "MessageService.h"
#include "Sesion.h"
#include "Steps.h"
#include "Text.h"
#include "Tolvan.h"
#include "frmCompulsa.h"
#include "DlgVistaPrevia.h"
#include "FiltrosPlegables.h"
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <optional>

using basic::RunSteps;
using basic::Variant;

namespace {
// How a save or a delete that wrote nothing begins its message.
QString nadaGuardado(bool borrando, const QString& hoja) {
  return (borrando ? "No se pudo eliminar la compulsa " : "No se pudo grabar la compulsa ") + hoja + "; no se guardó ningún cambio.\r\n";
}
}  // namespace

void frmCompulsa::Tolvan1_click(QString& Button) {
  const QString key = Button.toUpper();
  const auto rule = kordo2::utilities().HandleErrorRuleResumingInvalidCall("Tolvan1_click");
  for (const AccionPropia& a : AccionesPropias())
    if (basic::TextEq(key, a.accion.clave)) {
      RunSteps(rule, {[&] { (this->*a.hacer)(); }});
      return;
    }
  if (basic::TextEq(key, "NUEVO")) {
    // The new sheet keeps the lines on screen (they can be saved under the new number): it says so.
    const QString anterior = txtFields[kCampoNumero]->text();
    int total = 0;
    lineasConPrecio(&total);
    RunSteps(rule, {[&] { Inicializa(); }, [&] { EsNueva = true; Borrando = false; Existente = false; },
                    [&] { Plegado->Plegar(false); },
                    [&] {
                      lblEstado->setText(total > 0 ? "Nueva Compulsa con las " + QString::number(total) + (total == 1 ? " línea" : " líneas") +
                                                         " de la " + anterior + "."
                                                   : QString("Nueva Compulsa."));
                    }});
  } else if (basic::TextEq(key, "BORRAR")) {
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
        [&] { Borrando = true; Existente = false; Grabando = true; },
        // The batch decides against the stored sheet: gone, finished or changed elsewhere stops it.
        [&] {
          const QString hoja = txtFields[kCampoNumero]->text();
          if (!ActualizarDatos()) {
            if (Borrando) Borrando = false, Existente = true;  // not deleted: the sheet stays as it was opened
            return;
          }
          Inicializa();
          mostrarHojaVacia();  // the deleted lines are no new sheet's
          lblEstado->setText("Compulsa " + hoja + " eliminada.");
        },
        [&] { Grabando = false; },
    });
    Grabando = false;
  } else if (basic::TextEq(key, "GRABAR")) {
    RunSteps(rule, {
        [&] {
          if (Finalizada()) {
            ui::MsgBox("La Compulsa " + txtFields[kCampoNumero]->text() + "\r\nSe encuentra Finalizada.\r\nImposible Guardar!", ui::vbInformation,
                       "Imposible Guardar");
            throw basic::LeaveProcedure{};
          }
        },
        // The price still in the editor belongs to this save, which is of the sheet on screen.
        [&] { if (!confirmarEdicion() || !puedeModificar()) throw basic::LeaveProcedure{}; },
        // Finishing writes draft prices for good: the operator sees which first.
        [&] { if (ChkFinalizar->isChecked() && !vistaPreviaFinalizacion()) throw basic::LeaveProcedure{}; },
        [&] {
          QString q = "¿Está seguro que desea Grabar la Compulsa: " + txtFields[kCampoNumero]->text() + " ?";
          // Only lines with a price are kept: the operator sees how many of each.
          int total = 0;
          const int con = lineasConPrecio(&total);
          q += "\r\nSe grabarán " + QString::number(con) + (con == 1 ? " línea" : " líneas") + " con precio";
          if (total > con)
            q += "; " + QString::number(total - con) + (total - con == 1 ? " artículo sin precio no se guarda." : " artículos sin precio no se guardan.");
          else
            q += ".";
          int estilo = ui::vbQuestion | ui::vbYesNo;
          if (ChkFinalizar->isChecked()) {
            q += "\r\n Se actualizara el precio Compulsa del\r\n borrador de precios para los articulos Seleccionados";
            // Finishing cannot be undone: say what it writes, and make Enter answer No.
            q += "\r\n\r\n" + TextoFinalizacion();
            estilo |= ui::vbDefaultButton2;
          }
          if (ui::MsgBox(q, estilo, "ATENCIÓN") != ui::vbYes) throw basic::LeaveProcedure{};
        },
        [&] { Grabando = true; },
        [&] {
          if (Datosvalidos(true) && ActualizarDatos()) {
            lblEstado->setText("Compulsa " + basic::Format(basic::Variant(NumeroHoja()), "00000000") +
                               (ChkFinalizar->isChecked() ? " grabada y finalizada." : " grabada."));
            Inicializa();
            mostrarHojaVacia();  // the saved lines are not the new sheet's
          }
        },
        [&] { Grabando = false; },
    });
    Grabando = false;
  } else if (basic::TextEq(key, "CONSULTAR")) {
    RunSteps(rule, {[&] { CmdConsultar(); }});
  } else if (basic::TextEq(key, "REPORTE")) {
    RunSteps(rule, {[&] {
      if (!Existente) return;
      // The report reads the stored sheet: prices typed here and not saved are not in it.
      if (VxDbGrid1->HayCambios())
        ui::MsgBox("El reporte muestra la Compulsa " + txtFields[kCampoNumero]->text() +
                       " como está grabada: los precios escritos y no grabados no aparecen en él.",
                   ui::vbInformation, "Aviso al operador");
      ImprimirTestigo(NumeroHoja(), 2);
    }});
  } else if (basic::TextEq(key, "CERRAR")) {
    if (puedeCerrar()) Form_Unload();
  } else if (basic::TextEq(key, "CANCELAR")) {
    RunSteps(rule, {
        [&] {
          if (ui::MsgBox("¿Realmente desea abandonar la carga de datos?", ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2,
                         "Aviso al Operador") != ui::vbYes)
            throw basic::LeaveProcedure{};
        },
        [&] { Inicializa(); },
        [&] { mostrarHojaVacia(); },  // abandoned: its lines are no new sheet's
        [&] { lblEstado->clear(); },
        [&] { AbrirRecordset(TablaActiva); },
        [&] { txtFields[kCampoNumero]->setFocus(); },
        [&] { Tolvan1->setFlag(ui::Tolvan::kPlanilla, false); },
    });
  }
}

QString frmCompulsa::TextoFinalizacion() {
  const int lineas = lineasConPrecio();
  const QString hoja = "La compulsa quedará finalizada y no podrá modificarse.";
  const compulsa::Objetivo o = objetivo();
  switch (o.tipo) {
    case compulsa::Entrada::Lista:
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en la lista " +
             o.codigoLista + ".";
    case compulsa::Entrada::Grupo:
      return hoja + "\r\nSe escribirán precios de borrador para " + QString::number(lineas) + " líneas en las listas del grupo " +
             o.grupo + ".";
    default: return hoja + "\r\nSin lista ni grupo: no se escribirá ningún precio de borrador.";
  }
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
  if (NumeroHoja() == numeroHoja_) return true;
  ui::MsgBox("El número " + txtFields[kCampoNumero]->text().trimmed() + " no es el de la compulsa en pantalla (" +
                 basic::Format(double(numeroHoja_), "00000000") + ").\r\nConfirme el número con Enter antes de continuar.",
             ui::vbExclamation, "Aviso al operador");
  txtFields[kCampoNumero]->setFocus();
  return false;
}

bool frmCompulsa::ActualizarDatos() {
  // A large sheet shows its progress while it is built and sent; the window never outlives the save.
  struct Progreso {
    bool abierto = false;
    void abrir() {
      kordo2::progressWindow().Open("Grabando la compulsa", false);
      abierto = true;
    }
    void cerrar() {
      if (abierto) kordo2::progressWindow().Close();
      abierto = false;
    }
    ~Progreso() { cerrar(); }
  } progreso;
  const qint64 n = NumeroHoja();
  // Oracle reads none of the T-SQL batch: the same statements go there as PL/SQL blocks.
  const bool oracle = db().gCnn()->isOracle();
  QString h;
  QStringList lineas;
  const compulsa::Objetivo o = objetivo();
  const compulsa::ArmadoLote armado(oracle ? compulsa::ArmadoLote::Dialecto::Oracle : compulsa::ArmadoLote::Dialecto::SqlServer,
                                    {n, txtFields[kordo2::fieldBinder().FieldIndex("FECHACARGA", txtFields)]->text(),
                                     sesion().UsuarioLogeado, o, ChkFinalizar->isChecked(), ClasePrecio});

  // Every line of the sheet, from all pages, with what the operator typed and appended.
  auto construirLineas = [&] {
    lineas << QString();
    // The list's name comes with the selector's entry, read with the lists: no round trip here.
    const auto filas = VxDbGrid1->TodasLasFilas();
    // The lists of the group that price each article, read once for every line.
    std::optional<compulsa::ArmadoLote::ListasGrupo> grupo;
    const std::function<const compulsa::ArmadoLote::ListasGrupo&()> listasDelGrupo = [&]() -> const compulsa::ArmadoLote::ListasGrupo& {
      if (!grupo) grupo = compulsa::LeerListasGrupo(o.grupo);
      return *grupo;
    };
    const compulsa::ColumnasHoja c(filas[0]);
    QElapsedTimer reloj;
    reloj.start();
    if (filas.size() > 500) progreso.abrir();
    for (size_t r = 1; r < filas.size(); ++r) {
      // The progress window moves every 50 ms while the lines are built.
      if (filas.size() > 500 && reloj.elapsed() >= 50) {
        reloj.restart();
        bool nada = false;
        kordo2::progressWindow().Update(nada, "Grabando la compulsa", "Preparando las líneas",
                                        QString::number(r) + " de " + QString::number(filas.size() - 1));
      }
      const QStringList& f = filas[r];
      const compulsa::Linea l = c.linea(f);
      // A price that reached its cell without the editor's check stops the whole save.
      for (int i = 0; i < compulsa::kNumPrecios; ++i)
        if (const QString e = compulsa::ErrorPrecio(f.value(c.precio[i])); !e.isEmpty() && !l.codigo.trimmed().isEmpty()) {
          ErrorValidacion = true;
          ui::MsgBox(compulsa::MensajePrecio(l.codigo.trimmed(), compulsa::kColumnasPrecio[i], f.value(c.precio[i]), e), ui::vbCritical,
                     "Aviso al operador...");
          throw basic::LeaveProcedure{};
        }
      if (QString x = armado.Linea(l, listasDelGrupo); !x.isEmpty()) lineas << std::move(x);
    }
    lineas << QString();
  };

  // A save sends every line or none: going on past a failing step would send part of the sheet,
  // or finish it without its drafts. Only Reintentar goes on; any other answer abandons the save.
  const QString hoja = basic::Format(double(n), "00000000");
  std::optional<basic::BasicError> fallaLectura;
  auto rule = basic::ErrorRule::Handle("", [&](const basic::BasicError& e, const QString& l) {
    const int code = kordo2::utilities().HandleError(e, l);
    if (code == basic::kReintentar) return code;
    progreso.cerrar();
    fallaLectura = e;
    return int(basic::kAbortar);
  });
  // The summary the stored sheet is held to; without one (its read failed at opening) the batch
  // always stops, and the operator's answer, with the differences shown, decides.
  const compulsa::Huella ninguna{-1, 0};
  auto sostenida = [&] { return concurrencia_.Para(n) ? concurrencia_.Para(n) : &ninguna; };
  bool enviar = false;
  bool soloCabecera = false;  // a delete: the header's statements are the whole batch
  // The reads the batch needs (the list's name, the group's lists) stop the save when they fail.
  std::optional<DB_Dll::LecturaEstricta> estricta(std::in_place, db());
  RunSteps(rule, {
      [&] {
        lineas.clear();  // a retried step starts over
        soloCabecera = false;
        if (EsNueva) {
          // Lines left under this number without a header (by an older version) are no part of it.
          h = armado.CabeceraNueva();
          construirLineas();
        } else if (Existente) {
          h = armado.CabeceraExistente(sostenida());
          construirLineas();
        } else if (!Finalizada() && Borrando) {
          h = armado.Borrado(sostenida());
          lineas = {QString(), QString()};
          soloCabecera = true;
        } else {
          lineas = {QString()};
        }
      },
      [&] {
        if (!soloCabecera && std::all_of(lineas.begin(), lineas.end(), [](const QString& x) { return QString(x).remove('\r').trimmed().isEmpty(); })) {
          ui::MsgBox("No se detectaron movimientos.\r\nImposible generar La Preparacion.", ui::vbInformation, "Aviso al Usuario");
          lblEstado->setText("Compulsa " + hoja + " no grabada: ninguna línea tiene precio.");
          throw basic::LeaveProcedure{};
        }
        enviar = true;
      },
  });
  estricta.reset();
  if (fallaLectura) {
    ErrorValidacion = true;
    ui::MsgBox(nadaGuardado(Borrando, hoja) + fallaLectura->Description +
                   (fallaLectura->Number == ado::kErrTimeout ? QString("\r\nIntente grabar nuevamente en unos momentos.") : QString()),
               ui::vbCritical, "Aviso al operador");
    lblEstado->setText("Compulsa " + hoja + (Borrando ? " no eliminada." : " no grabada."));
    return false;
  }
  if (!enviar) return false;
  const QStringList bloques = armado.Envio(h, lineas);
  const QString lote = bloques.size() == 1 ? bloques.front() : bloques.join("\r\n/\r\n");  // one batch: shared, not copied
  const qsizetype enviadas = lineas.size() - 2;
  lineas.clear();  // the batch holds them now: a large sheet is not kept twice
  if (progreso.abierto) {
    bool nada = false;
    kordo2::progressWindow().Update(nada, "Grabando la compulsa", "Enviando " + QString::number(enviadas) + " líneas",
                                    "a la base de datos");
  }
  const std::optional<ado::Error> fallo = compulsa::EnviarLote(bloques, oracle);
  progreso.cerrar();
  if (!fallo) {
    if (!Borrando && ui::MsgBox("Desea Imprimir el Testigo ?", ui::vbQuestion | ui::vbYesNo, "Opciones de Impresion") == ui::vbYes)
      ImprimirTestigo(n, 1);
    return true;
  }
  // The batch failed and was rolled back: it is logged, and the sheet stays on screen.
  const ado::Error err = *fallo;
  // Rolled back before logging: a log record written inside the failed transaction would be undone
  // with it. A busy database would hold the log's write as long again: the operator waits once.
  if (err.Number != ado::kErrTimeout && compulsa::CambioDeError(err.NativeError) == compulsa::Cambio::Ninguno) {
    basic::SkipErrors([&] { RegistrarError(lote, 0, "v_mv_compulsa - ACTUALIZARDATOS (ERROR:" + err.Description + ")"); });
  }
  ErrorValidacion = true;
  lblEstado->setText("Compulsa " + hoja + (Borrando ? " no eliminada." : " no grabada."));
  // The batch stopped itself: the stored sheet is not as this workstation opened it.
  if (const compulsa::Cambio c = compulsa::CambioDeError(err.NativeError); c != compulsa::Cambio::Ninguno)
    return resolverCambio(c);
  // Another operator saved this number meanwhile: offer the next free one, keeping the lines.
  const long duplicada = oracle ? compulsa::plsql::kClaveDuplicada : 2627;
  const bool numeroTomado = EsNueva && !Borrando && err.NativeError == duplicada;
  const bool existe = numeroTomado && db().ExisteEnTabla("v_MV_COMPULSA", QString::number(n), "IDcompulsa", nullptr, Variant(qint64(8)), "");
  if (numeroTomado && !existe && !reintentoNumero_) {
    // Taken and freed again meanwhile (saved and deleted elsewhere): the same save once more.
    reintentoNumero_ = true;
    ErrorValidacion = false;
    const bool grabada = ActualizarDatos();
    reintentoNumero_ = false;
    return grabada;
  }
  if (existe) {
    ProximoNumero();
    if (ui::MsgBox("El número de compulsa " + hoja + " fue grabado por otro usuario mientras tanto.\r\n¿Desea grabar esta compulsa con el número " +
                       txtFields[kCampoNumero]->text() + "?",
                   ui::vbQuestion | ui::vbYesNo, "Aviso al operador") == ui::vbYes) {
      numeroHoja_ = NumeroHoja();
      ErrorValidacion = false;
      return ActualizarDatos();
    }
    txtFields[kCampoNumero]->setText(hoja);
    numeroHoja_ = n;
    return false;
  }
  if (reintentarSiOcupada(err, nadaGuardado(Borrando, hoja) + err.Description)) return ActualizarDatos();
  return false;
}

// What the batch found instead of the sheet this workstation opened; true when a second batch,
// sent with the operator's answer, wrote.
bool frmCompulsa::resolverCambio(compulsa::Cambio c) {
  const qint64 n = numeroHoja_;
  const QString hoja = basic::Format(double(n), "00000000");
  switch (c) {
    case compulsa::Cambio::Ninguno: return false;
    case compulsa::Cambio::Finalizada:
      ui::MsgBox(compulsa::MensajeFinalizadaEnOtroPuesto(n) + "\r\nNo se guardó ningún cambio: se muestra como está grabada.",
                 ui::vbExclamation, "Aviso al operador");
      abrirGuardada();
      return false;
    case compulsa::Cambio::Eliminada:
      if (Borrando) {
        ui::MsgBox("La Compulsa " + hoja + " ya fue eliminada en otro puesto.", ui::vbInformation, "Aviso al operador");
        Inicializa();
        mostrarHojaVacia();
        lblEstado->setText("Compulsa " + hoja + " eliminada en otro puesto.");
        return false;
      }
      ui::MsgBox(compulsa::MensajeEliminadaEnOtroPuesto(n) + "\r\nSe grabará como una compulsa nueva con ese número.", ui::vbInformation,
                 "Aviso al operador");
      EsNueva = true;
      Existente = false;
      concurrencia_.Olvidar();
      ErrorValidacion = false;
      return ActualizarDatos();
    case compulsa::Cambio::Modificada: break;
  }
  // The stored lines as they are now, and the summary the next batch holds them to.
  compulsa::EstadoGuardado e;
  try {
    e = compulsa::LeerEstado(n, true);
  } catch (const basic::BasicError& x) {
    ui::MsgBox(nadaGuardado(Borrando, hoja) + x.Description, ui::vbCritical, "Aviso al operador");
    return false;
  }
  if (!e.existe) return resolverCambio(compulsa::Cambio::Eliminada);
  if (e.finalizada) return resolverCambio(compulsa::Cambio::Finalizada);
  std::vector<compulsa::Linea> pantalla;
  {
    const auto filas = VxDbGrid1->TodasLasFilas();
    if (!filas.empty()) {
      const compulsa::ColumnasHoja col(filas[0]);
      for (size_t r = 1; r < filas.size(); ++r) pantalla.push_back(col.linea(filas[r]));
    }
  }
  QStringList nombres;
  for (int i = 0; i < compulsa::kNumPrecios; ++i) nombres << (titulosPrecio_.value(i).isEmpty() ? compulsa::kColumnasPrecio[i] : titulosPrecio_.value(i));
  const QString diferencias = compulsa::Diferencias(e.lineas, pantalla, nombres);
  const int r = ui::MsgBox(compulsa::MensajeModificadaEnOtroPuesto(n) + "\r\n\r\n" +
                               (diferencias.isEmpty() ? QString() : "Lo grabado y lo que ve en pantalla:\r\n" + diferencias + "\r\n\r\n") +
                               (Borrando ? QString("¿Desea eliminarla igualmente?") : QString("¿Desea reemplazarla con lo que ve en pantalla?")),
                           ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton3, "Aviso al operador");
  if (r == ui::vbYes) {
    // The next batch holds the sheet to what was just shown: a change after this read asks again.
    concurrencia_.Tomar(n, e.huella);
    ErrorValidacion = false;
    return ActualizarDatos();
  }
  if (r == ui::vbNo) {
    ui::MsgBox("Se abre la Compulsa " + hoja + " como está grabada; lo escrito en este puesto no se guardó.", ui::vbInformation,
               "Aviso al operador");
    abrirGuardada();
  }
  return false;
}

bool frmCompulsa::vistaPreviaFinalizacion() {
  const compulsa::Objetivo o = objetivo();
  if (o.tipo == compulsa::Entrada::Separador) return true;  // no list, no drafts: nothing to preview
  std::vector<compulsa::Linea> lineas;
  {
    const auto filas = VxDbGrid1->TodasLasFilas();
    if (filas.empty()) return true;
    const compulsa::ColumnasHoja c(filas[0]);
    lineas.reserve(filas.size());
    for (size_t r = 1; r < filas.size(); ++r) lineas.push_back(c.linea(filas[r]));
  }
  const compulsa::VistaPrevia v = compulsa::CalcularVistaPrevia(lineas, o, ClasePrecio, desvioMaximo_);
  lineas.clear();
  if (!v.error.isEmpty()) {
    ui::MsgBox("No se pudo preparar la vista previa de la finalización; no se guardó ningún cambio.\r\n" + v.error, ui::vbCritical,
               "Aviso al operador");
    return false;
  }
  if (v.lineas == 0) return true;  // the save says there is nothing to save
  DlgVistaPrevia d(v, txtFields[kCampoNumero]->text(), this);
  if (ElegirArchivo) d.ElegirArchivo = [this](const QString& sugerido) { return ElegirArchivo(true, sugerido); };
  return d.exec() == QDialog::Accepted;
}

void frmCompulsa::abrirGuardada() {
  ChkFinalizar->setChecked(false);
  Existente = true;
  EsNueva = false;
  Borrando = false;
  DetalleOn(false);
  Tolvan1->setFlag(ui::Tolvan::kNuevo, true);
  AsignarDatos();
}

// The server's own text says why; a busy database only needs a moment, and the operator may
// send the same save again at once.
bool frmCompulsa::reintentarSiOcupada(const ado::Error& err, const QString& texto) {
  if (err.Number != ado::kErrTimeout) {
    ui::MsgBox(texto, ui::vbCritical, "Aviso al operador");
    return false;
  }
  if (ui::MsgBox(texto + "\r\nIntente grabar nuevamente en unos momentos.", ui::vbRetryCancel | ui::vbExclamation, "Aviso al operador") !=
      ui::vbRetry)
    return false;
  ErrorValidacion = false;
  return true;
}

void frmCompulsa::ImprimirTestigo(qint64 n, int parametros) {
  NombreReporte = "RP_COMPULSA";
  const QStringList params = QVector<QString>(parametros).toList();
  const QString f1 = "NombreEmpresa = '" + LeerConfiguracion("NOMBRE") + "'";
  const QString f2 = "Direccion = '" + LeerConfiguracion("CALLE") + " " + LeerConfiguracion("NUMERO") + " " + LeerConfiguracion("PISO") + "'";
  const QString f3 = "Localidad = '" + LeerConfiguracion("LOCALIDAD") + "'";
  const QString seleccion = "{V_MV_COMPULSA.IDCOMPULSA} =" + QString::number(n);
  kordo2::reportPrinter().PrepareFormulas(QStringList(5), 5);
  kordo2::reportPrinter().PrintReport(NombreReporte, params, seleccion, sesion().CadenaDSN, f1, f2, f3);
}

