#pragma once
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include <QStringList>

// The save's, finish's and delete's statements as Oracle runs them. The T-SQL batch (XACT_ABORT,
// THROW, IF EXISTS … ELSE INSERT) has no Oracle reading, and the statement translation would
// turn it wrong; these say the same in PL/SQL. The header's row is locked with SELECT … FOR
// UPDATE, the guards raise -20001..-20003 (the batch's own errors, as on SQL Server), drafts are
// written with MERGE, and every block runs in one transaction the caller commits.
namespace compulsa::plsql {

// Oracle's application error numbers for the guards (ORA-20001 …), as the driver reports them.
inline constexpr long kErrorEliminada = 20001;
inline constexpr long kErrorFinalizada = 20002;
inline constexpr long kErrorModificada = 20003;
inline constexpr long kErrorEnOtraAbierta = 20004;
inline constexpr long kClaveDuplicada = 1;  // ORA-00001

// The load date (dd/mm/yyyy) as a date whatever the session's NLS settings.
QString Fecha(const QString& fecha);
// LINEAS and SUMA (count and sum of row hashes) of sheet n: the summary the guards compare.
QString ColumnasHuella(qint64 n);
QString Guardas(qint64 n, const Huella* huella);
// Before a line is written: its article in another open sheet stops the blocks (-20004).
QString GuardaArticulo(qint64 n, const QString& codigo);
QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int finalizado);
QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int finalizado);
QString CabeceraBorrado(qint64 n);
QString Borrador(const Linea& l, int clase, const QString& idLista, const QString& nombreLista, const QString* grupo,
                 double precio);
QString TextoLinea(qint64 n, const Linea& l, const QString& borradores);
// The anonymous blocks to run in order in one transaction: the header's with the guards first,
// then the lines `porBloque` at a time (a block of 20,000 lines is more than PL/SQL compiles).
// No block commits: a failure in any of them rolls every one back.
QStringList Bloques(const QString& cabecera, const QStringList& lineas, int porBloque = 250);

}  // namespace compulsa::plsql
