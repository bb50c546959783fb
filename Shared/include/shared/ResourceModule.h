#pragma once

#include <span>
#include <string_view>

// The resources of one deliverable: its string table and its raw-data
// resources. A deliverable builds its string table with vesk_string_table()
// and its raw data with vesk_embed_files(), then describes both here so that
// the shared utilities can load from them by id.
struct RawDataResource {
  int id;
  std::string_view fileName;  // base name of the embedded file
};

struct ResourceModule {
  // Text of a string-table entry; nullptr when the table has none.
  const char* (*loadString)(int id) = nullptr;
  // Bytes of the embedded file with this base name; empty when there is none.
  std::string_view (*embedded)(std::string_view fileName) = nullptr;
  // Which embedded file each raw-data id names.
  std::span<const RawDataResource> rawData;

  // Puts the bytes of raw-data resource `id` into `bytes`; false, leaving
  // `bytes` alone, when the id or its file is missing.
  bool findRawData(int id, std::string_view& bytes) const;
};
