/*
 * Reports the host name and the effective user's account name, falling back to the USER variable
 * when no account entry is found.
 */
#include "Workstation.h"
#include <QSysInfo>
#include <pwd.h>
#include <unistd.h>

namespace kordo2 {

QString Workstation::ComputerName() const { return QSysInfo::machineHostName(); }

QString Workstation::UserName() const {
  if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name) return QString::fromLocal8Bit(pw->pw_name);
  return qEnvironmentVariable("USER");
}

}  // namespace kordo2
