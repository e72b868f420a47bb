#include "Agregado.h"
#include "DB_Dll.h"
#include "Steps.h"
#include "Registry.h"
#include "Utilities.h"
#include <QElapsedTimer>

namespace compulsa {

Agregado LeerAgregado(const OpcionInsertar& o, const QString& valor, QSet<QString> enHoja,
                      const std::function<bool(const QString& codigo)>& seguir) {
  Agregado a;
  auto& u = kordo2::utilities();
  const QString s = o.consulta ? CondicionInsertar(o, valor) : QString();  // the value as a safe literal
  // Only the columns a new row takes: the whole articles table is not carried over the network,
  // nor held in memory, for them. Articles as "Cargar Lista" takes them: none suspended. The
  // brand comes with them, so that an appended row shows as a loaded one does.
  const QString x = o.otraCompulsa ? "c" : "a";  // the source's alias
  const QString desde = o.otraCompulsa ? " FROM vt_mv_compulsa c " + s
                                       : " from v_ma_articulos a " + (s.isEmpty() ? " WHERE" : s + " AND") + " ISNULL(a.SUSPENDIDO,0)=0";
  const QString orden = " ORDER BY " + x + ".IDARTICULO";
  // The articles of an open sheet are left out by the statement itself: one round trip, and
  // only the rows appended cross the network.
  QString sql = "SELECT " + x + ".IdArticulo, " + x + ".Descripcion, " + x + ".presentacion, " +
                (o.otraCompulsa ? "c.MARCA" : "(SELECT t.DESCRIPCION FROM V_TA_TIPOARTICULO t WHERE t.IDTIPO = a.TIPO) AS MARCA") + desde +
                " AND NOT EXISTS (SELECT 1 FROM VT_MV_COMPULSA_ABIERTO o WHERE o.IDARTICULO = " + x + ".IdArticulo)" + orden;
  ado::Recordset fuente;
  basic::SkipErrors([&] { db().AbrirRecordset(sql, fuente); });
  if (fuente.State() != ado::adStateOpen) return a;
  if (fuente.EOF_()) {
    fuente.Close();
    // Nothing to append: whether the source has articles at all (all already on a sheet) says
    // which message the operator gets.
    QString hay = "SELECT TOP 1 " + x + ".IdArticulo" + desde + orden;
    basic::SkipErrors([&] {
      ado::Recordset r;
      db().AbrirRecordset(hay, r);
      a.habiaFilas = r.State() == ado::adStateOpen && !r.EOF_();
      if (r.State() == ado::adStateOpen) r.Close();
    });
    return a;
  }
  a.habiaFilas = true;
  auto campo = [&](const char* n) { return fuente.HasField(n) ? fuente.FieldIndex(n) : -1; };
  const int cId = campo("IdArticulo"), cDesc = campo("Descripcion"), cPres = campo("presentacion"), cMarca = campo("MARCA");
  auto texto = [&](int c) { return c < 0 ? QString() : u.NullToEmpty(fuente.Fields(c).Value()).toString(); };
  a.filas.reserve(size_t(fuente.RecordCount()));
  QElapsedTimer reloj;
  reloj.start();
  for (bool primeraVez = true; !fuente.EOF_(); fuente.MoveNext()) {
    QString id;
    basic::SkipErrors([&] { id = fuente.Fields(cId).Value().toString(); });
    // The caller's progress moves, and hears a cancel, every 50 ms rather than on every article.
    if (primeraVez || reloj.elapsed() >= 50) {
      primeraVez = false;
      reloj.restart();
      if (seguir && !seguir(id.trimmed())) break;
    }
    const QString clave = id.trimmed().toUpper();
    if (enHoja.contains(clave)) continue;
    basic::SkipErrors([&] {
      a.filas.push_back({id, texto(cDesc), texto(cPres), texto(cMarca)});  // the code as stored, as a loaded row shows it
      enHoja.insert(clave);
    });
  }
  fuente.Close();
  return a;
}

}  // namespace compulsa
