/*
 * Builds each message box from the Basic style bits: the low three bits choose the buttons, bits
 * 0x70 choose the icon, and 256 or 512 choose the default button. It returns the Basic code of the
 * button clicked. InputBox wraps QInputDialog. Espera keeps one frameless label alive across calls
 * until empty text or the destructor deletes it.
 */
#include "QtMessageService.h"
#include <QApplication>
#include <QInputDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

namespace ui {

int QtMessageService::MsgBox(const QString& prompt, int style, const QString& title) {
  // The box is parented to the active window, which may be null when no window of the application
  // is active.
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(title.isEmpty() ? AppTitle() : title);
  // A long answer (an import's lists) keeps its buttons on screen: its first lines as the text,
  // the whole of it in a box that scrolls. No line is wider than the screen.
  QStringList lineas = QString(prompt).replace("\r\n", "\n").split('\n');
  // Lines are cut to 300 characters before the size test below, so the 20-line limit counts lines
  // after splitting on line breaks.
  for (QString& l : lineas)
    if (l.size() > 300) l = l.left(300) + "…";
  // The read-only box goes into a new row spanning all columns of the message box's grid layout;
  // if the layout is not a grid, only the first four lines are shown.
  if (lineas.size() > 20 || prompt.size() > 4000) {
    box.setText(QStringList(lineas.mid(0, 4)).join('\n'));
    auto* todo = new QPlainTextEdit(lineas.join('\n'), &box);
    todo->setObjectName("txtDetalle");
    todo->setReadOnly(true);
    todo->setMinimumSize(520, 260);
    todo->setMaximumHeight(360);
    if (auto* g = qobject_cast<QGridLayout*>(box.layout())) g->addWidget(todo, g->rowCount(), 0, 1, g->columnCount());
  } else {
    box.setText(lineas.join('\n'));
  }
  // The masked value must match one icon code exactly; a style with 0x50 in these bits, for
  // example, gets no icon.
  switch (style & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon);
  }
  // The window manager cuts a title wider than the box: the box is made at least as wide.
  if (auto* g = qobject_cast<QGridLayout*>(box.layout())) {
    // The title's width in the title-bar font plus a 140-pixel margin becomes a spacer row, which
    // sets the box's minimum width.
    const int ancho = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box.windowTitle()) + 140;
    g->addItem(new QSpacerItem(ancho, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), g->rowCount(), 0, 1, g->columnCount());
  }
  struct B { QString text; int code; QMessageBox::ButtonRole role; };
  std::vector<B> buttons;
  switch (style & 7) {
    case vbOKCancel: buttons = {{"Aceptar", vbOK, QMessageBox::AcceptRole}, {"Cancelar", vbCancel, QMessageBox::RejectRole}}; break;
    case vbAbortRetryIgnore: buttons = {{"&Anular", vbAbort, QMessageBox::RejectRole}, {"&Reintentar", vbRetry, QMessageBox::AcceptRole}, {"&Omitir", vbIgnore, QMessageBox::AcceptRole}}; break;
    case vbYesNoCancel: buttons = {{"&Sí", vbYes, QMessageBox::YesRole}, {"&No", vbNo, QMessageBox::NoRole}, {"Cancelar", vbCancel, QMessageBox::RejectRole}}; break;
    case vbYesNo: buttons = {{"&Sí", vbYes, QMessageBox::YesRole}, {"&No", vbNo, QMessageBox::NoRole}}; break;
    case vbRetryCancel: buttons = {{"&Reintentar", vbRetry, QMessageBox::AcceptRole}, {"Cancelar", vbCancel, QMessageBox::RejectRole}}; break;
    default: buttons = {{"Aceptar", vbOK, QMessageBox::AcceptRole}};
  }
  std::vector<QPushButton*> made;
  for (const auto& b : buttons) made.push_back(box.addButton(b.text, b.role));
  // DefaultButton3 is tested first, so it wins when both bits are set; an index past the buttons
  // made, such as DefaultButton3 with OK only, leaves Qt's own default.
  size_t def = (style & vbDefaultButton3) ? 2 : (style & vbDefaultButton2) ? 1 : 0;
  if (def < made.size()) box.setDefaultButton(made[def]);
  // Esc answers Cancel where there is one, else No, else the only button.
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].code == vbCancel || (buttons[i].code == vbNo && !box.escapeButton())) box.setEscapeButton(made[i]);
  if (made.size() == 1) box.setEscapeButton(made[0]);
  box.exec();
  for (size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return buttons[i].code;
  // Reached when no made button was clicked, for example when the box is closed some other way.
  return (style & 7) == vbOKOnly ? vbOK : vbCancel;
}

QString QtMessageService::InputBox(const QString& prompt, const QString& title, const QString& def) {
  bool ok = false;
  QString s = QInputDialog::getText(QApplication::activeWindow(), title.isEmpty() ? AppTitle() : title, prompt,
                                    QLineEdit::Normal, def, &ok);
  // Cancelling gives an empty string, which the caller cannot tell apart from an empty answer that
  // was typed.
  return ok ? s : QString();
}

// A frameless note over the active window; it is repainted while the caller waits.
void QtMessageService::Espera(const QString& texto) {
  // Empty text deletes the label, and the next non-empty call creates a new one.
  if (texto.isEmpty()) {
    delete espera_;
    espera_ = nullptr;
    return;
  }
  if (!espera_) {
    auto* l = new QLabel;
    l->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    l->setFrameShape(QFrame::Box);
    l->setMargin(16);
    l->setWindowTitle(AppTitle());
    espera_ = l;
  }
  espera_->setText(texto);
  espera_->adjustSize();
  // The note is centred on the active window unless the note itself is that window.
  if (QWidget* w = QApplication::activeWindow(); w && w != espera_)
    espera_->move(w->geometry().center() - espera_->rect().center());
  espera_->show();
  espera_->raise();
  // Pending events are run without user input, so the note paints while the caller keeps working
  // and the operator cannot act on the forms meanwhile.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QtMessageService::~QtMessageService() { delete espera_; }

}  // namespace ui
