#pragma once

#include <memory>
#include <string>

#include "ChangeTracking.h"
#include "CompoundPersistence.h"
#include "brevic/IBrevic.h"
#include "com/bstr.h"
#include "com/com_variant.h"
#include "com/dispatch_table.h"
#include "com/hresult.h"
#include "com/variant.h"
#include "shared/stdstring.h"

namespace brevic {

// The members that records and collections share for persistence, on top of
// late binding of their interface I: the free value attached to the object as
// a whole (Info), the XML form (Node, and SaveAs and LoadFrom of ".xml"
// files) and the compound files of every other file name, which go through
// the object's IPersistFile; and whether the object changed since it was
// last saved or loaded.
template <class I>
class CBrevicPersistImpl : public com::DispatchImpl<I>, public ChangeTracking {
public:
  // A copy of Info; the copy's result.
  HRESULT get_Info(VARIANT* pVal) override;
  // Info becomes a copy of the value (by-reference values resolved); on failure
  // Info keeps what it held.
  HRESULT put_Info(VARIANT newVal) override;

  // The object as a new XML document (VT_UNKNOWN).
  HRESULT get_Node(VARIANT* pVal) override;
  // Reads the object from an XML node; E_INVALIDARG, nothing changed, for
  // another value or XML that does not read.
  HRESULT put_Node(VARIANT newVal) override;
  // The name is used when it names no existing file; otherwise the save
  // dialog asks. S_FALSE when none is chosen or the file is not written.
  HRESULT SaveAs(BSTR fileName) override;
  // The name is used when it names an existing file; otherwise the open
  // dialog asks. S_FALSE when none is chosen or the file does not read.
  // `pKey` receives the class's storage key: the top element's "Key".
  HRESULT LoadFrom(BSTR fileName, VARIANT* pKey) override;

protected:
  const VARIANT& info() const;
  // The class's compound-file state; its storage key is also set by every
  // read of the XML form of the class.
  static CompoundClassState& compoundState();
  // The key under which the object was last saved to or loaded from a file;
  // null when there is no memory for it.
  std::string* storageName();

private:
  static CStdString& storageKey() { return compoundState().storageKey; }

  // What few objects ever get, made at the first need: records are made by
  // the hundred thousand, and this way each holds one pointer for it.
  struct Rare {
    com::ComVariant info;
    std::string storageName;
  };
  Rare* rare();

  std::unique_ptr<Rare> rare_;
};

extern template class CBrevicPersistImpl<IBrevic>;
extern template class CBrevicPersistImpl<IBrevics>;

}  // namespace brevic
