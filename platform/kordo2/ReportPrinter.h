#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace kordo2 {

// What a print asks of the report engine.
struct ReportRequest {
  QString folder;      // where report definitions are
  QString name;        // report name, e.g. "RP_COMPULSA"
  QStringList parameters;
  QString selection;   // selection formula
  QString connection;  // DSN text; carries a password, so it is never logged or written
  QStringList formulas;  // formula assignments F1..F3
};

// The suite's report component. The engine that renders a report is plugged in by the tool.
class ReportPrinter {
public:
  using Engine = std::function<bool(const ReportRequest&, QString* error)>;
  void SetReportFolder(const QString& folder) { folder_ = folder; }
  QString ReportFolder() const { return folder_; }
  void PrepareFormulas(const QStringList& formulas, int count);
  // Prints report Name for the rows of Selection; shows a message when it cannot.
  bool PrintReport(const QString& name, const QStringList& parameters, const QString& selection,
                   const QString& connection, const QString& f1, const QString& f2, const QString& f3);
  static void SetEngine(Engine engine);

private:
  QString folder_;
  QStringList prepared_;
};

}  // namespace kordo2
