/*
 * Abstract interfaces and mode constants for working with nested storages and streams, and for
 * objects that save themselves into a stream, a storage or a named file. An IStorage hands out
 * IStream and IStorage pointers by element name, and its EnumElements gives an IEnumSTATSTG that
 * lists the elements as the STATSTG records of com/stream.h. The persistence interfaces share
 * GetClassID through IPersist, so a saver can record which class must later load the data. Each
 * interface names its parent in Base, the chain that interfaceMatches in com/unknown.h walks.
 */
#pragma once

#include "com/bstr.h"
#include "com/stream.h"
#include "com/unknown.h"

// Structured storage: a storage holds named streams and storages, like a
// folder of files inside one compound file. The compound-file implementation
// lives in platform/storage; this header declares the interfaces the rest of
// the system codes against.

// Access and sharing modes of storages and streams.
inline constexpr DWORD STGM_DIRECT = 0x00000000;
// Modes are combined with |, but several names are zero (STGM_DIRECT, STGM_READ,
// STGM_FAILIFTHERE), so a test with & cannot detect them; they mean that the opposing bits are
// absent.
inline constexpr DWORD STGM_TRANSACTED = 0x00010000;
inline constexpr DWORD STGM_SIMPLE = 0x08000000;
inline constexpr DWORD STGM_READ = 0x00000000;
inline constexpr DWORD STGM_WRITE = 0x00000001;
inline constexpr DWORD STGM_READWRITE = 0x00000002;
// The sharing values are one numeric field, not separate bits: 0x30 (DENY_READ) equals 0x20 |
// 0x10. Mask with 0x70 and compare for equality. STGM_READWRITE | STGM_SHARE_EXCLUSIVE, for
// instance, is 0x12, whose sharing field is 0x10.
inline constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
inline constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
inline constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
inline constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
inline constexpr DWORD STGM_PRIORITY = 0x00040000;
inline constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
inline constexpr DWORD STGM_CREATE = 0x00001000;
inline constexpr DWORD STGM_CONVERT = 0x00020000;
inline constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
inline constexpr DWORD STGM_NOSCRATCH = 0x00100000;
inline constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;

// Values for the grfFlags of MoveElementTo. Moving is zero, so compare for equality instead of
// testing a bit.
inline constexpr DWORD STGMOVE_MOVE = 0;
inline constexpr DWORD STGMOVE_COPY = 1;

// Names of elements left out of a copy; a null-terminated array.
using SNB = OLECHAR**;

struct IEnumSTATSTG : IUnknown {
  static constexpr IID iid = com::guid("0000000D-0000-0000-C000-000000000046");
  using Base = IUnknown;
  // Each entry filled in may carry a pwcsName that the receiver must free with CoTaskMemFree, also
  // when fewer than `celt` entries came back.
  virtual HRESULT Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
  virtual HRESULT Skip(ULONG celt) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumSTATSTG** ppenum) = 0;

protected:
  // Protected and not virtual, here and in the interfaces below: an object cannot be deleted
  // through an interface pointer, only given up with Release.
  ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknown {
  static constexpr IID iid = com::guid("0000000B-0000-0000-C000-000000000046");
  using Base = IUnknown;
  virtual HRESULT CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                               DWORD reserved2, IStream** ppstm) = 0;
  virtual HRESULT OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                             DWORD reserved2, IStream** ppstm) = 0;
  virtual HRESULT CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                DWORD reserved2, IStorage** ppstg) = 0;
  virtual HRESULT OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                              SNB snbExclude, DWORD reserved, IStorage** ppstg) = 0;
  virtual HRESULT CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                         IStorage* pstgDest) = 0;
  // The element lands in pstgDest under pwcsNewName, so moving and renaming can be one call.
  virtual HRESULT MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                               IEnumSTATSTG** ppenum) = 0;
  virtual HRESULT DestroyElement(const OLECHAR* pwcsName) = 0;
  virtual HRESULT RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
  virtual HRESULT SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                  const FILETIME* patime, const FILETIME* pmtime) = 0;
  virtual HRESULT SetClass(REFCLSID clsid) = 0;
  // Only the bits set in grfMask change: with mask 0x3 and bits 0x1, bit 0 is set, bit 1 is
  // cleared and the others stay.
  virtual HRESULT SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
  virtual HRESULT Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
  ~IStorage() = default;
};

// Objects that can tell their class.
struct IPersist : IUnknown {
  static constexpr IID iid = com::guid("0000010C-0000-0000-C000-000000000046");
  using Base = IUnknown;
  virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
  ~IPersist() = default;
};

struct IPersistStream : IPersist {
  static constexpr IID iid = com::guid("00000109-0000-0000-C000-000000000046");
  using Base = IPersist;
  // S_OK when changed since the last save, else S_FALSE.
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, bool fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;

protected:
  ~IPersistStream() = default;
};

// Derives from IPersist and not from IPersistStream, although four methods look the same. The Base
// chain therefore does not match IID_IPersistStream, and an object that wants to answer both must
// implement both.
struct IPersistStreamInit : IPersist {
  static constexpr IID iid = com::guid("7FD52380-4E07-101B-AE2D-08002B2EC713");
  using Base = IPersist;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* pStm) = 0;
  virtual HRESULT Save(IStream* pStm, bool fClearDirty) = 0;
  virtual HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
  // Gives the object its default state in place of Load; a new object gets one or the other.
  virtual HRESULT InitNew() = 0;

protected:
  ~IPersistStreamInit() = default;
};

// Unlike the stream interfaces, the object may keep using its storage between calls. After Save it
// must not write to the storage until SaveCompleted, and HandsOffStorage makes it release the
// storage until SaveCompleted supplies one again.
struct IPersistStorage : IPersist {
  static constexpr IID iid = com::guid("0000010A-0000-0000-C000-000000000046");
  using Base = IPersist;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT InitNew(IStorage* pStg) = 0;
  virtual HRESULT Load(IStorage* pStg) = 0;
  virtual HRESULT Save(IStorage* pStgSave, bool fSameAsLoad) = 0;
  virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;
  virtual HRESULT HandsOffStorage() = 0;

protected:
  ~IPersistStorage() = default;
};

struct IPersistFile : IPersist {
  static constexpr IID iid = com::guid("0000010B-0000-0000-C000-000000000046");
  using Base = IPersist;
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(LPCOLESTR pszFileName, DWORD dwMode) = 0;
  virtual HRESULT Save(LPCOLESTR pszFileName, bool fRemember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR pszFileName) = 0;
  // The receiver frees the name with CoTaskMemFree.
  virtual HRESULT GetCurFile(LPOLESTR* ppszFileName) = 0;

protected:
  ~IPersistFile() = default;
};

// References to the iid members, not copies, so each identifier is written down once.
inline constexpr const IID& IID_IStorage = IStorage::iid;
inline constexpr const IID& IID_IEnumSTATSTG = IEnumSTATSTG::iid;
inline constexpr const IID& IID_IPersist = IPersist::iid;
inline constexpr const IID& IID_IPersistStream = IPersistStream::iid;
inline constexpr const IID& IID_IPersistStreamInit = IPersistStreamInit::iid;
inline constexpr const IID& IID_IPersistStorage = IPersistStorage::iid;
inline constexpr const IID& IID_IPersistFile = IPersistFile::iid;
