#pragma once

#include <string>
#include <vector>

#include "brevic/IBrevic.h"

namespace brevic_viewer {

inline constexpr int PAGE_EDITABLE = 1;
inline constexpr int PAGE_SHOWS_META_KEYS = 2;

// What the viewer tells one page: its tab title and what it may do.
struct PageInput {
  std::string title;
  int flags = 0;
};

// The record's "~title" as the title.
PageInput MakePageInput(IBrevic* record, int flags);

// What a viewer shares with the pages of one class while its frame is open:
// pages take their sequence numbers in creation order, which select their
// object and their input; a page that applies sets `applied`.
struct PageClassState {
  const std::vector<PageInput>* inputs = nullptr;
  int nextSequence = 0;
  int applied = 0;

  // Null when no frame is open or the sequence has no input.
  const PageInput* input(int sequence) const;
};

PageClassState& TreePageState();
PageClassState& ListPageState();

// Publishes the inputs of one frame and resets the counters for its lifetime.
class PublishedInputs {
public:
  PublishedInputs(PageClassState& state, const std::vector<PageInput>& inputs);
  ~PublishedInputs();
  PublishedInputs(const PublishedInputs&) = delete;
  PublishedInputs& operator=(const PublishedInputs&) = delete;

private:
  PageClassState& state_;
};

}  // namespace brevic_viewer
