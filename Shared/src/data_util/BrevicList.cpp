/*
 * Creates the viewer through COM, calls its DisplayItems method by name with the caption and the
 * object, and returns the answer as a number.
 */
#include "data_util/BrevicList.h"

#include "com/com_variant.h"
#include "com/error.h"
#include "com/invoke.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"

long ShowBrevicList(std::string_view caption, IUnknown* object) {
  com::ComPtr<IDispatch> viewer;
  com::check(CoCreateInstance(data_util::CLSID_BrevicViewer, nullptr, CLSCTX_ALL, IID_IDispatch,
                              viewer.putVoid()),
             IID_IDispatch);
  com::ComVariant shown = com::invoke(viewer.get(), "DisplayItems", DISPATCH_METHOD,
                                      {com::ComVariant(caption), VariantFromObject(object)});
  com::ComVariant count;
  // The answer may come in another variant type, so it is converted before lVal is read.
  com::check(VariantChangeType(&count, &shown, 0, VT_I4));
  return count.lVal;
}
