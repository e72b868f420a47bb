#pragma once
#include "Ado.h"
#include "ArmadoLote.h"
#include <QStringList>
#include <optional>

// The sheet's store side of a save: what it reads for the batch and how the batch goes to the
// server, through DB_Dll's connection. The window builds nothing here and sends nothing itself.
namespace compulsa {

// The lists of a group that price each article, in one statement.
ArmadoLote::ListasGrupo LeerListasGrupo(const QString& grupo);

// Sends what ArmadoLote built: one batch, or blocks in one transaction (Oracle). Empty when it
// committed; else the server's first error, with the transaction rolled back and the connection's
// error list cleared.
std::optional<ado::Error> EnviarLote(const QStringList& envio, bool oracle);

}  // namespace compulsa
