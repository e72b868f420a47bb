#pragma once
#include <QList>
#include <QObject>
#include <functional>

class QLineEdit;

// The header's and the filters' text fields as the operator meets them: the field with the focus
// is coloured and its text selected (also on the first click when it was entered without the
// mouse), keys go to the sheet's handlers by the field's index, and the right button opens the
// field's lookup.
class CamposCabecera : public QObject {
public:
  struct Ganchos {
    std::function<void(int indice, int& keyCode, int shift)> keyDown;
    std::function<void(int indice, int& keyAscii)> keyPress;
    std::function<bool(int keyCode)> teclaDeSalida;  // keys that end an entry never reach the field
    std::function<void(QLineEdit*)> activo;
    std::function<void()> consultar;                 // the right button
  };
  CamposCabecera(const QList<QLineEdit*>& campos, Ganchos g, QObject* parent);

protected:
  bool eventFilter(QObject* o, QEvent* e) override;

private:
  QList<QLineEdit*> campos_;
  Ganchos g_;
  QLineEdit* seleccionAlClic_ = nullptr;  // a field whose first click selects its text
};
