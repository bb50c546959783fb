/*
 * Opens the modal property frame for a record or a collection. Both methods convert the variant to
 * an object, publish the page inputs and run the frame with class ids: one read-only tree page, or
 * one editable list page per record. Pages are made from their class ids and take no arguments, so
 * the inputs reach them through the page class's shared state, which also brings back whether
 * changes were applied.
 */
#include "CBrevicViewer.h"

#include <vector>

#include "PageInputs.h"
#include "PropertyFrame.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"

namespace brevic_viewer {

HRESULT CBrevicViewer::ShowPage(BSTR caption, VARIANT data) {
  return com::guarded([&] {
    com::ComVariant object;
    const HRESULT converted = VariantChangeType(&object, &data, 0, VT_UNKNOWN);
    if (FAILED(converted)) return converted;
    com::ComPtr<IBrevic> record;
    DispatchKind(object.punkVal, &record);
    const std::vector<PageInput> inputs{MakePageInput(record.get(), 0)};
    // Lives until the frame has returned, so the inputs stay published while the pages exist.
    const PublishedInputs published(TreePageState(), inputs);
    return RunPropertyFrame(com::toUtf8(caption), {object.punkVal}, {CLSID_BrevicPpg});
  });
}

HRESULT CBrevicViewer::DisplayItems(BSTR caption, VARIANT* pData, LONG* pVal) {
  if (!pData || !pVal) return E_POINTER;
  return com::guarded([&] {
    com::ComVariant object;
    const HRESULT converted = VariantChangeType(&object, pData, 0, VT_UNKNOWN);
    if (FAILED(converted)) return converted;
    com::ComPtr<IBrevic> record;
    com::ComPtr<IBrevics> collection;
    const int kind = DispatchKind(object.punkVal, &record, &collection);
    // Returns before *pVal is written; the failure paths leave it untouched as well.
    if (kind == KIND_NODE) return S_FALSE;

    std::vector<com::ComPtr<IBrevic>> records;
    if (kind == KIND_RECORD) records.push_back(record);
    if (kind == KIND_COLLECTION) {
      LONG count = 0;
      com::check(collection->get_Count(&count), IID_IBrevics);
      for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> element;
        com::check(collection->Item(i, element.put()), IID_IBrevics);
        auto item = element.as<IBrevic>();
        // One element that is no record ends the call before any frame opens.
        if (!item) return E_POINTER;
        records.push_back(std::move(item));
      }
    }
    // Holds plain pointers; `records` keeps the references and has to outlive the frame. Objects,
    // inputs and class ids correspond by index.
    std::vector<IUnknown*> objects;
    std::vector<PageInput> inputs;
    for (const auto& item : records) {
      objects.push_back(item.get());
      inputs.push_back(MakePageInput(item.get(), PAGE_EDITABLE));
    }
    PageClassState& state = ListPageState();
    const PublishedInputs published(state, inputs);
    // The frame is modal, so `applied` is final when it is read after this call.
    const HRESULT shown = RunPropertyFrame(com::toUtf8(caption), objects,
                                           std::vector<CLSID>(records.size(), CLSID_BrevicPpg2));
    *pVal = state.applied;
    return shown;
  });
}

}  // namespace brevic_viewer
