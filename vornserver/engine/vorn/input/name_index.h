#pragma once

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "project/project.h"

// Finds a point name among fixed-width name fields in constant time, with the
// answer a scan from the front would give: the first entry of that name. The
// index refers to the names in place; they must stay put and unchanged while
// it is used.
class name_index {
public:
  // Adds `name` as entry `index` unless an earlier entry has that name.
  void add(const char* name, int index) { entries_.try_emplace(key(name), index); }
  // Adds the names of `count` rows (anything with a `name` field) as entries
  // `first`, `first` + 1, ...
  template <class Row>
  void add_rows(const Row* rows, int count, int first = 0) {
    if (count > 0) entries_.reserve(entries_.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) add(rows[i].name, first + i);
  }

  // Index of the first entry named `name`, -1 when none.
  int find(const char* name) const {
    const auto at = entries_.find(key(name));
    return at == entries_.end() ? -1 : at->second;
  }

private:
  // Names compare within the width of a name field, as strncmp does, so a
  // field without its terminating NUL is read no further than its width.
  static std::string_view key(const char* name) {
    return {name, strnlen(name, point_name_size)};
  }

  std::unordered_map<std::string_view, int> entries_;
};
