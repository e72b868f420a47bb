/*
 * Translates Qt key codes and modifier flags into the Basic key codes and shift bits that key
 * handlers compare against.
 */
#include "Keys.h"
#include <Qt>
#include <utility>

namespace basic {

int KeyCodeFromQt(int qtKey) {
  // Return and keypad Enter both give 13, and Tab and Backtab both give 9, so only the shift state
  // tells Tab from Shift+Tab.
  static constexpr std::pair<int, int> table[] = {
      {Qt::Key_Backspace, vbKeyBack}, {Qt::Key_Tab, vbKeyTab}, {Qt::Key_Backtab, vbKeyTab},
      {Qt::Key_Return, vbKeyReturn}, {Qt::Key_Enter, vbKeyReturn}, {Qt::Key_Escape, vbKeyEscape},
      {Qt::Key_Space, vbKeySpace}, {Qt::Key_PageUp, vbKeyPageUp}, {Qt::Key_PageDown, vbKeyPageDown},
      {Qt::Key_End, vbKeyEnd}, {Qt::Key_Home, vbKeyHome}, {Qt::Key_Left, vbKeyLeft},
      {Qt::Key_Up, vbKeyUp}, {Qt::Key_Right, vbKeyRight}, {Qt::Key_Down, vbKeyDown},
      {Qt::Key_Insert, vbKeyInsert}, {Qt::Key_Delete, vbKeyDelete},
      {Qt::Key_Shift, 16}, {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
  };
  for (auto [q, b] : table)
    if (q == qtKey) return b;
  // Function keys run in order in both numberings: Qt::Key_F3 gives 112 + 2 = 114.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vbKeyF1 + (qtKey - Qt::Key_F1);
  // Letters give their capital ASCII code whatever the case typed, so Key_C gives 67.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
  // Keys outside the table and the ranges, such as punctuation, give 0.
  return 0;
}

int ShiftFromQt(int m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= vbShiftMask;
  if (m & Qt::ControlModifier) s |= vbCtrlMask;
  if (m & Qt::AltModifier) s |= vbAltMask;
  return s;
}

}  // namespace basic
