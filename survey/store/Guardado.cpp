#include "Guardado.h"
#include "CambiosLineas.h"
#include "DB_Dll.h"
#include "Format.h"
#include "LecturaHoja.h"
#include "MessageService.h"
#include "Registry.h"
#include "Steps.h"
#include "Utilities.h"
#include <algorithm>

namespace compulsa {

namespace {
QString numeroHoja(qint64 n) { return basic::Format(double(n), "00000000"); }
// How a save or a delete that wrote nothing begins its message.
QString nadaGuardado(bool borrando, const QString& hoja) {
  return (borrando ? "No se pudo eliminar la compulsa " : "No se pudo grabar la compulsa ") + hoja + "; no se guardó ningún cambio.\r\n";
}
}  // namespace

Guardado::Salida Guardado::Ejecutar() { return enviar(); }

Guardado::Salida Guardado::fallida(const QString& estado) const {
  Salida s;
  s.errorValidacion = true;
  s.estado = estado;
  return s;
}

Guardado::Salida Guardado::enviar() {
  const qint64 n = hoja_.numero;
  const QString hoja = numeroHoja(n);
  const QString noGrabada = "Compulsa " + hoja + (hoja_.borrando ? " no eliminada." : " no grabada.");
  const Operacion op = hoja_.esNueva     ? Operacion::Nueva
                       : hoja_.existente ? Operacion::Existente
                       : !hoja_.finalizada && hoja_.borrando ? Operacion::Borrado
                                                             : Operacion::Ninguna;
  // The summary the stored sheet is held to; without one (its read failed at opening) the batch
  // always stops, and the operator's answer, with the differences shown, decides.
  static const Huella ninguna{-1, 0};
  const Huella* huella = concurrencia_.Para(n) ? concurrencia_.Para(n) : &ninguna;
  // Every line of the sheet, from all pages, with what the operator typed and appended. The drafts'
  // price is left to Grabar: a finish takes it from the target's rules.
  const bool conLineas = op == Operacion::Nueva || op == Operacion::Existente;
  // The stored lines that summary describes: only what differs from them is sent. When they are
  // also what the grid loaded, a plain save reads no other row than those typed on.
  const std::vector<LineaGuardada>* guardadas = op == Operacion::Existente ? concurrencia_.Lineas(n) : nullptr;
  const bool parcial = guardadas && concurrencia_.LineasDeLaCarga(n) && !hoja_.finalizar && sinArticulos_.isEmpty() && e_.editadas;
  const Resultado r = Grabar(op, {n, hoja_.fecha, e_.usuario, hoja_.objetivo, hoja_.finalizar, e_.clase, {}, {}}, huella, guardadas,
                             !conLineas ? std::vector<QStringList>{} : parcial ? FilasParciales(*guardadas, e_.editadas()) : filas(),
                             e_.avance, e_.vista, parcial);
  using T = Resultado::Tipo;
  switch (r.tipo) {
    case T::Escrito: {
      Salida s;
      s.final = Final::Grabada;
      if (hoja_.finalizar && r.sinBorrador > 0)
        s.estado = "Compulsa " + hoja + " grabada y finalizada; " + QString::number(r.sinBorrador) +
                   (r.sinBorrador == 1 ? " precio de borrador quedó" : " precios de borrador quedaron") + " como estaba: la regla da 0 o menos.";
      s.imprimir = !hoja_.borrando &&
                   ui::MsgBox("Desea Imprimir el Testigo ?", ui::vbQuestion | ui::vbYesNo, "Opciones de Impresion") == ui::vbYes;
      return s;
    }
    case T::SinLineas: {
      ui::MsgBox("No se detectaron movimientos.\r\nImposible generar La Preparacion.", ui::vbInformation, "Aviso al Usuario");
      Salida s;
      s.estado = "Compulsa " + hoja + " no grabada: ninguna línea tiene precio.";
      return s;
    }
    case T::PrecioInvalido:
      ui::MsgBox(r.mensaje, ui::vbCritical, "Aviso al operador...");
      return fallida({});
    case T::ReglaInvalida:
      ui::MsgBox(nadaGuardado(false, hoja) + r.mensaje, ui::vbCritical, "Aviso al operador");
      return fallida(noGrabada);
    case T::LecturaFallida:
      // A save sends every line or none: only Reintentar goes on; any other answer abandons it.
      if (kordo2::utilities().HandleError(*r.lectura, "") == basic::kReintentar) return enviar();
      ui::MsgBox(nadaGuardado(hoja_.borrando, hoja) + r.lectura->Description +
                     (r.lectura->Number == ado::kErrTimeout ? QString("\r\nIntente grabar nuevamente en unos momentos.") : QString()),
                 ui::vbCritical, "Aviso al operador");
      return fallida(noGrabada);
    case T::Rechazado: break;
  }
  // The batch failed and was rolled back: the sheet stays on screen.
  // A list's rule is no longer the one the preview showed: nothing is written with a rule the
  // operator did not see.
  if (r.reglaCambiada) {
    QString cambios;
    try {
      if (e_.vista) cambios = ReglasCambiadas(hoja_.objetivo, e_.vista->reglas);
    } catch (const basic::BasicError& x) {
      cambios = x.Description;
    }
    if (cambios.isEmpty()) cambios = r.error.Description;
    Salida s = fallida(noGrabada);
    if (ui::MsgBox(nadaGuardado(false, hoja) + cambios + "\r\n\r\n¿Desea ver la vista previa con las reglas de ahora?",
                   ui::vbQuestion | ui::vbYesNo, "Aviso al operador") == ui::vbYes)
      s.final = Final::NuevaVistaPrevia;
    return s;
  }
  if (r.cambio == Cambio::EnOtraAbierta) {
    Salida s = sinLosDeOtras();
    if (s.final != Final::Grabada && s.estado.isEmpty()) s.estado = noGrabada;
    return s;
  }
  // The batch stopped itself: the stored sheet is not as this workstation opened it.
  if (r.cambio != Cambio::Ninguno) {
    Salida s = resolver(r.cambio);
    if (s.final != Final::Grabada && s.estado.isEmpty()) s.estado = noGrabada;
    return s;
  }
  // Another operator saved this number meanwhile: offer the next free one, keeping the lines.
  // The number compared as the key it is (a number), so the server seeks it.
  const bool existe =
      r.numeroDuplicado && db().ExisteEnTabla("v_MV_COMPULSA", QString::number(n), "IDcompulsa", nullptr, basic::Variant(qint64(3)), "");
  if (r.numeroDuplicado && !existe && !reintentoNumero_) {
    // Taken and freed again meanwhile (saved and deleted elsewhere): the same save once more.
    reintentoNumero_ = true;
    const Salida s = enviar();
    reintentoNumero_ = false;
    return s;
  }
  if (existe) {
    const qint64 siguiente = ProximoNumeroLibre();
    if (ui::MsgBox("El número de compulsa " + hoja + " fue grabado por otro usuario mientras tanto.\r\n¿Desea grabar esta compulsa con el número " +
                       numeroHoja(siguiente) + "?",
                   ui::vbQuestion | ui::vbYesNo, "Aviso al operador") == ui::vbYes) {
      hoja_.numero = siguiente;
      return enviar();
    }
    return fallida(noGrabada);
  }
  // The server's own text says why; a busy database only needs a moment, and the operator may
  // send the same save again at once.
  const QString texto = nadaGuardado(hoja_.borrando, hoja) + r.error.Description;
  if (r.error.Number != ado::kErrTimeout) {
    ui::MsgBox(texto, ui::vbCritical, "Aviso al operador");
    return fallida(noGrabada);
  }
  if (ui::MsgBox(texto + "\r\nIntente grabar nuevamente en unos momentos.", ui::vbRetryCancel | ui::vbExclamation, "Aviso al operador") ==
      ui::vbRetry)
    return enviar();
  return fallida(noGrabada);
}

std::vector<QStringList> Guardado::filas() const {
  std::vector<QStringList> f = e_.filas ? e_.filas() : std::vector<QStringList>{};
  if (sinArticulos_.isEmpty() || f.empty()) return f;
  const ColumnasHoja c(f[0]);
  f.erase(std::remove_if(f.begin() + 1, f.end(),
                         [&](const QStringList& x) { return sinArticulos_.contains(x.value(c.codigo).trimmed().toUpper()); }),
          f.end());
  return f;
}

// The batch found lines whose articles another open sheet holds: the operator is told which, and
// may save the sheet without them.
Guardado::Salida Guardado::sinLosDeOtras() {
  const qint64 n = hoja_.numero;
  const QString hoja = numeroHoja(n);
  std::vector<std::pair<QString, qint64>> otras;
  try {
    otras = ArticulosEnOtrasAbiertas(n);
  } catch (const basic::BasicError& x) {
    ui::MsgBox(nadaGuardado(false, hoja) + x.Description, ui::vbCritical, "Aviso al operador");
    return fallida({});
  }
  QSet<QString> propias;
  for (const Linea& l : LineasDeFilas(filas()))
    if (EsLinea(l)) propias.insert(l.codigo.trimmed().toUpper());
  constexpr int kMaximo = 12;
  QSet<QString> comunes;
  QStringList nombres;
  int mas = 0;
  for (const auto& [codigo, otra] : otras) {
    const QString k = codigo.toUpper();
    if (!propias.contains(k)) continue;
    const bool nuevo = !comunes.contains(k);
    comunes.insert(k);
    if (nombres.size() < kMaximo)
      nombres << codigo + " (Compulsa " + numeroHoja(otra) + ")";
    else if (nuevo)
      ++mas;
  }
  // Freed meanwhile (that sheet finished, deleted or changed): the same save once more.
  if (comunes.isEmpty() && reintentosArticulos_++ < 3) return enviar();
  if (mas > 0) nombres << "y " + QString::number(mas) + " artículos más.";
  if (ui::MsgBox("No se grabó la compulsa " + hoja + ": estos artículos ya están en otra compulsa abierta.\r\n" + nombres.join("\r\n") +
                     "\r\n\r\n¿Desea grabarla sin ellos?",
                 ui::vbYesNo | ui::vbQuestion, "Aviso al operador") != ui::vbYes)
    return fallida({});
  sinArticulos_ += comunes;
  return enviar();
}

// What the batch found instead of the sheet this workstation opened.
Guardado::Salida Guardado::resolver(Cambio c) {
  const qint64 n = hoja_.numero;
  const QString hoja = numeroHoja(n);
  Salida s = fallida({});
  switch (c) {
    case Cambio::Ninguno:
    case Cambio::EnOtraAbierta: return s;
    case Cambio::Finalizada:
      ui::MsgBox(MensajeFinalizadaEnOtroPuesto(n) + "\r\nNo se guardó ningún cambio: se muestra como está grabada.", ui::vbExclamation,
                 "Aviso al operador");
      s.final = Final::Reabrir;
      return s;
    case Cambio::Eliminada:
      if (hoja_.borrando) {
        ui::MsgBox("La Compulsa " + hoja + " ya fue eliminada en otro puesto.", ui::vbInformation, "Aviso al operador");
        s.final = Final::EliminadaEnOtroPuesto;
        s.estado = "Compulsa " + hoja + " eliminada en otro puesto.";
        return s;
      }
      ui::MsgBox(MensajeEliminadaEnOtroPuesto(n) + "\r\nSe grabará como una compulsa nueva con ese número.", ui::vbInformation,
                 "Aviso al operador");
      hoja_.esNueva = true;
      hoja_.existente = false;
      concurrencia_.Olvidar();
      return enviar();
    case Cambio::Modificada: break;
  }
  // The stored lines as they are now, and the summary the next batch holds them to.
  EstadoGuardado e;
  try {
    e = LeerEstado(n, true);
  } catch (const basic::BasicError& x) {
    ui::MsgBox(nadaGuardado(hoja_.borrando, hoja) + x.Description, ui::vbCritical, "Aviso al operador");
    return s;
  }
  if (!e.existe) return resolver(Cambio::Eliminada);
  if (e.finalizada) return resolver(Cambio::Finalizada);
  const std::vector<Linea> pantalla = LineasDeFilas(filas());
  QStringList nombres;
  for (int i = 0; i < kNumPrecios; ++i) nombres << (e_.titulosPrecio.value(i).isEmpty() ? kColumnasPrecio[i] : e_.titulosPrecio.value(i));
  const QString diferencias = Diferencias(e.lineas, pantalla, nombres);
  const int r = ui::MsgBox(MensajeModificadaEnOtroPuesto(n) + "\r\n\r\n" +
                               (diferencias.isEmpty() ? QString() : "Lo grabado y lo que ve en pantalla:\r\n" + diferencias + "\r\n\r\n") +
                               (hoja_.borrando ? QString("¿Desea eliminarla igualmente?") : QString("¿Desea reemplazarla con lo que ve en pantalla?")),
                           ui::vbYesNoCancel | ui::vbQuestion | ui::vbDefaultButton3, "Aviso al operador");
  if (r == ui::vbYes) {
    // The next batch holds the sheet to what was just shown: a change after this read asks again.
    concurrencia_.Tomar(n, e.huella, std::move(e.lineas));
    return enviar();
  }
  if (r == ui::vbNo) {
    ui::MsgBox("Se abre la Compulsa " + hoja + " como está grabada; lo escrito en este puesto no se guardó.", ui::vbInformation,
               "Aviso al operador");
    s.final = Final::Reabrir;
  }
  return s;
}

}  // namespace compulsa
