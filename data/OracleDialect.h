#pragma once
#include <QString>
#include <QStringList>

// Text rewriting between the SQL Server dialect and Oracle's, and the synonym substitution.
namespace oracle {

// The date columns compared as dates on Oracle (two of them with their double quotes).
const QStringList& DateColumns();

// ORACLE_Dicc: the T-SQL statement as Oracle (12c or later) reads it with the same meaning when
// `toOracle`, unchanged otherwise. Token by token: literals, quoted names and comments are never
// touched but where a literal is a date compared with a date column or a LIKE pattern with escapes.
QString Translate(const QString& valor, bool toOracle);

// SS_TSinonimos: the ten shared names renamed to their SS_ synonyms.
QString Synonyms(const QString& valor);

// Splits a script the way the Oracle runner does: the normalised script's statements, each from
// a keyword up to the next keyword, found as whole words outside quoted texts.
QStringList ScriptStatements(const QString& script);
// The normalisation applied before splitting (GO separators, line breaks, transaction words).
QString NormaliseScript(const QString& script);

}  // namespace oracle
