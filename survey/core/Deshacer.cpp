/*
 * Records a sheet's finish and each draft price it wrote, and builds the batch that undoes that
 * finish. RegistroFinalizacion and RegistroBorrador (or RegistroBorradoresOracle) extend a
 * finish's batch: first a numbered finish row, then one record per draft with the draft's value
 * before the write. Planear later sorts those records into a plan of drafts to restore (still
 * holding the finish's value) and drafts to keep. The question, confirmation and status texts are
 * all built from that plan. LoteDeshacer turns the plan into SQL Server or Oracle statements.
 * FilasEscrituras and TextoRegistroHoja format the stored records for display.
 */
#include "Deshacer.h"
#include "CompulsaLogic.h"
#include "Concurrencia.h"
#include "Format.h"
#include "LoteOracle.h"
#include "Regla.h"
#include "Text.h"
#include <QRegularExpression>
#include <QStringBuilder>
#include <algorithm>

namespace compulsa {

namespace {
const QString CRLF = "\r\n";
QString hoja(qint64 n) { return basic::Format(double(n), "00000000"); }
QString precio(double v) { return basic::Format(v, "########0.00"); }
QString opcional(const std::optional<double>& v) { return v ? precio(*v) : QString("sin borrador"); }
QString cuando(const QDateTime& t) { return t.isValid() ? t.toString("dd/MM/yyyy HH:mm") : QString("(sin fecha)"); }
// Classes map to columns by number: class 3 gives "Precio3". The row delete in LoteDeshacer
// assumes classes 1 to 8.
QString columna(int clase) { return "Precio" + QString::number(clase); }
// The drafts' key and the record's key of one draft of the finish.
QString borrador(const BorradorEscrito& b) {
  return " WHERE IDLISTA=" + Literal(b.lista) + " AND IDARTICULO=" + ArticuloLiteral(b.articulo);
}
// VEZ is part of the key, so a draft recorded by an earlier finish of the same sheet is never
// matched here.
QString claveRegistro(const PlanDeshacer& p, const BorradorEscrito& b) {
  return " WHERE IDCOMPULSA=" + QString::number(p.hoja) + " AND VEZ=" + QString::number(p.finalizacion.vez) +
         " AND IDLISTA=" + Literal(b.lista) + " AND IDARTICULO=" + ArticuloLiteral(b.articulo);
}
QString registro(const PlanDeshacer& p, const BorradorEscrito& b) { return " FROM " + QString(kTablaEscritos) + claveRegistro(p, b); }
// Orders by list, then by the upper-cased article literal. Planear and LoteDeshacer both sort with
// it, so every undo batch locks shared drafts in one order.
bool antes(const BorradorEscrito& a, const BorradorEscrito& b) {
  return a.lista != b.lista ? a.lista < b.lista : ArticuloLiteral(a.articulo).toUpper() < ArticuloLiteral(b.articulo).toUpper();
}
}  // namespace

// `valor` is a list of users separated by commas or semicolons, compared trimmed and without case.
// For example, "x1; X2,," with usuario " x2 " gives true. An empty or blank usuario never matches,
// even when `valor` has blank entries.
bool PuedeDeshacer(const QString& valor, const QString& usuario) {
  const QString u = usuario.trimmed();
  if (u.isEmpty()) return false;
  static const QRegularExpression separador("[,;]");
  for (const QString& x : valor.split(separador, Qt::SkipEmptyParts))
    if (x.trimmed().compare(u, Qt::CaseInsensitive) == 0) return true;
  return false;
}

// VEZ is the sheet's highest VEZ plus one, so the first finish gets 1. On SQL Server the range
// lock holds to the commit. The Oracle text ends in ";" so it can stand as a statement in a PL/SQL
// block.
QString RegistroFinalizacion(bool oracle, qint64 n, const QString& usuario) {
  const QString id = QString::number(n);
  // The sheet's header is locked by then: finishes of one sheet are numbered in turn.
  return CRLF + " INSERT INTO " + kTablaFinalizaciones + " (IDCOMPULSA,VEZ,USUARIO,FECHA) SELECT " + id + "," +
         (oracle ? "NVL" : "ISNULL") + "(MAX(VEZ),0)+1," + Literal(usuario) + "," + (oracle ? "SYSDATE" : "GETDATE()") + " FROM " +
         kTablaFinalizaciones + (oracle ? "" : " WITH (UPDLOCK, HOLDLOCK)") + " WHERE IDCOMPULSA=" + id + (oracle ? ";" : "");
}

QString RegistroBorrador(qint64 n, const QString& idLista, const QString& articulo, int clase, const QString& precio,
                         const QString& regla, const QString& usuario) {
  // `articulo` and `precio` go into the SQL as given, so they must already be SQL text. An
  // aggregate with no GROUP BY always returns one row, so a record is written even with no draft
  // row: FILA 0 and ANTERIOR NULL. VEZ reads the finish row, so RegistroFinalizacion must come
  // earlier in the same batch.
  const QString id = QString::number(n), L = Literal(idLista);
  const QString donde = " WHERE IDARTICULO=" + articulo + " AND IDLISTA=" + L;
  // The draft's row as it is before the write that follows: whether there is one and its value
  // in the class (NULL: none). The lock taken here is the one the write takes next. Written in
  // one piece: a finish writes one a draft.
  return QStringLiteral(" INSERT INTO ") % QLatin1StringView(kTablaEscritos) %
         " (IDCOMPULSA,VEZ,IDLISTA,IDARTICULO,CLASE,FILA,ANTERIOR,PRECIO,REGLA,USUARIO,FECHA) SELECT " % id % ",(SELECT MAX(VEZ) FROM " %
         kTablaFinalizaciones % " WHERE IDCOMPULSA=" % id % ")," % L % "," % articulo % "," % QString::number(clase) %
         ",b.FILA,b.ANTERIOR," % precio % "," % Literal(regla) % "," % Literal(usuario) % ",GETDATE() FROM (SELECT COUNT(*) AS FILA, MAX(" %
         columna(clase) % ") AS ANTERIOR FROM " % kBorradores % " WITH (UPDLOCK, HOLDLOCK)" % donde % ") b" % CRLF;
}

// Reads the collections ba, bl, bp and br with one index per draft: article, list, price and rule.
// The block around it must fill all four to the same COUNT.
QString RegistroBorradoresOracle(qint64 n, int clase, const QString& usuario) {
  const QString id = QString::number(n);
  const QString donde = " WHERE IDARTICULO=ba(i) AND IDLISTA=bl(i)";
  // The rows locked first: the value recorded is the one the MERGE that follows replaces.
  return " FOR i IN 1..ba.COUNT LOOP FOR r IN (SELECT 1 AS X FROM " + QString(kBorradores) + donde +
         " FOR UPDATE) LOOP NULL; END LOOP; END LOOP;" + CRLF + " FORALL i IN 1..ba.COUNT INSERT INTO " + kTablaEscritos +
         " (IDCOMPULSA,VEZ,IDLISTA,IDARTICULO,CLASE,FILA,ANTERIOR,PRECIO,REGLA,USUARIO,FECHA) SELECT " + id + ",(SELECT MAX(VEZ) FROM " +
         kTablaFinalizaciones + " WHERE IDCOMPULSA=" + id + "),bl(i),ba(i)," + QString::number(clase) + ",b.FILA,b.ANTERIOR,bp(i),br(i)," +
         Literal(usuario) + ",SYSDATE FROM (SELECT COUNT(*) AS FILA, MAX(" + columna(clase) + ") AS ANTERIOR FROM " + kBorradores + donde +
         ") b;" + CRLF;
}

// `escritos` is taken by value and its entries are moved out. The stable sort keeps the input
// order among equal keys. A draft still holding the finish's value (`vigente`) goes to
// `restaurar`, any other to `conservar`.
PlanDeshacer Planear(qint64 n, const RegistroFinalizacionHoja& f, std::vector<BorradorEscrito> escritos) {
  PlanDeshacer p;
  p.hoja = n;
  p.finalizacion = f;
  std::stable_sort(escritos.begin(), escritos.end(), antes);
  for (BorradorEscrito& b : escritos) (b.vigente ? p.restaurar : p.conservar).push_back(std::move(b));
  return p;
}

QString PreguntaDeshacer(const PlanDeshacer& p) {
  // Counts restored drafts that had no value before the finish. For example, 3 to restore with 1
  // lacking `anterior` reads "3 precios … (1 no tenía borrador y queda sin él)".
  const qsizetype vacios = std::count_if(p.restaurar.begin(), p.restaurar.end(), [](const BorradorEscrito& b) { return !b.anterior; });
  QString s =
      "¿Desea deshacer la finalización de la Compulsa " + hoja(p.hoja) + "?" + CRLF + "La finalizó " + p.finalizacion.usuario.trimmed() +
      " el " + cuando(p.finalizacion.fecha) + "." + CRLF + CRLF + QString::number(p.restaurar.size()) +
      (p.restaurar.size() == 1 ? " precio de borrador vuelve al valor que tenía" : " precios de borrador vuelven al valor que tenían");
  if (vacios > 0)
    s += " (" + QString::number(vacios) + (vacios == 1 ? " no tenía borrador y queda sin él)" : " no tenían borrador y quedan sin él)");
  s += " y la compulsa queda abierta.";
  if (!p.conservar.empty())
    s += CRLF + CRLF + QString::number(p.conservar.size()) +
         (p.conservar.size() == 1 ? " precio de borrador cambió desde la finalización y no se toca:"
                                  : " precios de borrador cambiaron desde la finalización y no se tocan:") +
         CRLF + TextoConservados(p);
  return s;
}

QString ConfirmacionDeshacer(const PlanDeshacer& p) {
  return "Se restaurarán los precios de borrador y la Compulsa " + hoja(p.hoja) +
         " dejará de estar finalizada.\r\n¿Confirma que desea deshacer la finalización?";
}

// Lists at most `maximo` kept drafts, then a count of the rest. For example, 15 kept with maximo
// 12 gives 12 lines plus "y 3 más.". With maximo 0 it gives only "y 15 más.".
QString TextoConservados(const PlanDeshacer& p, int maximo) {
  QStringList l;
  for (const BorradorEscrito& b : p.conservar) {
    if (l.size() == maximo) {
      l << "y " + QString::number(p.conservar.size() - size_t(maximo)) + " más.";
      break;
    }
    l << "Artículo " + b.articulo + ", lista " + b.lista + ": la finalización escribió " + precio(b.precio) + ", hoy " + opcional(b.hoy);
  }
  return l.join(CRLF);
}

QString EstadoDeshecha(const PlanDeshacer& p) {
  QString s = "Finalización de la Compulsa " + hoja(p.hoja) + " deshecha: " + QString::number(p.restaurar.size()) +
              (p.restaurar.size() == 1 ? " borrador restaurado" : " borradores restaurados");
  if (!p.conservar.empty())
    s += ", " + QString::number(p.conservar.size()) + (p.conservar.size() == 1 ? " conservado (cambió" : " conservados (cambiaron") +
         " desde la finalización)";
  return s + ".";
}

QString MensajeNoFinalizada(qint64 n) { return "La Compulsa " + hoja(n) + " ya no está finalizada: se reabrió en otro puesto."; }
QString MensajeDeshacerCambio(qint64 n) { return "Los precios de borrador de la Compulsa " + hoja(n) + " cambiaron desde que se leyeron."; }
QString MensajeSinRegistro(qint64 n) {
  return "La Compulsa " + hoja(n) +
         " se finalizó sin registrar los precios de borrador que reemplazó: su finalización no puede deshacerse.";
}

QStringList LoteDeshacer(bool oracle, const PlanDeshacer& p, const QString& usuario) {
  const QString id = QString::number(p.hoja), vez = QString::number(p.finalizacion.vez);
  // Chooses SQL Server's THROW with `sql` or Oracle's RAISE_APPLICATION_ERROR with `-ora`. Callers
  // pass 0 for the number the other server does not use.
  auto falla = [&](long sql, long ora, const QString& texto) {
    return oracle ? " RAISE_APPLICATION_ERROR(-" + QString::number(ora) + ", " + Literal(texto) + ");"
                  : " THROW " + QString::number(sql) + ", " + Literal(texto) + ", 1;";
  };
  const QString cambio = falla(kErrorDeshacerCambio, kErrorDeshacerCambioOracle, MensajeDeshacerCambio(p.hoja));
  // The header first: its row lock keeps every save, finish and other undo of the sheet out.
  QString cabecera;
  // Scores the finish records to prove this finish is the last one and not undone. With vez 3, an
  // open VEZ 3 scores 1, an undone VEZ 3 scores 0, each later VEZ scores 2, and earlier ones score
  // 0. The check accepts only a sum of exactly 1.
  const QString recuento = "SUM(CASE WHEN VEZ=" + vez + " AND DESHECHA IS NULL THEN 1 WHEN VEZ>" + vez + " THEN 2 ELSE 0 END)";
  if (oracle) {
    // v_fin stays NULL when the header row is missing. A NULL FINALIZADO reads as '0', so only '1'
    // counts as finished.
    cabecera = " v_fin := NULL;" + CRLF + " FOR r IN (SELECT FINALIZADO FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id +
               " FOR UPDATE) LOOP v_fin := NVL(TO_CHAR(r.FINALIZADO),'0'); END LOOP;" + CRLF + " IF v_fin IS NULL THEN" +
               falla(0, plsql::kErrorEliminada, MensajeEliminadaEnOtroPuesto(p.hoja)) + " END IF;" + CRLF + " IF v_fin <> '1' THEN" +
               falla(0, kErrorNoFinalizadaOracle, MensajeNoFinalizada(p.hoja)) + " END IF;" + CRLF + " SELECT NVL(" + recuento +
               ",0) INTO v_lineas FROM " + kTablaFinalizaciones + " WHERE IDCOMPULSA=" + id + ";" + CRLF + " IF v_lineas <> 1 THEN" +
               cambio + " END IF;" + CRLF;
  } else {
    cabecera = " UPDATE V_MV_COMPULSA SET FINALIZADO=FINALIZADO WHERE IDCOMPULSA=" + id + ";" + CRLF +
               " IF NOT EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id + ")" +
               falla(kErrorEliminada, 0, MensajeEliminadaEnOtroPuesto(p.hoja)) + CRLF +
               " IF NOT EXISTS(SELECT * FROM V_MV_COMPULSA WHERE IDCOMPULSA=" + id + " AND FINALIZADO=1)" +
               falla(kErrorNoFinalizada, 0, MensajeNoFinalizada(p.hoja)) + CRLF +
               // The finish read is still the sheet's last, and not undone.
               " IF (SELECT ISNULL(" + recuento + ",0) FROM " + kTablaFinalizaciones + " WITH (UPDLOCK, HOLDLOCK) WHERE IDCOMPULSA=" + id +
               ") <> 1" + cambio + CRLF;
  }
  const QString ahora = oracle ? "SYSDATE" : "GETDATE()";
  // Every record of this finish is marked restored first. Drafts that are kept overwrite this with
  // RESTAURADO=0 further down the same batch.
  cabecera += " UPDATE " + QString(kTablaEscritos) + " SET RESTAURADO=1 WHERE IDCOMPULSA=" + id + " AND VEZ=" + vez + ";" + CRLF +
              " UPDATE " + kTablaFinalizaciones + " SET DESHECHA_POR=" + Literal(usuario) + ", DESHECHA=" + ahora +
              " WHERE IDCOMPULSA=" + id + " AND VEZ=" + vez + ";" + CRLF + " UPDATE V_MV_COMPULSA SET FINALIZADO=0 WHERE IDCOMPULSA=" + id +
              ";" + CRLF;

