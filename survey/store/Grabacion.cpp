#include "Grabacion.h"
#include "DB_Dll.h"
#include "CambiosLineas.h"
#include "EnvioLote.h"
#include "LecturaHoja.h"
#include "LoteOracle.h"
#include "Reglas.h"
#include "Sesion.h"
#include "Steps.h"
#include <QElapsedTimer>
#include <algorithm>

namespace compulsa {

std::vector<Linea> LineasDeFilas(const std::vector<QStringList>& filas) {
  std::vector<Linea> lineas;
  if (filas.empty()) return lineas;
  const ColumnasHoja c(filas[0]);
  lineas.reserve(filas.size());
  for (size_t r = 1; r < filas.size(); ++r) lineas.push_back(c.linea(filas[r]));
  return lineas;
}

Resultado Grabar(Operacion op, const ArmadoLote::Hoja& hoja, const Huella* huella, const std::vector<LineaGuardada>* guardadas,
                 const std::vector<QStringList>& filas, const Avance& avance, const Finalizacion* vista, bool parcial) {
  Resultado r;
  const bool oracle = EsOracle();
  ArmadoLote::Hoja h = hoja;
  QString cabecera;
  QStringList lineas{QString()};
  qsizetype enviadas = -1;  // lines sent (SQL Server; Oracle: one element a line)
  bool todas = true;  // a stored sheet's lines deleted and written again
  const bool grande = filas.size() > 500;
  try {
    // The reads the batch needs (the rules, the sale prices they cap against, the group's lists)
    // stop the save when they fail.
    const DB_Dll::LecturaEstricta estricta(db());
    const bool finaliza = h.finalizar && h.objetivo.tipo != Entrada::Separador && (op == Operacion::Nueva || op == Operacion::Existente);
    if (finaliza) {
      // What was previewed is what is written: the preview's rules and sale prices, held by the
      // batch to the configuration inside its transaction. Without a preview, the rules as they
      // are now: a rule that cannot be read writes nothing, never a silent default.
      const ReglasObjetivo reglas = vista ? vista->reglas : LeerReglas(h.objetivo);
      if (!reglas.error.isEmpty()) {
        r.tipo = Resultado::Tipo::ReglaInvalida;
        r.mensaje = reglas.error;
        return r;
      }
      h.precio = PrecioDeReglas(reglas, vista ? vista->vigentes : reglas.conTope ? LeerPreciosVigentes(h.objetivo, h.clase) : PreciosVigentes{});
      const PrecioLinea precio = h.precio;
      h.precio = [precio, &r](const Linea& l, const QString& lista) {
        const Calculo c = precio(l, lista);
        r.sinBorrador += c.sinBorrador ? 1 : 0;
        return c;
      };
      for (auto it = reglas.porLista.begin(); it != reglas.porLista.end(); ++it) {
        h.reglas.append({it.key(), {it->clave, it->regla.texto}});
        h.clavesRegla.insert(it.key(), it->claves);
      }
      std::sort(h.reglas.begin(), h.reglas.end());
      h.tablaConfiguracion = TablaReglas();
    }
    const ArmadoLote armado(oracle ? ArmadoLote::Dialecto::Oracle : ArmadoLote::Dialecto::SqlServer, h);
    // SQL Server: the lines to store in key order, written after the loop several a statement (a
    // stored sheet's only where they changed), and each line's drafts.
    std::vector<Linea> aGuardar;
    QStringList borradores;
    if (op == Operacion::Nueva || op == Operacion::Existente) {
      // The lists of the group that price each article, read once for every line.
      std::optional<ArmadoLote::ListasGrupo> grupo;
      const std::function<const ArmadoLote::ListasGrupo&()> listasDelGrupo = [&]() -> const ArmadoLote::ListasGrupo& {
        if (!grupo) grupo = LeerListasGrupo(h.objetivo.grupo);
        return *grupo;
      };
      const ColumnasHoja c(filas.empty() ? QStringList() : filas[0]);
      // The lines in the key's order (the stored code), and a group's drafts after them list by
      // list: two batches that share articles lock them in one order and wait for each other
      // instead of deadlocking.
      std::vector<std::pair<QString, size_t>> orden;
      orden.reserve(filas.size());
      for (size_t i = 1; i < filas.size(); ++i) orden.emplace_back(ArticuloLiteral(filas[i].value(c.codigo)).toUpper(), i);
      std::stable_sort(orden.begin(), orden.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      ArmadoLote::Borradores aparte;
      QElapsedTimer reloj;
      reloj.start();
      for (size_t k = 0; k < orden.size(); ++k) {
        const size_t i = orden[k].second;
        if (grande && avance && reloj.elapsed() >= 50) {
          reloj.restart();
          avance("Preparando las líneas", QString::number(k + 1) + " de " + QString::number(filas.size() - 1));
        }
        const QStringList& f = filas[i];
        const Linea l = c.linea(f);
        // A price that reached its cell without the editor's check stops the whole save.
        for (int k = 0; k < kNumPrecios; ++k)
          if (const Precio& p = l.precios[size_t(k)]; !p.valido() && !l.codigo.trimmed().isEmpty()) {
            r.tipo = Resultado::Tipo::PrecioInvalido;
            r.mensaje = MensajePrecio(l.codigo.trimmed(), kColumnasPrecio[k], p.texto(), p.error());
            return r;
          }
        if (oracle) {
          if (QString x = armado.Linea(l, listasDelGrupo, &aparte); !x.isEmpty()) lineas << std::move(x);
        } else if (EsLinea(l)) {
          if (QString b = armado.BorradoresLinea(l, listasDelGrupo, &aparte); !b.isEmpty()) borradores << std::move(b);
          aGuardar.push_back(l);
        }
      }
      std::optional<CambiosLineas> cambios;
      if (!oracle) {
        QSet<QString> consideradas;
        if (parcial)
          for (const auto& o : orden) consideradas.insert(ClaveArticulo(filas[o.second].value(c.codigo)));
        if (op == Operacion::Existente && guardadas) cambios = Cambios(*guardadas, aGuardar, parcial ? &consideradas : nullptr);
        lineas << (cambios ? SentenciasCambios(h.numero, *cambios, aGuardar, guardadas->size() > cambios->borradas.size())
                           : SentenciasInsercion(h.numero, aGuardar));
        lineas << borradores;
        borradores.clear();
        enviadas = cambios ? qsizetype(cambios->borradas.size() + cambios->cambiadas.size() + cambios->nuevas.size())
                           : qsizetype(aGuardar.size());
        // No line left with a price: nothing is written (a partial save counts the stored lines it keeps).
        const size_t quedan = cambios && parcial ? guardadas->size() - cambios->borradas.size() + cambios->nuevas.size() : aGuardar.size();
        if (quedan == 0) lineas = QStringList{QString()};
      }
      std::stable_sort(aparte.begin(), aparte.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      for (auto& b : aparte) lineas << std::move(b.second);
      todas = !cambios;
    }
    switch (op) {
      // Lines left under this number without a header (by an older version) are no part of it.
      case Operacion::Nueva: cabecera = armado.CabeceraNueva(); break;
      case Operacion::Existente: cabecera = armado.CabeceraExistente(huella, todas); break;
      case Operacion::Borrado: cabecera = armado.Borrado(huella); break;
      case Operacion::Ninguna: break;
    }
  } catch (const basic::BasicError& e) {
    r.tipo = Resultado::Tipo::LecturaFallida;
    r.lectura = e;
    return r;
  }
  lineas << QString();
  if (op != Operacion::Borrado &&
      std::all_of(lineas.begin(), lineas.end(), [](const QString& x) { return QString(x).remove('\r').trimmed().isEmpty(); })) {
    r.tipo = Resultado::Tipo::SinLineas;
    return r;
  }
  const QStringList bloques = ArmadoLote(oracle ? ArmadoLote::Dialecto::Oracle : ArmadoLote::Dialecto::SqlServer, h).Envio(cabecera, lineas);
  if (enviadas < 0) enviadas = lineas.size() - 2;
  lineas.clear();  // the batch holds them now: a large sheet is not kept twice
  if (grande && avance) avance("Enviando " + QString::number(enviadas) + " líneas", "a la base de datos");
  const std::optional<ado::Error> fallo = EnviarLote(bloques, oracle);
  if (!fallo) return r;
  r.tipo = Resultado::Tipo::Rechazado;
  r.error = *fallo;
  r.cambio = CambioDeError(fallo->NativeError);
  r.numeroDuplicado = op == Operacion::Nueva && fallo->NativeError == (oracle ? plsql::kClaveDuplicada : 2627) &&
                      ClaveDeCabecera(fallo->Description, oracle);
  r.reglaCambiada = fallo->NativeError == (oracle ? kErrorReglaCambiadaOracle : kErrorReglaCambiada);
  // Rolled back before logging: a log record written inside the failed transaction would be undone
  // with it. A busy database would hold the log's write as long again: the operator waits once.
  if (fallo->Number != ado::kErrTimeout && r.cambio == Cambio::Ninguno && !r.reglaCambiada) {
    const QString lote = bloques.size() == 1 ? bloques.front() : bloques.join("\r\n/\r\n");
    basic::SkipErrors([&] { RegistrarError(lote, 0, "v_mv_compulsa - ACTUALIZARDATOS (ERROR:" + fallo->Description + ")"); });
  }
  return r;
}

}  // namespace compulsa
