/*
 * Makes and recognises the names of temporary files. StemOf shortens a target's name where needed,
 * TemporaryName wraps the stem in dots, a random word and the marker, and IsTemporaryName checks
 * that same layout, so a change to one must be made in the other.
 */
#include "temporary_names.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "files/file_error.h"

namespace files {
namespace {

constexpr std::string_view marker = ".saving";
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t randomLength = 12;  // 62^12: 71 bits
// "." before the stem, "." after it, the random word and the marker.
constexpr std::size_t overhead = 2 + randomLength + marker.size();
constexpr std::size_t markLength = 8;

std::string MarkOf(std::string_view name) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  constexpr std::string_view digits = "0123456789abcdef";
  std::string mark(markLength, '0');
  // Filled from the last digit backwards, so a small hash keeps its leading zeros: 0x1a gives
  // 0000001a.
  for (std::size_t i = markLength; i-- > 0; hash >>= 4) mark[i] = digits[hash & 0xF];
  return mark;
}

}  // namespace

std::string StemOf(std::string_view name, std::size_t nameLimit) {
  // The floor of 10 keeps both subtractions from wrapping below zero when the limit is small.
  const std::size_t room = nameLimit > overhead + markLength + 2 ? nameLimit - overhead : markLength + 2;
  if (name.size() <= room) return std::string(name);
  // With a limit of 255, room is 234 and cut 225: 225 bytes, "~" and 8 digits make 234, and the
  // overhead of 21 brings the temporary name to exactly 255.
  std::size_t cut = room - markLength - 1;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
  return std::string(name.substr(0, cut)) + "~" + MarkOf(name);
}

std::string TemporaryName(std::string_view stem, const std::string& path) {
  std::array<unsigned char, randomLength> bytes{};
  // getrandom may be interrupted or give fewer bytes than asked, so the loop goes on from what it
  // has.
  for (std::size_t got = 0; got < bytes.size();) {
    const ssize_t n = ::getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(path, FileError::Action::writing, errno);
    got += static_cast<std::size_t>(n);
  }
  std::string name = "." + std::string(stem) + ".";
  for (const unsigned char byte : bytes) name += alphabet[byte % alphabet.size()];
  return name + std::string(marker);
}

bool IsTemporaryName(std::string_view name, std::string_view stem) {
  // The exact length keeps the indexing below in bounds, and keeps the stem "a" from claiming a
  // temporary name of "a.b".
  if (name.size() != stem.size() + overhead || !name.starts_with('.') || !name.ends_with(marker)) return false;
  name.remove_prefix(1);
  if (!name.starts_with(stem) || name[stem.size()] != '.') return false;
  const std::string_view word = name.substr(stem.size() + 1, randomLength);
  return std::all_of(word.begin(), word.end(), [](char c) { return alphabet.find(c) != std::string_view::npos; });
}

}  // namespace files