  // Each draft in the key's order: two batches that share drafts lock them in one order.
  std::vector<std::pair<const BorradorEscrito*, bool>> todos;
  for (const BorradorEscrito& b : p.restaurar) todos.push_back({&b, true});
  for (const BorradorEscrito& b : p.conservar) todos.push_back({&b, false});
  std::stable_sort(todos.begin(), todos.end(), [](const auto& a, const auto& b) { return antes(*a.first, *b.first); });
  QStringList lineas{QString()};
  for (const auto& [b, restaurar] : todos) {
    // `propio` holds only while the draft column still equals the price this finish recorded for
    // it.
    const QString C = columna(b->clase), clave = borrador(*b), propio = C + "=(SELECT PRECIO" + registro(p, *b) + ")";
    QString s;
    // SQL Server checks under a range lock and then updates. Oracle updates with the check in its
    // WHERE and treats zero rows changed as a change.
    if (restaurar) {
      // Still the finish's value, or the operator is asked again: nothing of this undo is written.
      if (oracle)
        s = " UPDATE " + QString(kBorradores) + " SET " + C + "=(SELECT ANTERIOR" + registro(p, *b) + ")" + clave + " AND " + propio + ";" +
            CRLF + " IF SQL%ROWCOUNT = 0 THEN" + cambio + " END IF;" + CRLF;
      else
        s = " IF NOT EXISTS(SELECT * FROM " + QString(kBorradores) + " WITH (UPDLOCK, HOLDLOCK)" + clave + " AND " + propio + ")" + cambio +
            CRLF + " UPDATE " + kBorradores + " SET " + C + "=(SELECT ANTERIOR" + registro(p, *b) + ")" + clave + ";" + CRLF;
      // A draft row the finish made goes again once no class holds a price in it.
      if (!b->habia) {
        // The row goes only if the finish created it (`habia` false) and all eight class columns
        // are NULL. Another class's price keeps the row.
        QStringList vacio;
        for (int k = 1; k <= 8; ++k) vacio << columna(k) + " IS NULL";
        s += " DELETE FROM " + QString(kBorradores) + clave + " AND " + vacio.join(" AND ") + ";" + CRLF;
      }
    } else {
      // Changed since the finish: left alone, its value now kept in the record.
      if (oracle)
        s = " FOR r IN (SELECT 1 AS X FROM " + QString(kBorradores) + clave + " AND " + propio + " FOR UPDATE) LOOP" + cambio +
            " END LOOP;" + CRLF;
      else
        s = " IF EXISTS(SELECT * FROM " + QString(kBorradores) + " WITH (UPDLOCK, HOLDLOCK)" + clave + " AND " + propio + ")" + cambio +
            CRLF;
      // A kept draft that again equals the finish's price means the plan is out of date, so the
      // batch stops. Otherwise the record keeps the draft's current value in ACTUAL.
      s += " UPDATE " + QString(kTablaEscritos) + " SET RESTAURADO=0, ACTUAL=(SELECT " + C + " FROM " + kBorradores + clave + ")" +
           claveRegistro(p, *b) + ";" + CRLF;
    }
    lineas << s;
  }
  lineas << QString();
  // Oracle gets the statements split by plsql::BloquesSentencias. SQL Server gets one Lote batch.
  return oracle ? plsql::BloquesSentencias(cabecera, lineas) : QStringList{Lote(cabecera, lineas)};
}

