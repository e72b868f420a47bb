/*
 * Drives the undo of a sheet's finish. It checks the user against the configured rule, reads what
 * the finish in force wrote along with today's draft values, asks the operator twice, sends the
 * undo batch and turns the server's answer into an outcome. Every read goes through leer under a
 * strict-read guard, so a failed statement throws BasicError. Ejecutar catches that and reports
 * that nothing was saved. A batch rejected because drafts changed in the meantime restarts from
 * the read, up to five times. The file also reads, for the price history, the drafts that finishes
 * wrote for an article and a sheet's finish records.
 */
#include "DeshacerFinalizacion.h"
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include "DB_Dll.h"
#include "EnvioLote.h"
#include "Format.h"
#include "LecturaHoja.h"
#include "MessageService.h"
#include "Reglas.h"
#include "Sesion.h"

namespace compulsa {

namespace {
const QString kTitulo = "Deshacer finalización";
QString hoja(qint64 n) { return basic::Format(double(n), "00000000"); }
// Null and empty both count as no value: importe gives nullopt, fecha an invalid date and texto an
// empty string.
bool nulo(const basic::Variant& v) { return v.isNull() || v.isEmpty(); }
std::optional<double> importe(const basic::Variant& v) { return nulo(v) ? std::nullopt : std::optional<double>(v.toDouble()); }
QDateTime fecha(const basic::Variant& v) { return nulo(v) ? QDateTime() : v.toDate(); }
QString texto(const basic::Variant& v) { return nulo(v) ? QString() : v.toString().trimmed(); }

// Reads every row of `q` (strict: a failure throws), one call a row.
template <class F>
void leer(QString q, F&& fila) {
  const DB_Dll::LecturaEstricta estricta(db());
  ado::Recordset rs;
  db().AbrirRecordset(q, rs);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) fila(rs);
  db().CierraRecordset(rs);
}

struct Lectura {
  bool existe = false, finalizada = false;
  PlanDeshacer plan;
};

// The header, the finish in force and its drafts with today's values, in two statements.
Lectura leerPlan(qint64 n) {
  Lectura l;
  RegistroFinalizacionHoja enVigor;
  leer("SELECT c.FINALIZADO, f.VEZ, f.USUARIO, f.FECHA, f.DESHECHA_POR, f.DESHECHA FROM V_MV_COMPULSA c LEFT JOIN " +
           QString(kTablaFinalizaciones) + " f ON f.IDCOMPULSA = c.IDCOMPULSA WHERE c.IDCOMPULSA=" + QString::number(n) + " ORDER BY f.VEZ",
       [&](ado::Recordset& rs) {
         // The LEFT JOIN returns the header even when the sheet has no finish records. Such a row
         // has a null VEZ and only sets existe and finalizada.
         l.existe = true;
         l.finalizada = texto(rs.Fields(0).Value()) == "1";
         if (nulo(rs.Fields(1).Value())) return;
         // Rows come by VEZ, so the last one decides. With finishes 1 and 2 where 2 was undone,
         // enVigor ends empty (vez 0): no finish is in force.
         RegistroFinalizacionHoja f{int(rs.Fields(1).Value().toDouble()), texto(rs.Fields(2).Value()), texto(rs.Fields(4).Value()),
                                    fecha(rs.Fields(3).Value()), fecha(rs.Fields(5).Value())};
         // Only the sheet's last finish can be in force.
         enVigor = f.deshecha.isValid() ? RegistroFinalizacionHoja{} : f;
       });
  // A missing sheet, an unfinished one, or one with no finish in force gets a plan holding only
  // its number. Ejecutar tells these cases apart.
  if (!l.existe || !l.finalizada || enVigor.vez == 0) {
    l.plan.hoja = n;
    return l;
  }
  QStringList hoy;
  // HOY is the draft's Precio column for the written class (1 to 8; any other class gives NULL). A
  // missing draft also gives NULL, and then VIGENTE is 0.
  for (int k = 1; k <= 8; ++k) hoy << "WHEN " + QString::number(k) + " THEN b.Precio" + QString::number(k);
  const QString actual = "CASE h.CLASE " + hoy.join(' ') + " END";
  std::vector<BorradorEscrito> escritos;
  leer("SELECT h.IDLISTA, h.IDARTICULO, h.CLASE, h.FILA, h.ANTERIOR, h.PRECIO, " + actual + " AS HOY, CASE WHEN " + actual +
           " = h.PRECIO THEN 1 ELSE 0 END AS VIGENTE FROM " + kTablaEscritos + " h LEFT JOIN " + kBorradores +
           " b ON b.IDLISTA = h.IDLISTA AND b.IDARTICULO = h.IDARTICULO WHERE h.IDCOMPULSA=" + QString::number(n) +
           " AND h.VEZ=" + QString::number(enVigor.vez) + " ORDER BY h.IDLISTA, h.IDARTICULO",
       [&](ado::Recordset& rs) {
         BorradorEscrito b;
         b.lista = texto(rs.Fields(0).Value());
         b.articulo = texto(rs.Fields(1).Value());
         b.clase = int(rs.Fields(2).Value().toDouble());
         // A positive FILA is taken to mean that a draft was there before the finish wrote.
         b.habia = rs.Fields(3).Value().toDouble() > 0;
         b.anterior = importe(rs.Fields(4).Value());
         b.precio = rs.Fields(5).Value().toDouble();
         b.hoy = importe(rs.Fields(6).Value());
         b.vigente = rs.Fields(7).Value().toDouble() == 1;
         escritos.push_back(std::move(b));
       });
  l.plan = Planear(n, enVigor, std::move(escritos));
  return l;
}
}  // namespace

