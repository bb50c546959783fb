#pragma once

#include <string>
#include <string_view>

namespace vesk {

// Numbers of the engine's input files as this application reads and writes
// them, in the C locale. Coordinates and rotations may carry a state letter:
// "f" fixed, "w" weighted, none unknown (Location's states).

// The state of the word's last letter, which is taken off: fixed for "f",
// weighted for "w"; unknown, the word unchanged, for any other (and for a
// word of the letter alone).
int TakeStateLetter(std::string_view& word);
// The number's state letter appended ("" for the unknown state).
std::string StatedText(std::string_view number, int state);

// The shortest text that reads back to exactly the value.
std::string NumberText(double value);

// A rotation in radians read from a word as gon. The word is converted in
// extended precision, so that RadiansText's texts come back exactly; false
// when the word is no number of a field.
bool ReadGonOfRadians(std::string_view word, double& gon);
// A rotation in gon as radians: the shortest text that ReadGonOfRadians reads
// back to exactly the gon value, where the platform's precision allows.
std::string RadiansText(double gon);

}  // namespace vesk
