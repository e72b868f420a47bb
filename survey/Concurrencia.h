#pragma once
#include <QByteArray>
#include <QString>

// Several workstations may hold one sheet. What its stored lines were when this one opened it
// is kept as a digest; before a save or a delete the stored sheet is read again (one statement)
// and compared, so that no save silently undoes another's and no finished sheet is reopened.
namespace compulsa {

struct EstadoGuardado {
  bool existe = false;
  bool finalizada = false;
  QByteArray huella;  // digest of the stored lines: codes and prices, in code order
};

// The stored sheet as it is now. A failed read throws (the caller's save stops).
EstadoGuardado LeerEstado(qint64 n);

// What happened to the sheet since it was opened here.
enum class Cambio { Ninguno, Modificada, Finalizada, Eliminada };

class ControlConcurrencia {
public:
  // The stored sheet as opened here (nothing kept when the read fails: no question later).
  void Tomar(qint64 n);
  void Olvidar() { tomada_ = false; }
  Cambio Comparar(qint64 n) const;
  bool Tomada() const { return tomada_; }

private:
  bool tomada_ = false;
  qint64 numero_ = 0;
  QByteArray huella_;
};

// Statements that open a save's or a delete's batch of a stored sheet: the header row is locked
// first, so that no other save slips between the check and the write, then a sheet finished
// meanwhile stops the batch with this error.
QString GuardaNoFinalizada(qint64 n);
QString MensajeFinalizadaEnOtroPuesto(qint64 n);
inline constexpr long kErrorUsuario = 50000;  // the server's number for an error the batch raises

}  // namespace compulsa
