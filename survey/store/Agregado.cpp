#include "Agregado.h"
#include "DB_Dll.h"
#include "Steps.h"
#include "Registry.h"
#include "Utilities.h"
#include <QElapsedTimer>
#include <algorithm>
#include <iterator>

namespace compulsa {

QString ClaveDeCodigo(const QString& codigo) {
  const QStringView t = QStringView(codigo).trimmed();
  return QString::fromRawData(t.data(), t.size()).toUpper();
}

Agregado LeerAgregado(const OpcionInsertar& o, const QString& valor, QSet<QString> enHoja,
                      const std::function<bool(const QString& codigo)>& seguir, const Agregado::Disposicion& disposicion) {
  Agregado a;
  const QString s = o.consulta ? CondicionInsertar(o, valor) : QString();  // the value as a safe literal
  // Only the columns a new row takes: the whole articles table is not carried over the network,
  // nor held in memory, for them. Articles as "Cargar Lista" takes them: none suspended. The
  // brand comes with them, so that an appended row shows as a loaded one does.
  const QString x = o.otraCompulsa ? "c" : "a";  // the source's alias
  const QString desde = o.otraCompulsa ? " FROM vt_mv_compulsa c " + s
                                       : " from v_ma_articulos a " + (s.isEmpty() ? " WHERE" : s + " AND") + " ISNULL(a.SUSPENDIDO,0)=0";
  const QString orden = " ORDER BY " + x + ".IDARTICULO";
  // The brand by a join on the type's key (one type at most per article), not a subquery per row;
  // the types' columns renamed, so that the option's condition on the articles' own stays theirs.
  const QString desdeMarca = o.otraCompulsa ? desde
                                            : " from v_ma_articulos a LEFT JOIN (SELECT IDTIPO AS IDTIPOMARCA, DESCRIPCION AS MARCA "
                                              "FROM V_TA_TIPOARTICULO) t ON t.IDTIPOMARCA = a.TIPO " +
                                                  (s.isEmpty() ? " WHERE" : s + " AND") + " ISNULL(a.SUSPENDIDO,0)=0";
  // The articles of an open sheet are left out by the statement itself: one round trip, and
  // only the rows appended cross the network.
  QString sql = "SELECT " + x + ".IdArticulo, " + x + ".Descripcion, " + x + ".presentacion, " +
                (o.otraCompulsa ? "c.MARCA" : "t.MARCA") + desdeMarca +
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
  // The rows taken from the recordset whole: their texts are shared, not copied field by field.
  std::vector<std::vector<basic::Variant>> filas = fuente.TakeRows();
  fuente.Close();
  auto texto = [&](const std::vector<basic::Variant>& f, int c) {
    if (c < 0 || size_t(c) >= f.size()) return QString();
    const basic::Variant& v = f[size_t(c)];
    return v.isNull() ? QString() : v.toString();
  };
  a.filas.reserve(filas.size());
  enHoja.reserve(enHoja.size() + qsizetype(filas.size()));
  QElapsedTimer reloj;
  reloj.start();
  bool primeraVez = true;
  for (std::vector<basic::Variant>& f : filas) {
    const QString id = texto(f, cId);
    // The caller's progress moves, and hears a cancel, every 50 ms rather than on every article.
    if (primeraVez || reloj.elapsed() >= 50) {
      primeraVez = false;
      reloj.restart();
      if (seguir && !seguir(id.trimmed())) break;
    }
    const QString clave = ClaveDeCodigo(id);  // refers to the text the row appended keeps
    // One look-up: the key goes in, and the row is appended when it was not there already.
    const qsizetype antes = enHoja.size();
    enHoja.insert(clave);
    if (enHoja.size() == antes) continue;
    bool agregada = false;
    basic::SkipErrors([&] {
      QStringList fila(std::max(0, disposicion.ancho));
      const QString textos[] = {id, texto(f, cDesc), texto(f, cPres), texto(f, cMarca)};  // the code as stored, as a loaded row shows it
      for (size_t i = 0; i < std::size(textos) && i < disposicion.lugar.size(); ++i)
        if (const int l = disposicion.lugar[i]; l >= 0 && l < fila.size()) fila[l] = textos[i];
      a.filas.push_back(std::move(fila));
      agregada = true;
    });
    if (!agregada) enHoja.remove(clave);
    std::vector<basic::Variant>().swap(f);  // its texts live on in the row appended
  }
  return a;
}

}  // namespace compulsa
