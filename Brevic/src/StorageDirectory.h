#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace brevic {

// The directory stream of a compound file: two version words and the storage
// keys (UTF-8 here, UTF-16 in the file), each as a variant or counted string.
// Keys are kept in byte order, the order they are written in.
using StorageKeys = std::set<std::string>;

enum class DirectoryRead { Read, Malformed, OtherVersion };

DirectoryRead ParseDirectory(std::span<const uint8_t> bytes, StorageKeys& keys);
std::vector<uint8_t> DirectoryBytes(const StorageKeys& keys);

}  // namespace brevic
