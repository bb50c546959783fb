/*
 * Passes per-page settings from a viewer to pages whose constructors take no arguments, through
 * one static state per page class that PublishedInputs fills and empties.
 */
#include "PageInputs.h"

#include "data_util/MetaFields.h"

namespace brevic_viewer {

PageInput MakePageInput(IBrevic* record, int flags) {
  return PageInput{GetTitle(record), flags};
}

const PageInput* PageClassState::input(int sequence) const {
  if (!inputs || sequence < 0 || sequence >= static_cast<int>(inputs->size())) return nullptr;
  return &(*inputs)[static_cast<std::size_t>(sequence)];
}

PageClassState& TreePageState() {
  static PageClassState state;
  return state;
}

PageClassState& ListPageState() {
  static PageClassState state;
  return state;
}

PublishedInputs::PublishedInputs(PageClassState& state, const std::vector<PageInput>& inputs)
    : state_(state) {
  // Keeps the address, not a copy, so the vector must outlive this object.
  state_.inputs = &inputs;
  state_.nextSequence = 0;
  state_.applied = 0;
}

PublishedInputs::~PublishedInputs() { state_.inputs = nullptr; }

}  // namespace brevic_viewer
