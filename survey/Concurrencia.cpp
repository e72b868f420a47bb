/*
 * Reads a stored sheet's current state in one query, header joined to its lines, and reduces the
 * lines to a SHA-1 digest. ControlConcurrencia keeps the digest from Tomar, and Comparar later
 * reads the sheet again to report whether it was deleted, finished or changed. Comparar can report
 * Modificada only after Tomar succeeded for that same number. GuardaNoFinalizada builds the
 * statements that lock the header row and stop the batch if the sheet is finished.
 */
#include "Concurrencia.h"
#include "DB_Dll.h"
#include "Format.h"
#include <QCryptographicHash>

namespace compulsa {

namespace {
QString hoja(qint64 n) { return basic::Format(double(n), "00000000"); }
// Null or empty counts as "0"; otherwise 17 significant digits keep distinct doubles distinct,
// e.g. 12.5 gives "12.5".
QString precio(const basic::Variant& v) { return v.isNull() || v.isEmpty() ? QString("0") : QString::number(v.toDouble(), 'g', 17); }
}  // namespace

EstadoGuardado LeerEstado(qint64 n) {
  EstadoGuardado e;
  // The LEFT JOIN gives a sheet with no lines one row with a null article, so it still counts as
  // existing; the ordering fixes the digest's input order.
  QString q = "SELECT c.FINALIZADO, d.IDARTICULO, d.COMPULSA1, d.COMPULSA2, d.COMPULSA3 FROM V_MV_COMPULSA c LEFT JOIN "
              "V_MV_Compulsa_Detalle d ON d.IDCOMPULSA = c.IDCOMPULSA WHERE c.IDCOMPULSA = " + QString::number(n) +
              " ORDER BY d.IDARTICULO";
  ado::Recordset rs;
  const DB_Dll::LecturaEstricta estricta(db());
  db().AbrirRecordset(q, rs);
  QCryptographicHash h(QCryptographicHash::Sha1);
  for (; rs.State() == ado::adStateOpen && !rs.EOF_(); rs.MoveNext()) {
    // FINALIZADO repeats on every joined row, so only the first row is read.
    if (!e.existe) {
      const basic::Variant f = rs.Fields(0).Value();
      e.finalizada = !f.isNull() && !f.isEmpty() && f.toDouble() != 0;
    }
    e.existe = true;
    const basic::Variant art = rs.Fields(1).Value();
    if (art.isNull()) continue;
    // Each line adds "CODE|p1|p2|p3\n" to the digest, e.g. "A1|12.5|0|0\n".
    h.addData((art.toString().trimmed().toUpper() + '|' + precio(rs.Fields(2).Value()) + '|' + precio(rs.Fields(3).Value()) + '|' +
               precio(rs.Fields(4).Value()) + '\n')
                  .toUtf8());
  }
  db().CierraRecordset(rs);
  e.huella = h.result();
  return e;
}

void ControlConcurrencia::Tomar(qint64 n) {
  // Cleared first, so a missing sheet or a swallowed read error leaves nothing taken.
  tomada_ = false;
  try {
    const EstadoGuardado e = LeerEstado(n);
    if (!e.existe) return;
    numero_ = n;
    huella_ = e.huella;
    tomada_ = true;
  } catch (const basic::BasicError&) {
  }
}

Cambio ControlConcurrencia::Comparar(qint64 n) const {
  const EstadoGuardado e = LeerEstado(n);
  if (!e.existe) return Cambio::Eliminada;
  if (e.finalizada) return Cambio::Finalizada;
  // Checked in order: deleted, then finished, then changed.
  if (tomada_ && numero_ == n && e.huella != huella_) return Cambio::Modificada;
  return Cambio::Ninguno;
}

QString MensajeFinalizadaEnOtroPuesto(qint64 n) { return "La Compulsa " + hoja(n) + " fue finalizada en otro puesto."; }

QString GuardaNoFinalizada(qint64 n) {
  const QString id = QString::number(n);
  // THROW, unlike RAISERROR, ends the batch under XACT_ABORT ON: the COMMIT after it is never reached.
  return " UPDATE V_MV_COMPULSA SET FINALIZADO=FINALIZADO WHERE IDCOMPULSA=" + id + ";\r\n" +
         " IF EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id + " AND FINALIZADO=1) THROW " +
         QString::number(kErrorUsuario) + ", '" + MensajeFinalizadaEnOtroPuesto(n) + "', 1;\r\n";
}

}  // namespace compulsa
