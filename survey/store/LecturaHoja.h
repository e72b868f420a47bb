#pragma once
#include <QSet>
#include "Reglas.h"
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include "VistaPrevia.h"
#include <QStringList>
#include "Lector.h"
#include <functional>
#include <memory>
#include <optional>

// What the sheet reads, through DB_Dll: its number, the lists it may target, a stored sheet's
// header and state, today's prices for the finish preview.
namespace compulsa {

bool EsOracle();

// The highest stored number plus one (1 when none, or when the read fails).
qint64 ProximoNumeroLibre();
// The selector's entries: sale lists by code, then the separator and the groups by name.
QStringList LeerEntradasSelector();

// A stored sheet's header, with the summary of its lines read in the same statement (before the
// lines): `leida` false when there is no such sheet.
struct CabeceraGuardada {
  bool leida = false;
  QString fecha, idlista, grupo;
  bool finalizada = false;
  Huella huella;
};
CabeceraGuardada LeerCabecera(qint64 n);

// Whether sheet n is stored; a read that fails asks the operator to try again (nullopt: given up).
// `hoja`: the number as the message shows it.
std::optional<bool> ExisteHoja(qint64 n, const QString& hoja);

// Who created stored sheet n (`siNo` when the read fails or names nobody).
QString UsuarioDeHoja(qint64 n, const QString& siNo);

// The summary of the lines shown: when another workstation wrote between the header's read (its
// summary `leida`) and the lines' read, `releer` reads the lines again (at most three times). The
// stored lines come read with the summary they make (none when the read failed).
struct LineasVistas {
  Huella huella;
  std::optional<std::vector<LineaGuardada>> lineas;
};
LineasVistas HuellaDeLineasVistas(qint64 n, Huella leida, const std::function<void()>& releer);

// The session connection's string, for the grid, which opens its pages with it.
QString CadenaConexion();
// Where the grid reads its pages: the session connection.
std::shared_ptr<ado::Lector> LectorDeLaSesion();
// From the configuration: the price class the drafts are written to (CLASEPRECIOCOMPULSA; a
// value that is no number throws), and the company's name as the files and the report show it.
int ClasePrecioConfigurada();
QString NombreEmpresa();

// The stored sheet as it is now, in one statement (its lines too when asked). A failed read
// throws: the caller's action stops.
EstadoGuardado LeerEstado(qint64 n, bool conLineas = false);

// The articles of the other sheets not finished (code trimmed, sheet), by code: what stops a save
// whose lines take one of them. A failed read throws.
std::vector<std::pair<QString, qint64>> ArticulosEnOtrasAbiertas(qint64 n);

// Today's sale and draft prices of the class in the target's lists, in one statement. A failed
// read throws.
// `articulos` (trimmed, upper case), when given: only theirs are kept (the list's other articles are
// read and left; a sheet holds a part of its list).
PreciosVigentes LeerPreciosVigentes(const Objetivo& o, int clase, const QSet<QString>* articulos = nullptr);

// What finishing will write, with today's prices of the target read in one statement.
// `usada`, when given, gets the rules and sale prices the preview computed with, for the finish.
VistaPrevia CalcularVistaPrevia(const std::vector<Linea>& lineas, const Objetivo& o, int clase, double desvioMaximo,
                                Finalizacion* usada = nullptr);

}  // namespace compulsa