// Each configured value is appended with a comma, so several rows for the key join into one list.
// With no rows, PuedeDeshacer gets an empty string.
bool UsuarioPuedeDeshacer(const QString& usuario) {
  QString valor;
  leer("SELECT VALOR FROM " + TablaReglas() + " WHERE UPPER(LTRIM(RTRIM(CLAVE)))=" + Literal(kClaveDeshacer),
       [&](ado::Recordset& rs) { valor += texto(rs.Fields(0).Value()) + ","; });
  return PuedeDeshacer(valor, usuario);
}

bool UsuarioPuedeDeshacerSegunSesion(const QString& usuario) { return PuedeDeshacer(LeerConfiguracion(kClaveDeshacer), usuario); }

DeshacerFinalizacion::Salida DeshacerFinalizacion::Ejecutar() {
  Salida s;
  const QString noDeshecha = "No se deshizo la finalización de la Compulsa " + hoja(n_) + "; no se guardó ningún cambio.\r\n";
  try {
    // The rule is read now, not from the session. A read that fails ends the undo with the error.
    if (!UsuarioPuedeDeshacer(usuario_)) {
      ui::MsgBox("El usuario " + usuario_.trimmed() + " no está autorizado a deshacer finalizaciones (clave " + kClaveDeshacer +
                     " de la configuración).",
                 ui::vbExclamation, kTitulo);
      return s;
    }
  } catch (const basic::BasicError& e) {
    ui::MsgBox(noDeshecha + e.Description, ui::vbCritical, kTitulo);
    return s;
  }
  const bool oracle = EsOracle();
  // Drafts changed between the question and the batch: read and asked again, a few times.
  for (int vuelta = 0; vuelta < 5; ++vuelta) {
    Lectura l;
    try {
      l = leerPlan(n_);
    } catch (const basic::BasicError& e) {
      ui::MsgBox(noDeshecha + e.Description, ui::vbCritical, kTitulo);
      return s;
    }
    // A sheet that is gone or no longer finished gets Reabrir, so the caller shows it as stored.
    if (!l.existe || !l.finalizada) {
      ui::MsgBox((l.existe ? MensajeNoFinalizada(n_) : MensajeEliminadaEnOtroPuesto(n_)) + "\r\nSe muestra como está grabada.",
                 ui::vbExclamation, kTitulo);
      s.final = Final::Reabrir;
      return s;
    }
    const PlanDeshacer& p = l.plan;
    // A finished sheet with no finish in force writes nothing and stays as shown.
    if (p.finalizacion.vez == 0) {
      ui::MsgBox(MensajeSinRegistro(n_), ui::vbExclamation, kTitulo);
      return s;
    }
    // Asked twice; Enter answers No both times.
    if (ui::MsgBox(PreguntaDeshacer(p), ui::vbQuestion | ui::vbYesNo | ui::vbDefaultButton2, kTitulo) != ui::vbYes ||
        ui::MsgBox(ConfirmacionDeshacer(p), ui::vbExclamation | ui::vbYesNo | ui::vbDefaultButton2, kTitulo) != ui::vbYes) {
      s.estado = "Finalización de la Compulsa " + hoja(n_) + " no deshecha.";
      return s;
    }
    const std::optional<ado::Error> fallo = EnviarLote(LoteDeshacer(oracle, p, usuario_), oracle);
    if (!fallo) {
      s.final = Final::Deshecha;
      s.estado = EstadoDeshecha(p);
      return s;
    }
    const long nativo = fallo->NativeError;
    // Drafts changed since the question: the loop reads the plan again and asks again. After the
    // fifth such rejection the loop ends, returning NoDeshecha.
    if (nativo == kErrorDeshacerCambio || nativo == kErrorDeshacerCambioOracle) {
      ui::MsgBox(noDeshecha + MensajeDeshacerCambio(n_) + "\r\nSe leen de nuevo.", ui::vbInformation, kTitulo);
      continue;
    }
    // Not finished, or deleted elsewhere, by the time the batch ran: Reabrir.
    if (nativo == kErrorNoFinalizada || nativo == kErrorNoFinalizadaOracle || CambioDeError(nativo) == Cambio::Eliminada) {
      ui::MsgBox(noDeshecha + fallo->Description + "\r\nSe muestra como está grabada.", ui::vbExclamation, kTitulo);
      s.final = Final::Reabrir;
      return s;
    }
    ui::MsgBox(noDeshecha + fallo->Description, ui::vbCritical, kTitulo);
    return s;
  }
  return s;
}

