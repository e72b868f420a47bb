/*
 * Assembles the witness report for sheet n: the company's name and address from the configuration,
 * then the header joined to its list's name, then the detail lines with their prices. Both
 * statements open directly on the session connection. An exception on either read, or a missing
 * header row, returns nullopt.
 */
#include "Testigo.h"
#include "DB_Dll.h"
#include "LecturaHoja.h"
#include "Sesion.h"

namespace compulsa {

std::optional<Testigo> LeerTestigo(qint64 n) {
  Testigo t;
  t.numero = n;
  // A missing key reads as a blank.
  t.empresa = NombreEmpresa();
  // Only the ends are trimmed: with CALLE "X" and the others blank the result is "X", but a blank
  // NUMERO between two values leaves two spaces.
  t.direccion = (LeerConfiguracion("CALLE") + " " + LeerConfiguracion("NUMERO") + " " + LeerConfiguracion("PISO")).trimmed();
  t.localidad = LeerConfiguracion("LOCALIDAD").trimmed();

  ado::Recordset cab;
  QString s = "SELECT c.IDCOMPULSA, c.FECHACARGA, c.USUARIO, c.IDLISTA, c.GRUPO, c.FINALIZADO, l.nombre AS NOMBRELISTA "
              "FROM V_MV_COMPULSA c LEFT JOIN V_MA_PRECIOSCAB l ON l.IdLista = c.IDLISTA WHERE c.IDCOMPULSA = " + QString::number(n);
  try {
    cab.Open(s, db().gCnn());
  } catch (const basic::BasicError&) {
    return std::nullopt;
  }
  // An unopened or empty header is treated as no such sheet.
  if (cab.State() != ado::adStateOpen || cab.EOF_()) return std::nullopt;
  auto texto = [&](const char* f) {
    const basic::Variant v = cab.Fields(f).Value();
    return v.isNull() ? QString() : v.toString();
  };
  // A null FINALIZADO counts as not finished.
  t.finalizada = !cab.Fields("FINALIZADO").Value().isNull() && cab.Fields("FINALIZADO").Value().toDouble() != 0;
  t.idLista = texto("IDLISTA");
  t.nombreLista = texto("NOMBRELISTA");
  t.grupo = texto("GRUPO");
  t.usuario = texto("USUARIO");
  // fecha stays invalid when the load date is null.
  if (const basic::Variant fv = cab.Fields("FECHACARGA").Value(); !fv.isNull()) t.fecha = fv.toDate();

  ado::Recordset det;
  // Columns 0 to 3 are code, description, presentation and brand; the prices start at column 4.
  QString d = "SELECT v.IdArticulo, v.DESCRIPCION, v.PRESENTACION, v.MARCA, " + ListaPrecios("v.", ", ") +
              " FROM vt_mv_compulsa v WHERE v.IDcompulsa = " + QString::number(n) + " ORDER BY v.IdArticulo";
  try {
    det.Open(d, db().gCnn());
    for (; det.State() == ado::adStateOpen && !det.EOF_(); det.MoveNext()) {
      auto x = [&](int i) {
        const basic::Variant v = det.Fields(i).Value();
        return v.isNull() ? QString() : v.toString();
      };
      LineaTestigo l{x(0), x(1), x(2), x(3), {}};
      for (int k = 0; k < kNumPrecios; ++k) {
        const basic::Variant v = det.Fields(4 + k).Value();
        // A null or empty price leaves the zero-initialised Currency in place.
        if (!v.isNull() && !v.isEmpty()) l.precios[size_t(k)] = v.toCurrency();
      }
      t.lineas.push_back(std::move(l));
    }
  } catch (const basic::BasicError&) {
    return std::nullopt;
  }
  return t;
}

}  // namespace compulsa
