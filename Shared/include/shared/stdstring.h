#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "shared/ResourceModule.h"

// The narrow text class of the shared utilities: UTF-8 text with the search,
// substring and trim operations whose edge rules callers rely on, loading from
// the string table of a ResourceModule, and printf-style formatting.
//
// Positions and counts are ints; "not found" is -1. Substring operations clamp
// out-of-range arguments and never fail.
class CStdString : public std::string {
public:
  CStdString() = default;
  CStdString(const std::string& text) : std::string(text) {}
  CStdString(std::string&& text) : std::string(std::move(text)) {}
  CStdString(std::string_view text) : std::string(text) {}
  CStdString(const char* text, size_type count) : std::string(text, count) {}
  // A null pointer gives an empty string. A pointer value of at most 0xFFFF is
  // a string-table id (no address that small is ever mapped): the string is
  // loaded from the default module, empty when that fails.
  CStdString(const char* text);
  // UTF-16 text converted to UTF-8 whole; the same id rule as above.
  CStdString(const char16_t* text);

  // Null empties the string; a pointer into the string's own text is safe.
  CStdString& operator=(const char* text);
  CStdString& operator=(const std::string& text);
  CStdString& operator=(std::string&& text);
  CStdString& operator=(std::string_view text);
  CStdString& operator=(char c);

  int GetLength() const { return static_cast<int>(size()); }
  bool IsEmpty() const { return empty(); }

  // A writable buffer of at least `minLength` characters; a shorter string is
  // first lengthened with NULs. ReleaseBuffer sets the length after direct
  // writing: a negative length takes the text up to its first NUL.
  char* GetBuffer(int minLength);
  void ReleaseBuffer(int length = -1);

  // Byte-wise and case-sensitive: negative, 0 or positive.
  int Compare(std::string_view text) const;
  int Find(std::string_view text) const;
  int Find(char c) const;
  int ReverseFind(char c) const;
  // First character that is one of the characters of `set`.
  int FindOneOf(std::string_view set) const;

  CStdString Left(int count) const;
  CStdString Mid(int first, int count) const;
  CStdString Mid(int first) const;
  CStdString Right(int count) const;

  // White space as the C locale classifies it.
  void TrimLeft();
  void TrimRight();
  // Upper-cases whole UTF-8 characters; bytes that are not valid UTF-8 stay.
  void MakeUpper();
  // Replaces every occurrence of `from` by `to`, searching on behind each
  // inserted text; returns the number of replacements (0 for an empty `from`).
  int Replace(std::string_view from, std::string_view to);

  // Replaces the content by string-table entry `id` of `module` (the default
  // module when null); false, leaving the string alone, when the entry is
  // missing or empty.
  bool Load(int id, const ResourceModule* module = nullptr);

  // printf-style formatting, whole (no length limit), numbers as the C locale
  // writes them.
  void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The format is string-table entry `id` of the default module; when that is
  // missing the string keeps its content.
  void Format(int id, ...);
  void FormatV(const char* format, va_list arguments);

  // The module that loads without a module of their own use: set once at
  // start-up by each deliverable, before other threads run. Null (the start
  // value) makes every such load fail.
  static void SetDefaultModule(const ResourceModule* module);
  static const ResourceModule* DefaultModule();
};
