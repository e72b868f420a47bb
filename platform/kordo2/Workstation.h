#pragma once
#include <QString>
class QWidget;

namespace kordo2 {

class Workstation {
public:
  QString ComputerName() const;
  QString UserName() const;
  // Common form set-up: the suite's font and the window centred on its screen.
  void PrepareForm(QWidget* form) const;
};

}  // namespace kordo2
