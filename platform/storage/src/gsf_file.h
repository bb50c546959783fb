#pragma once

#include <memory>
#include <string>

#include "com/hresult.h"
#include "element_tree.h"

namespace storage {

// Reads a whole compound file into a tree; STG_E_FILENOTFOUND for a missing
// file, STG_E_INVALIDHEADER for one that does not read.
HRESULT ReadCompoundFile(const std::string& path, std::shared_ptr<Element>& root);
// Reads a compound file held in memory, as ReadCompoundFile.
HRESULT ReadCompoundBytes(const uint8_t* data, std::size_t size, std::shared_ptr<Element>& root);
// Writes a tree as a compound file through a temporary file beside it and a
// rename, so the old file stays whole when writing fails.
HRESULT WriteCompoundFile(const std::string& path, const Element& root);

}  // namespace storage
