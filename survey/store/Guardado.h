#pragma once
#include "Concurrencia.h"
#include "Grabacion.h"
#include "Hoja.h"
#include <QSet>
#include <functional>

// A save or a delete as the operator lives it: the batch is sent and, when it fails, the
// operator is asked through the message service what a failed save needs (send it again, take
// the next number, replace what another workstation wrote, open the sheet as stored). No widget.
namespace compulsa {

class Guardado {
public:
  struct Entrada {
    QString usuario;
    int clase = 1;
    QStringList titulosPrecio;                         // the price columns' names, for the differences shown
    std::function<std::vector<QStringList>()> filas;  // the grid's rows, asked at each send
    Avance avance;
    const Finalizacion* vista = nullptr;  // what the finish preview computed with
    // The rows typed on and appended since the sheet was opened, when the grid shows the sheet as
    // opened (empty otherwise): a plain save of a stored sheet then sends only what they change.
    std::function<std::vector<QStringList>()> editadas;
  };
  enum class Final {
    Grabada,               // the batch wrote
    NoGrabada,             // nothing was written; the sheet stays on screen
    Reabrir,               // nothing was written: the sheet is shown again as stored
    EliminadaEnOtroPuesto, // the delete found the sheet gone: a new sheet follows
    NuevaVistaPrevia       // nothing was written: a price rule changed since the preview, which is shown again
  };
  struct Salida {
    Final final = Final::NoGrabada;
    bool imprimir = false;        // the operator asked for the witness report
    bool errorValidacion = false;
    QString estado;               // what the status line says of it ("" leaves it)
  };

  Guardado(Hoja& hoja, ControlConcurrencia& concurrencia, Entrada e) : hoja_(hoja), concurrencia_(concurrencia), e_(std::move(e)) {}
  // The sheet's number may change (the next free one, accepted by the operator).
  Salida Ejecutar();

private:
  Salida enviar();
  Salida resolver(Cambio c);
  Salida sinLosDeOtras();
  // The grid's rows without the articles the operator agreed to leave out.
  std::vector<QStringList> filas() const;
  Salida fallida(const QString& estado) const;
  Hoja& hoja_;
  ControlConcurrencia& concurrencia_;
  Entrada e_;
  bool reintentoNumero_ = false;  // a new sheet's number taken and freed again: saved once more
  QSet<QString> sinArticulos_;    // codes (trimmed, upper case) left out: they are in another open sheet
  int reintentosArticulos_ = 0;
};

}  // namespace compulsa
