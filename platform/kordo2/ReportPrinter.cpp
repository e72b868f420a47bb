/*
 * Builds a ReportRequest from the printer's folder and the call's arguments and hands it to a
 * single engine that is shared by every ReportPrinter and kept in a static.
 */
#include "ReportPrinter.h"
#include "MessageService.h"

namespace kordo2 {

namespace {
ReportPrinter::Engine& engine() {
  static ReportPrinter::Engine e;
  return e;
}
}  // namespace

void ReportPrinter::SetEngine(Engine e) { engine() = std::move(e); }

void ReportPrinter::PrepareFormulas(const QStringList& formulas, int count) {
  // Keeps the first count formulas and pads with empty ones: {"a","b"} with count 3 gives
  // {"a","b",""}.
  prepared_ = formulas.mid(0, count);
  while (prepared_.size() < count) prepared_ << QString();
}

bool ReportPrinter::PrintReport(const QString& name, const QStringList& parameters, const QString& selection,
                                const QString& connection, const QString& f1, const QString& f2, const QString& f3) {
  ReportRequest r{folder_, name, parameters, selection, connection, {f1, f2, f3}};
  QString error;
  if (!engine()) error = "No hay un motor de informes disponible para " + name + ".";
  else if (engine()(r, &error)) return true;
  // An engine that fails without an error text fails silently.
  if (!error.isEmpty()) ui::MsgBox(error, ui::vbCritical, "Impresión");
  return false;
}

}  // namespace kordo2
