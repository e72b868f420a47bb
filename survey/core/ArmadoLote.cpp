#include "ArmadoLote.h"
#include "Deshacer.h"
#include "LoteOracle.h"
#include "Text.h"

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

// The finish is numbered with who ran it: its drafts' records hang from it, and an undo names it.
QString ArmadoLote::registroFinalizacion() const {
  return h_.finalizar ? RegistroFinalizacion(Oracle(), h_.numero, h_.usuario) : QString();
}

// Each list's rule as the configuration gives it inside the transaction (the first key that holds
// a rule: the list's, its group's, everyone's; keys compared trimmed and in any case), against the
// rule the drafts were computed with. The read holds its range to the commit: a rule saved
// meanwhile waits for this finish.
QString ArmadoLote::guardaReglas() const {
  if (!h_.finalizar) return {};
  QString s;
  for (const auto& [lista, regla] : h_.reglas) {
    const QStringList claves = h_.clavesRegla.value(lista);
    if (claves.isEmpty()) continue;
    QStringList en, orden;
    for (int i = 0; i < claves.size(); ++i) {
      en << Literal(claves[i]);
      orden << "WHEN " + Literal(claves[i]) + " THEN " + QString::number(i);
    }
    const QString mensaje = "La regla de precios de la lista " + lista + " cambió desde la vista previa.";
    if (Oracle()) {
      s += "\r\n SELECT NVL(MAX(TRIM(VALOR)) KEEP (DENSE_RANK FIRST ORDER BY CASE UPPER(TRIM(CLAVE)) " + orden.join(' ') +
           " END), ' ') INTO v_regla FROM " + h_.tablaConfiguracion + " WHERE UPPER(TRIM(CLAVE)) IN (" + en.join(',') +
           ") AND TRIM(VALOR) IS NOT NULL;\r\n IF v_regla <> NVL(" + Literal(regla.second) + ", ' ') THEN RAISE_APPLICATION_ERROR(-" +
           QString::number(kErrorReglaCambiadaOracle) + ", " + Literal(mensaje) + "); END IF;";
    } else {
      s += "\r\n IF ISNULL((SELECT TOP 1 LTRIM(RTRIM(VALOR)) FROM " + h_.tablaConfiguracion + " WITH (HOLDLOCK) WHERE UPPER(LTRIM(RTRIM(CLAVE))) IN (" +
           en.join(',') + ") AND LTRIM(RTRIM(VALOR)) <> '' ORDER BY CASE UPPER(LTRIM(RTRIM(CLAVE))) " + orden.join(' ') + " END),'') <> " +
           Literal(regla.second) + " THROW " + QString::number(kErrorReglaCambiada) + ", " + Literal(mensaje) + ", 1;";
    }
  }
  return s;
}

QString ArmadoLote::CabeceraNueva() const {
  const int fin = h_.finalizar ? 1 : 0;
  if (Oracle())
    return guardaReglas() + plsql::CabeceraNueva(h_.numero, h_.fecha, h_.usuario, h_.objetivo, fin) + registroReglas() +
           registroFinalizacion();
  // Lines left under this number without a header (by an older version) are no part of it.
  return guardaReglas() + compulsa::CabeceraNueva(h_.numero, h_.fecha, h_.usuario, h_.objetivo, fin) +
         "\r\n DELETE FROM V_MV_Compulsa_Detalle WHERE IDCOMPULSA=" + QString::number(h_.numero) + registroReglas() +
         registroFinalizacion();
}

QString ArmadoLote::CabeceraExistente(const Huella* h, bool borrarLineas) const {
  const int fin = h_.finalizar ? 1 : 0;
  const QString cabecera = Oracle() ? plsql::CabeceraExistente(h_.numero, h_.fecha, h_.objetivo, fin)
                                    : compulsa::CabeceraExistente(h_.numero, h_.fecha, h_.objetivo, fin, borrarLineas);
  return (Oracle() ? plsql::Guardas(h_.numero, h) : Guardas(h_.numero, h)) + guardaReglas() + cabecera + registroReglas() +
         registroFinalizacion();
}

QString ArmadoLote::Borrado(const Huella* h) const {
  return Oracle() ? plsql::Guardas(h_.numero, h) + plsql::CabeceraBorrado(h_.numero) : Guardas(h_.numero, h) + CabeceraBorrado(h_.numero);
}

QStringList ArmadoLote::borradores(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte) const {
  const Objetivo& o = h_.objetivo;
  auto borrador = [&](const QString& idLista, const QString& nombre, const QString* grupo, double precio) {
    // What the draft held goes on record first, in the same transaction.
    QString regla;
    for (const auto& [lista, r] : h_.reglas)
      if (lista == idLista) regla = r.second;
    if (Oracle()) return plsql::RegistroBorrador(l, idLista, nombre, grupo, precio, regla);
    return RegistroBorrador(h_.numero, idLista, ArticuloLiteral(l.codigo), h_.clase, Importe(basic::NumberText(precio)), regla,
                            h_.usuario) +
           Borrador(l, h_.clase, idLista, nombre, grupo, precio);
  };
  QStringList borradores;
  // A list whose rule gives 0 or less for the line keeps its draft.
  if (!h_.finalizar) return borradores;
  if (o.tipo == Entrada::Lista) {
    if (const Calculo c = h_.precio(l, o.codigoLista); !c.sinBorrador) borradores << borrador(o.codigoLista, o.nombreLista, nullptr, c.resultado);
  } else if (o.tipo == Entrada::Grupo) {
    for (const auto& [idLista, nombre] : listas().value(l.codigo.trimmed().toUpper())) {
      const Calculo c = h_.precio(l, idLista);
      if (c.sinBorrador) continue;
      QString b = borrador(idLista, nombre, &o.grupo, c.resultado);
      if (aparte) aparte->append({idLista, std::move(b)});
      else borradores << std::move(b);
    }
  }
  return borradores;
}

QString ArmadoLote::Linea(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte) const {
  if (!EsLinea(l)) return {};
  const QStringList b = borradores(l, listas, aparte);
  if (Oracle()) return plsql::Registros(QStringList{plsql::RegistroLinea(l)} + b);
  return GuardaArticulo(h_.numero, l.codigo) + TextoLinea(h_.numero, l, b.isEmpty() ? QString() : b.join("\r\n"));
}

QString ArmadoLote::BorradoresLinea(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte) const {
  return EsLinea(l) ? borradores(l, listas, aparte).join("\r\n") : QString();
}

QStringList ArmadoLote::Envio(const QString& cabecera, const QStringList& lineas, const std::function<void(QString&)>& resto) const {
  return Oracle() ? plsql::Bloques(h_.numero, h_.clase, cabecera, lineas, RegistroBorradoresOracle(h_.numero, h_.clase, h_.usuario))
                  : QStringList{Lote(cabecera, lineas, resto)};
}

}  // namespace compulsa
