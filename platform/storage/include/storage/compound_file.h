#pragma once

#include "com/storage.h"

// Compound files. The whole file is held in memory while its root storage is
// open; a writable root writes it back, through a temporary file and a rename,
// when it is committed and when its last reference is released, unless it was
// reverted after the last change. Element names follow the format: 1 to 31
// UTF-16 units, none of "/ \ : !", unique without regard to case
// (STG_E_INVALIDNAME otherwise). Sharing modes are accepted but not enforced.

// Creates a compound file; STG_E_FILEALREADYEXISTS when it exists and
// STGM_CREATE is not given. The file appears at the first commit.
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);

// Opens a compound file: STG_E_FILENOTFOUND when it is missing,
// STG_E_INVALIDHEADER when it is no compound file or does not read.
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                       DWORD reserved, IStorage** ppstgOpen);

namespace storage {

// Whether a name may name an element of a compound file.
bool IsValidElementName(std::u16string_view name);

}  // namespace storage
