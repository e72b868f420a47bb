#pragma once
#include "CompulsaLogic.h"
#include "Currency.h"
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

// The witness report's data: the company from the configuration, a stored sheet's header and its
// lines, read for the report, which only lays them out.
namespace compulsa {

struct LineaTestigo {
  QString codigo, descripcion, presentacion, marca;
  std::array<basic::Currency, kNumPrecios> precios{};  // a save stores an empty price as 0
};

struct Testigo {
  qint64 numero = 0;
  QString empresa, direccion, localidad;
  QDateTime fecha;  // the load date; invalid when the sheet has none
  QString usuario, idLista, nombreLista, grupo;
  bool finalizada = false;
  std::vector<LineaTestigo> lineas;  // by code
};

// Sheet n as the report shows it; nullopt when it is not stored or a read fails.
std::optional<Testigo> LeerTestigo(qint64 n);

}  // namespace compulsa
