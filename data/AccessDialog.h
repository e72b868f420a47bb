#pragma once
#include <QString>
#include <functional>
#include <memory>

// The connection dialog as the data layer sees it. The dialog itself lives higher up and is
// provided at start-up, so that the data layer needs no widgets.
struct AccessValues {
  QString DbName, Servidor, UserId, UserPassword;
  int Plataforma = 0;  // 0 "SQL Server", 1 "ORACLE"
};

class AccessDialog {
public:
  virtual ~AccessDialog() = default;
  // Shows the dialog modally with the values; true when the operator accepted (Aceptar),
  // in which case the values hold what the dialog shows.
  virtual bool Show(AccessValues& values) = 0;
};

using AccessDialogFactory = std::function<std::unique_ptr<AccessDialog>()>;
void SetAccessDialogFactory(AccessDialogFactory factory);
std::unique_ptr<AccessDialog> CreateAccessDialog();  // null when none was provided
