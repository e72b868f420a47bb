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
QString CabeceraNueva(qint64 n, const QString& fecha, const QString& usuario, const Objetivo& o, int finalizado);
QString CabeceraExistente(qint64 n, const QString& fecha, const Objetivo& o, int finalizado);
QString CabeceraBorrado(qint64 n);
// A line and a draft are not statements of their own but rows of the blocks' arrays: each block
// fills its arrays and writes them with one INSERT and one MERGE (FORALL), whose texts are the same
// in every block and every finish, so the server parses them once (a statement per line would be
// parsed 20,000 times in a 20,000-line finish). These give a row's values as SQL literals.
QString RegistroLinea(const Linea& l);
QString RegistroBorrador(const Linea& l, const QString& idLista, const QString& nombreLista, const QString* grupo, double precio,
                         const QString& regla);
// Several rows as one text (a line with its drafts).
QString Registros(const QStringList& filas);
// The anonymous blocks to run in order in one transaction: the header's with the guards first,
// then the rows `porBloque` at a time, in the order given (lines in the key's order, a group's
// drafts after them list by list). Before writing its lines a block stops every block (-20004)
// when one of their articles is in another open sheet; before writing its drafts it runs
// `antesDeBorradores` (the record of what they held), which reads the drafts' arrays: ba (code),
// bl (list), bp (price), br (the list's rule). No block commits: a failure in any of them rolls
// every one back.
// Statements of their own (an undo's) in blocks: the header's first, then `porBloque` at a time.
QStringList BloquesSentencias(const QString& cabecera, const QStringList& sentencias, int porBloque = 250);
QStringList Bloques(qint64 n, int clase, const QString& cabecera, const QStringList& registros, const QString& antesDeBorradores = {},
                    int porBloque = 1000);

}  // namespace compulsa::plsql
