#pragma once

#include <QString>

class QKeyEvent;

// The key text handlers receive: the character typed, or a one-character control code for the
// editing and navigation keys (8 Backspace, 127 Delete, 1 Home, 4 End, 28-31 Left/Right/Up/Down,
// 9 Tab, 13 Return, 3 keypad Enter, 11/12 Page Up/Down, 27 Escape). Decided from the key, not the
// text Qt reports, because Ctrl+C also arrives with the text "\x03".
QString platformKeyText(const QKeyEvent& event);

// Keys that never reach a KeyDown handler and keep the control's own meaning, as in any program:
// chords with Ctrl (select all, copy, cut, paste, undo, ...) and the modifier keys pressed alone.
bool bypassesKeyDown(const QKeyEvent& event);
