/*
 * Turns the recorded calls into names, filtered calls and coloured line segments, and hands out
 * display list names without a GL context. The queries only read the record, whereas Begin,
 * GenLists and DeleteLists append to it.
 */
#include "RecordingGl.h"

namespace vesk::test {

std::vector<GlCall> RecordingGl::Named(std::string_view name) const {
  std::vector<GlCall> named;
  for (const GlCall& call : calls)
    if (call.name == name) named.push_back(call);
  return named;
}

std::vector<std::string> RecordingGl::Names() const {
  std::vector<std::string> names;
  for (const GlCall& call : calls) names.push_back(call.name);
  return names;
}

std::vector<GlSegment> RecordingGl::LineSegments() const {
  std::vector<GlSegment> segments;
  // White is the current colour of a new OpenGL context, so it holds until the first Color.
  std::array<float, 3> colour{1.0F, 1.0F, 1.0F};
  bool inLines = false;
  std::vector<std::array<float, 3>> pending;
  for (const GlCall& call : calls) {
    const auto point = [&call] {
      return std::array<float, 3>{float(call.args[0]), float(call.args[1]), float(call.args[2])};
    };
    if (call.name == "Color") colour = point();
    if (call.name == "Begin lines") inLines = true;
    if (call.name == "End") {
      inLines = false;
      pending.clear();
    }
    if (call.name != "Vertex" || !inLines) continue;
    pending.push_back(point());
    // Vertices a, b, c, d give a-b and c-d, in the colour set last before b and d; an odd vertex
    // left over is dropped at End.
    if (pending.size() == 2) {
      segments.push_back({colour, pending[0], pending[1]});
      pending.clear();
    }
  }
  return segments;
}

void RecordingGl::Begin(Primitive primitive) {
  Add(primitive == Primitive::lines ? "Begin lines" : "Begin polygon", {});
}

unsigned RecordingGl::GenLists(int range) {
  Add("GenLists", {double(range)});
  // On a new recorder GenLists(3) returns 1 and the next call returns 4.
  const unsigned first = nextList_;
  nextList_ += static_cast<unsigned>(range);
  for (unsigned list = first; list < nextList_; ++list) lists_.insert(list);
  return first;
}

void RecordingGl::DeleteLists(unsigned list, int range) {
  Add("DeleteLists", {double(list), double(range)});
  for (unsigned i = 0; i < static_cast<unsigned>(range); ++i) lists_.erase(list + i);
}

}  // namespace vesk::test
