#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// Undoing a finish. Each finish records, in its own transaction, the draft each of its lines
// replaced (V_MV_COMPULSA_BORRADOR, one row a list and article) under a numbered finish of the
// sheet (V_MV_COMPULSA_FINALIZACION: who, when, and who undid it). The undo restores only the
// drafts that still hold what that finish wrote, reopens the sheet and records itself, in one
// transaction. Here: who may undo, which drafts are restored, the texts, and the statements in
// each dialect. No widget, no database.
namespace compulsa {

inline constexpr const char* kClaveDeshacer = "COMPULSA_DESHACER_USUARIOS";
inline constexpr const char* kTablaFinalizaciones = "V_MV_COMPULSA_FINALIZACION";
inline constexpr const char* kTablaEscritos = "V_MV_COMPULSA_BORRADOR";

// The undo's batch stops itself: the sheet is not finished any more (reopened elsewhere), or a
// draft or the finish is not as read when the operator was asked (the operator is asked again).
inline constexpr long kErrorNoFinalizada = 50006, kErrorDeshacerCambio = 50007;
inline constexpr long kErrorNoFinalizadaOracle = 20006, kErrorDeshacerCambioOracle = 20007;

// Whether `usuario` is one of the configuration's users (names separated by commas or
// semicolons; trimmed, any letter case). Empty: nobody.
bool PuedeDeshacer(const QString& valor, const QString& usuario);

// ---- What the finish's batch adds.
// Numbers the finish of sheet n (1 + the last) with who ran it and the server's clock.
QString RegistroFinalizacion(bool oracle, qint64 n, const QString& usuario);
// Before a draft is written (SQL Server): the value it holds now (or that there is none) under the
// sheet's newest finish. `articulo` is the stored code's literal (ArticuloLiteral).
QString RegistroBorrador(qint64 n, const QString& idLista, const QString& articulo, int clase, const QString& precio,
                         const QString& regla, const QString& usuario);

// The same record on Oracle for a block's drafts at once, read from its arrays ba (code), bl
// (list), bp (price) and br (the list's rule): each draft row locked, then one FORALL insert.
QString RegistroBorradoresOracle(qint64 n, int clase, const QString& usuario);

// One draft the finish wrote, as the undo finds it.
struct BorradorEscrito {
  QString lista, articulo;  // articulo trimmed
  int clase = 1;
  bool habia = false;              // a draft row existed before the finish
  std::optional<double> anterior;  // the value it replaced; none: there was none
  double precio = 0;               // what the finish wrote
  bool vigente = false;            // the draft still holds it
  std::optional<double> hoy;       // today's value (none: empty, or no draft row)
};

// A sheet's finish as recorded.
struct RegistroFinalizacionHoja {
  int vez = 0;
  QString usuario, deshechaPor;
  QDateTime fecha, deshecha;  // deshecha invalid: in force
};

struct PlanDeshacer {
  qint64 hoja = 0;
  RegistroFinalizacionHoja finalizacion;
  std::vector<BorradorEscrito> restaurar;  // still the finish's value: back to what it replaced
  std::vector<BorradorEscrito> conservar;  // changed since: not touched
};
// Splits the finish's drafts, each list's in article order.
PlanDeshacer Planear(qint64 hoja, const RegistroFinalizacionHoja& f, std::vector<BorradorEscrito> escritos);

// The texts the operator reads.
QString PreguntaDeshacer(const PlanDeshacer& p);
QString ConfirmacionDeshacer(const PlanDeshacer& p);
// The drafts changed since the finish, a line each (at most `maximo`, then how many more).
QString TextoConservados(const PlanDeshacer& p, int maximo = 15);
QString EstadoDeshecha(const PlanDeshacer& p);
QString MensajeNoFinalizada(qint64 n);
QString MensajeDeshacerCambio(qint64 n);
QString MensajeSinRegistro(qint64 n);

// The undo's statements: one batch (SQL Server) or blocks of one transaction (Oracle), the
// sheet's header locked first, the drafts in (list, article) order.
QStringList LoteDeshacer(bool oracle, const PlanDeshacer& p, const QString& usuario);

// ---- The history: what each finish wrote in an article's drafts and what each undo did.
struct EscrituraBorrador {
  qint64 hoja = 0;
  int vez = 0;
  QString lista, usuario, regla;
  QDateTime fecha;
  bool habia = false;
  std::optional<double> anterior;
  double precio = 0;
  int restaurado = -1;           // -1 in force; 1 the undo restored it; 0 the undo kept it (changed since)
  std::optional<double> actual;  // the kept draft's value at the undo
  QString deshechaPor;
  QDateTime deshecha;
};
// Rows for a table, newest first: date, sheet, list, what happened, user, rule.
std::vector<QStringList> FilasEscrituras(const std::vector<EscrituraBorrador>& e);
inline const QStringList kColumnasEscrituras{"Fecha", "Compulsa", "Lista", "Borrador", "Usuario", "Regla"};
// "Compulsa 00000012: finalizada por ANA el 13/12/2026 10:52; deshecha por JUAN el …"; empty when
// the sheet has no finish recorded.
QString TextoRegistroHoja(qint64 n, const std::vector<RegistroFinalizacionHoja>& r);

}  // namespace compulsa
