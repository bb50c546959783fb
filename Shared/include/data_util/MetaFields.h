#pragma once

#include <map>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"
#include "shared/stdstring.h"

// Bookkeeping fields of a record: its title ("~title"), and numbered problem
// and command texts ("~problem1", ...) with their counts ("problems",
// "commands", VT_I2).

// Stores the title, with the decimal index appended when it is 0 or more.
void SetTitle(IBrevic* record, std::string_view title, int index = -1);
// The title; empty when the record has none.
CStdString GetTitle(IBrevic* record);

int ProblemCount(IBrevic* record);
int CommandCount(IBrevic* record);
// "~problem" or "~command" with the decimal index appended when it is 0 or more.
CStdString ProblemKey(int index);
CStdString CommandKey(int index);
// Appends a text: the count grows by one and the text is stored under the key
// of the new count.
void AddProblem(IBrevic* record, std::string_view text);
void AddCommand(IBrevic* record, std::string_view text);
// Shows the record's problem texts, separated by two tabs, in a message box
// with the caption and MB_* type; returns the button pressed.
int ShowProblems(IBrevic* record, std::string_view caption, unsigned type);

// Numbers the texts of the fields whose key holds `prefix` from its second
// character on (as "~problem3" holds "problem") and not `prefix` + "s": each
// such value, as text, is mapped to the next number after `counter`. A
// collection's elements are visited in order; records inside records are not.
// Returns the last number given.
int CollectNumberedTexts(std::string_view prefix, IUnknown* object,
                         std::map<std::string, int>& numbers, int counter);