// Each write gives a "Finalizó" row. A `restaurado` of 1 adds a "Deshizo: volvió" row and 0 adds
// "Deshizo: conservó"; any other value adds nothing.
std::vector<QStringList> FilasEscrituras(const std::vector<EscrituraBorrador>& e) {
  struct Fila {
    QDateTime t;
    qint64 hoja;
    int orden;
    QStringList celdas;
  };
  std::vector<Fila> f;
  for (const EscrituraBorrador& x : e) {
    const QString regla = LeerRegla(x.regla).regla.Describir();
    f.push_back({x.fecha,
                 x.hoja,
                 0,
                 {cuando(x.fecha), hoja(x.hoja), x.lista,
                  "Finalizó: " + precio(x.precio) + " (antes " + (x.anterior ? precio(*x.anterior) : QString("sin borrador")) + ")",
                  x.usuario.trimmed(), regla}});
    if (x.restaurado == 1)
      f.push_back({x.deshecha,
                   x.hoja,
                   1,
                   {cuando(x.deshecha), hoja(x.hoja), x.lista,
                    "Deshizo: volvió a " + (x.anterior ? precio(*x.anterior) : QString("sin borrador")), x.deshechaPor.trimmed(), regla}});
    else if (x.restaurado == 0)
      f.push_back({x.deshecha,
                   x.hoja,
                   1,
                   {cuando(x.deshecha), hoja(x.hoja), x.lista,
                    "Deshizo: conservó " + opcional(x.actual) + " (cambió desde la finalización)", x.deshechaPor.trimmed(), regla}});
  }
  // Newest first, then higher sheet number. At equal time and sheet, the undo row (orden 1) comes
  // before its finish row (orden 0).
  std::stable_sort(f.begin(), f.end(), [](const Fila& a, const Fila& b) {
    if (a.t != b.t) return a.t > b.t;
    if (a.hoja != b.hoja) return a.hoja > b.hoja;
    return a.orden > b.orden;
  });
  std::vector<QStringList> out;
  for (Fila& x : f) out.push_back(std::move(x.celdas));
  return out;
}

QString TextoRegistroHoja(qint64 n, const std::vector<RegistroFinalizacionHoja>& r) {
  QStringList partes;
  for (const RegistroFinalizacionHoja& f : r) {
    QString s = "finalizada por " + f.usuario.trimmed() + " el " + cuando(f.fecha);
    if (f.deshecha.isValid()) s += ", deshecha por " + f.deshechaPor.trimmed() + " el " + cuando(f.deshecha);
    partes << s;
  }
  // An empty list gives an empty string, not a bare "Compulsa" heading.
  return partes.isEmpty() ? QString() : "Compulsa " + hoja(n) + ": " + partes.join("; ") + ".";
}

}  // namespace compulsa
