#pragma once
#include "Deshacer.h"
#include "Historial.h"
#include <QString>
#include <vector>

// "Deshacer finalización" as the operator lives it: who may, what the finish wrote and what
// changed since (read, then asked twice through the message service), the undo's batch and what
// came of it. And the history's reads of what finishes wrote and undos did. No widget.
namespace compulsa {

// Whether the logged user may undo finishes, as the configuration says now.
bool UsuarioPuedeDeshacer(const QString& usuario);
// The same from the configuration the session read at start-up (no round trip): what the bar shows.
bool UsuarioPuedeDeshacerSegunSesion(const QString& usuario);

class DeshacerFinalizacion {
public:
  enum class Final {
    Deshecha,    // the batch wrote: the sheet is open again
    NoDeshecha,  // nothing was written; the sheet stays as shown
    Reabrir      // nothing was written: the sheet is not as shown (reopened or deleted elsewhere)
  };
  struct Salida {
    Final final = Final::NoDeshecha;
    QString estado;  // what the status line says ("" leaves it)
  };
  DeshacerFinalizacion(qint64 n, QString usuario) : n_(n), usuario_(std::move(usuario)) {}
  Salida Ejecutar();

private:
  qint64 n_;
  QString usuario_;
};

// An article's drafts written by finishes and what undos did with them, in the target's lists
// (`condicion` on V_MA_PRECIOSCAB; empty: all); and the record of sheet `hoja` (0: none).
void LeerEscrituras(const QString& codigo, const QString& condicion, qint64 hoja, std::vector<EscrituraBorrador>* escrituras,
                    std::vector<RegistroFinalizacionHoja>* registroHoja);

// The article's price history (LeerHistorial) with the drafts finishes wrote and the record of
// sheet `hoja`: one statement more.
Historial LeerHistorialConEscrituras(const QString& codigo, const QString& condicion, int clase, qint64 hoja);

}  // namespace compulsa
