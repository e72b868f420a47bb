#pragma once
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include "Regla.h"
#include <QHash>
#include <QStringList>
#include <functional>
#include <utility>

// What a save, finish or delete sends, in the server's dialect: the window gives the sheet and
// its lines; the builder decides which statements they become (the lines that are kept, the
// draft each finished line writes in each list, the guards of a stored sheet).
namespace compulsa {

// The batch stops itself when a list's price rule is no longer the one its drafts were computed
// with (SQL Server's user error; Oracle's ORA-20005).
inline constexpr long kErrorReglaCambiada = 50005;
inline constexpr long kErrorReglaCambiadaOracle = 20005;

class ArmadoLote {
public:
  enum class Dialecto { SqlServer, Oracle };
  struct Hoja {
    qint64 numero = 0;
    QString fecha, usuario;  // the load date as typed (dd/mm/yyyy); who creates it
    Objetivo objetivo;
    bool finalizar = false;
    int clase = 1;  // the price class the drafts are written to
    PrecioLinea precio;  // what a finished line writes into each list's drafts
    // The rule that wrote each list's drafts (list -> the rule's key and text), recorded with the finish.
    QList<std::pair<QString, std::pair<QString, QString>>> reglas;
    // The keys that may hold each list's rule, the list's first: the batch stops (kErrorReglaCambiada)
    // when the configuration no longer gives the list the rule it computed with.
    QHash<QString, QStringList> clavesRegla{};
    QString tablaConfiguracion = "TA_CONFIGURACION";
  };
  // The lists of a group that price each article (code, upper case -> list code and name).
  using ListasGrupo = QHash<QString, QList<std::pair<QString, QString>>>;

  ArmadoLote(Dialecto d, Hoja h) : d_(d), h_(std::move(h)) {}

  QString CabeceraNueva() const;                   // with the drop of stray lines under its number
  // The guards, then the update; `borrarLineas` false (SQL Server): the stored lines stay, the
  // save writes only what changed in them.
  QString CabeceraExistente(const Huella* h, bool borrarLineas = true) const;
  QString Borrado(const Huella* h) const;           // the guards, then the delete
  // A line's statements (its drafts too when the sheet is finished); empty when the line holds no
  // price. `listas` is asked only for a finished group sheet, whose drafts go to `aparte` (list,
  // statement) when given: the caller writes them list by list, in the drafts' key order.
  using Borradores = QList<std::pair<QString, QString>>;
  QString Linea(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte = nullptr) const;
  // A line's drafts alone (SQL Server, whose lines are written apart, several a statement).
  QString BorradoresLinea(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte = nullptr) const;
  // What goes to the server: one batch (SQL Server), or blocks for one transaction (Oracle).
  // `resto` (SQL Server): writes what follows the lines into the batch itself (see Lote).
  QStringList Envio(const QString& cabecera, const QStringList& lineas, const std::function<void(QString&)>& resto = {}) const;
  bool Oracle() const { return d_ == Dialecto::Oracle; }

private:
  QStringList borradores(const compulsa::Linea& l, const std::function<const ListasGrupo&()>& listas, Borradores* aparte) const;
  QString registroReglas() const;
  QString registroFinalizacion() const;
  QString guardaReglas() const;
  Dialecto d_;
  Hoja h_;
};

}  // namespace compulsa
