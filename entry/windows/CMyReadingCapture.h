// The reading capture: while a name is typed through the input method into a source edit, the
// reading of every converted clause is appended, as half-width katakana, to a target edit (the
// entry form's name and kana fields).
//
// Qt hands the input method's work to the focused edit as QInputMethodEvents: preedit texts
// while the user composes, then a commit text. The reading of a committed clause is the last
// preedit of that composition that held kana and digits only (what the user typed before
// converting); a romaji tail the input method has not turned into kana yet (the n of けｎ) is
// taken as the kana it becomes at the conversion (ん), so a final ん is never lost. A
// commit without a composition (the input method closed) and keys typed directly append their
// characters of code 32 and above; a cancelled composition adds nothing. The target never grows
// beyond maxLen bytes (0 or less: no limit), and a double-byte character that would pass the
// limit is left out whole.
//
// What a caller may rely on:
// - The capture is an event filter owned by the source: it never consumes an event, so the
//   source behaves exactly as without it, and it goes away with the source.
// - Installing twice leaves one capture; RemoveReadingCapture restores the source as it was.
// - A combo box stands for its edit. A target destroyed first simply ends the appending.
#pragma once

class QWidget;

// True when the capture is installed (false without a source edit or a target edit).
bool InstallReadingCapture(QWidget* source, QWidget* target, int maxLen);
// True when a capture was removed.
bool RemoveReadingCapture(QWidget* source);
bool HasReadingCapture(QWidget* source);
