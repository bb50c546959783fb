#pragma once

#include <memory>
#include <string>

#include "com/hresult.h"
#include "element_tree.h"

namespace storage {

// Reads a whole compound file into a tree; STG_E_FILENOTFOUND for a missing
// file, STG_E_INVALIDHEADER for one that does not read. What is no regular
// file (a named pipe) is refused as com::hresultOf says, with error
// information that names it and why.
HRESULT ReadCompoundFile(const std::string& path, std::shared_ptr<Element>& root);
// Reads a compound file held in memory, as ReadCompoundFile.
HRESULT ReadCompoundBytes(const uint8_t* data, std::size_t size, std::shared_ptr<Element>& root);
// Writes a tree as a compound file through the one file writer
// (files/replacing_file.h), so the old file stays whole when writing fails;
// a failure is com::hresultOf's code with error information that names the
// file and the system's reason.
HRESULT WriteCompoundFile(const std::string& path, const Element& root);

}  // namespace storage
