#pragma once

namespace basic {

// Basic key codes the tool reacts to.
enum KeyCode : int {
  vbKeyBack = 8, vbKeyTab = 9, vbKeyReturn = 13, vbKeyEscape = 27, vbKeySpace = 32,
  vbKeyPageUp = 33, vbKeyPageDown = 34, vbKeyEnd = 35, vbKeyHome = 36,
  vbKeyLeft = 37, vbKeyUp = 38, vbKeyRight = 39, vbKeyDown = 40,
  vbKeyInsert = 45, vbKeyDelete = 46, vbKeyF1 = 112, vbKeyF2 = 113, vbKeyF3 = 114, vbKeyF4 = 115, vbKeyF5 = 116,
  vbKeyF6 = 117, vbKeyF7 = 118, vbKeyF8 = 119, vbKeyF9 = 120, vbKeyF11 = 122, vbKeyF12 = 123,
};
// Shift state bits.
enum ShiftMask : int { vbShiftMask = 1, vbCtrlMask = 2, vbAltMask = 4 };

// Maps a Qt key (Qt::Key) to the Basic key code; 0 when the key has none.
int KeyCodeFromQt(int qtKey);
// Maps Qt keyboard modifiers to the Basic shift state.
int ShiftFromQt(int qtModifiers);

}  // namespace basic
