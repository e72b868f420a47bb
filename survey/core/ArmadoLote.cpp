#include "ArmadoLote.h"
#include "LoteOracle.h"

namespace compulsa {

// Which rule wrote each list's drafts, kept with the finish, and when: the server's clock, as the
// batch runs (a sheet is often finished days after its load date).
QString ArmadoLote::registroReglas() const {
  if (!h_.finalizar || h_.reglas.isEmpty()) return {};
  const QString fin = Oracle() ? ";" : "", ahora = Oracle() ? "SYSDATE" : "GETDATE()";
  const QString n = QString::number(h_.numero);
  QString s = "\r\n DELETE FROM V_MV_COMPULSA_REGLA WHERE IDCOMPULSA=" + n + fin;
  for (const auto& [lista, regla] : h_.reglas)
    s += "\r\n INSERT INTO V_MV_COMPULSA_REGLA (IDCOMPULSA,IDLISTA,CLAVE,REGLA,FECHA) VALUES(" + n + "," + Literal(lista) + "," +
         Literal(regla.first) + "," + Literal(regla.second) + "," + ahora + ")" + fin;
  return s;
}

QString ArmadoLote::CabeceraNueva() const {
  const int fin = h_.finalizar ? 1 : 0;
  if (Oracle()) return plsql::CabeceraNueva(h_.numero, h_.fecha, h_.usuario, h_.objetivo, fin) + registroReglas();
  // Lines left under this number without a header (by an older version) are no part of it.
  return compulsa::CabeceraNueva(h_.numero, h_.fecha, h_.usuario, h_.objetivo, fin) +
         "\r\n DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + QString::number(h_.numero) + registroReglas();
}

QString ArmadoLote::CabeceraExistente(const Huella* h) const {
  const int fin = h_.finalizar ? 1 : 0;
  return (Oracle() ? plsql::Guardas(h_.numero, h) + plsql::CabeceraExistente(h_.numero, h_.fecha, h_.objetivo, fin)
                   : Guardas(h_.numero, h) + compulsa::CabeceraExistente(h_.numero, h_.fecha, h_.objetivo, fin)) +
         registroReglas();
}

QString ArmadoLote::Borrado(const Huella* h) const {
  return Oracle() ? plsql::Guardas(h_.numero, h) + plsql::CabeceraBorrado(h_.numero) : Guardas(h_.numero, h) + CabeceraBorrado(h_.numero);
}

QString ArmadoLote::Linea(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas) const {
  if (!EsLinea(l)) return {};
  const Objetivo& o = h_.objetivo;
  auto borrador = [&](const QString& idLista, const QString& nombre, const QString* grupo, double precio) {
    return Oracle() ? plsql::Borrador(l, h_.clase, idLista, nombre, grupo, precio) : Borrador(l, h_.clase, idLista, nombre, grupo, precio);
  };
  QString borradores;
  if (h_.finalizar) {
    if (o.tipo == Entrada::Lista) {
      borradores = borrador(o.codigoLista, o.nombreLista, nullptr, h_.precio(l, o.codigoLista).resultado);
    } else if (o.tipo == Entrada::Grupo) {
      for (const auto& [idLista, nombre] : listas().value(l.codigo.trimmed().toUpper()))
        borradores += "\r\n" + borrador(idLista, nombre, &o.grupo, h_.precio(l, idLista).resultado);
    }
  }
  return Oracle() ? plsql::TextoLinea(h_.numero, l, borradores) : TextoLinea(h_.numero, l, borradores);
}

QStringList ArmadoLote::Envio(const QString& cabecera, const QStringList& lineas) const {
  return Oracle() ? plsql::Bloques(cabecera, lineas) : QStringList{Lote(cabecera, lineas)};
}

}  // namespace compulsa