void LeerEscrituras(const QString& codigo, const QString& condicion, qint64 n, std::vector<EscrituraBorrador>* escrituras,
                    std::vector<RegistroFinalizacionHoja>* registroHoja) {
  QStringList partes;
  // The part for drafts written by finishes runs only when they are asked for and the code is not
  // blank. condicion limits it to the lists it selects.
  if (escrituras && !codigo.trimmed().isEmpty())
    partes
        << "SELECT 'B' AS TIPO, h.IDCOMPULSA AS HOJA, h.VEZ AS VEZ, h.IDLISTA AS LISTA, h.USUARIO AS USUARIO, h.FECHA AS FECHA, "
           "h.FILA AS FILA, h.ANTERIOR AS ANTERIOR, h.PRECIO AS PRECIO, h.RESTAURADO AS RESTAURADO, h.ACTUAL AS ACTUAL, h.REGLA AS REGLA, "
           "f.DESHECHA_POR AS DESHECHA_POR, f.DESHECHA AS DESHECHA FROM " +
               QString(kTablaEscritos) + " h JOIN " + kTablaFinalizaciones +
               " f ON f.IDCOMPULSA = h.IDCOMPULSA AND f.VEZ = h.VEZ WHERE h.IDARTICULO=" + ArticuloLiteral(codigo.trimmed()) +
               (condicion.isEmpty() ? QString() : " AND h.IDLISTA IN (SELECT IdLista FROM V_MA_PRECIOSCAB WHERE " + condicion + ")");
  // The sheet-record part pads the draft-only columns with NULLs, so both parts line up column for
  // column.
  if (registroHoja && n > 0)
    partes
        << "SELECT 'F' AS TIPO, f.IDCOMPULSA AS HOJA, f.VEZ AS VEZ, NULL AS LISTA, f.USUARIO AS USUARIO, f.FECHA AS FECHA, NULL AS FILA, "
           "NULL AS ANTERIOR, NULL AS PRECIO, NULL AS RESTAURADO, NULL AS ACTUAL, NULL AS REGLA, f.DESHECHA_POR AS DESHECHA_POR, "
           "f.DESHECHA AS DESHECHA FROM " +
               QString(kTablaFinalizaciones) + " f WHERE f.IDCOMPULSA=" + QString::number(n);
  // When neither part is asked for, no statement is sent.
  if (partes.isEmpty()) return;
  // TIPO tells each row's kind. A row is either a finish record or a draft write.
  leer(partes.join(" UNION ALL ") + " ORDER BY TIPO, HOJA, VEZ, LISTA", [&](ado::Recordset& rs) {
    auto v = [&](int i) { return rs.Fields(i).Value(); };
    if (texto(v(0)) == "F") {
      // The fields go in the same order leerPlan uses: vez, user, undone-by, date, undone-on.
      registroHoja->push_back({int(v(2).toDouble()), texto(v(4)), texto(v(12)), fecha(v(5)), fecha(v(13))});
      return;
    }
    EscrituraBorrador e;
    e.hoja = qint64(v(1).toDouble());
    e.vez = int(v(2).toDouble());
    e.lista = texto(v(3));
    e.usuario = texto(v(4));
    e.fecha = fecha(v(5));
    e.habia = v(6).toDouble() > 0;
    e.anterior = importe(v(7));
    e.precio = v(8).toDouble();
    // A null RESTAURADO becomes -1.
    e.restaurado = nulo(v(9)) ? -1 : int(v(9).toDouble());
    e.actual = importe(v(10));
    e.regla = texto(v(11));
    e.deshechaPor = texto(v(12));
    e.deshecha = fecha(v(13));
    escrituras->push_back(std::move(e));
  });
}

Historial LeerHistorialConEscrituras(const QString& codigo, const QString& condicion, int clase, qint64 n) {
  Historial h = LeerHistorial(codigo, condicion, clase);
  // A failed history read is returned as is. A failed read of the writes keeps the history and
  // sets its error.
  if (!h.error.isEmpty()) return h;
  h.hoja = n;
  try {
    LeerEscrituras(h.codigo, condicion, n, &h.escrituras, &h.registroHoja);
  } catch (const basic::BasicError& e) { h.error = e.Description; }
  return h;
}

}  // namespace compulsa
