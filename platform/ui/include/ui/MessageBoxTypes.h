#pragma once

#include <vector>

// Message-box type flags and answers, with the values callers across the
// system already pass and compare: a type is one button set, optionally or-ed
// with one icon and one default-button choice.

// Button sets.
inline constexpr unsigned MB_OK = 0x0;
inline constexpr unsigned MB_OKCANCEL = 0x1;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
inline constexpr unsigned MB_YESNOCANCEL = 0x3;
inline constexpr unsigned MB_YESNO = 0x4;
inline constexpr unsigned MB_RETRYCANCEL = 0x5;
inline constexpr unsigned MB_TYPEMASK = 0xF;

// Icons.
inline constexpr unsigned MB_ICONHAND = 0x10;
inline constexpr unsigned MB_ICONERROR = MB_ICONHAND;
inline constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr unsigned MB_ICONASTERISK = 0x40;
inline constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr unsigned MB_ICONMASK = 0xF0;

// Default button: the first unless one of these picks the second or third.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200;
inline constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

namespace ui {

// The answers of the type's buttons, left to right; an unknown button set is
// taken as MB_OK.
std::vector<int> buttonsOf(unsigned type);

// The answer of the type's default button (a default beyond the last button
// falls back to the first).
int defaultButtonOf(unsigned type);

// The answer that dismissing the box (Escape, closing it) gives: IDCANCEL when
// the box has a Cancel button, IDOK for a lone OK button, else 0 (the box
// cannot be dismissed without choosing).
int escapeButtonOf(unsigned type);

// The answer of a box nobody answers: the escape button's, else the default
// button's.
int dismissedAnswerOf(unsigned type);

}  // namespace ui
