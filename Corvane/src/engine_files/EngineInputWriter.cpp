/*
 * Turns a network record into the lines of an input file, handed one by one to the caller's
 * putLine. InputWriter::Write fixes the order of the sections; each section walks the entries of
 * one or two groups and formats them with the text and number helpers. Missing fields do not stop
 * the writing: a number becomes "0" and a text becomes empty. The network is only read, and angles
 * that lack a partner go to the second callback instead of the file.
 */
#include "EngineInputWriter.h"

#include <charconv>
#include <vector>

#include "com/com_variant.h"
#include "shared/ItemTypes.h"
#include "vornserver_util/ItemRecord.h"

namespace corvane::engine {
namespace {

using vornserver_util::fieldOf;
using vornserver_util::hasField;
using vornserver_util::keysOf;
using vornserver_util::subItemOf;

constexpr std::string_view kHorizontal = "Horizontal Angle";
constexpr std::string_view kVertical = "Vertical Angle";
constexpr std::string_view kDistance = "Distance";

std::string numberText(double value) {
  // The shortest form of a double that reads back exactly needs at most 24 characters, so the
  // buffer suffices and the result's error code is not needed. 0.1 is written as "0.1".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string numberOf(IBrevic* item, std::string_view key) {
  if (!hasField(item, key)) return "0";
  const com::ComVariant value = fieldOf(item, key);
  const com::ComVariant number = value.as(VT_R8);
  // A value that cannot be converted to a double counts as 0, like a missing one, so the line
  // keeps its number of columns.
  return numberText(number.vt == VT_R8 ? number.dblVal : 0.0);
}

std::string textOf(IBrevic* item, std::string_view key) {
  return hasField(item, key) ? fieldOf(item, key).toString() : std::string();
}

// A coordinate with the status letter of its "stat" field: 0 fixed, 1 weighted.
std::string coordinateOf(IBrevic* item, const std::string& key) {
  // With X1 = 12.5 the text is "12.5f" for statX1 = 0, "12.5w" for 1 and plain "12.5" for another
  // status or none.
  std::string text = numberOf(item, key);
  if (!hasField(item, "stat" + key)) return text;
  const com::ComVariant status = fieldOf(item, "stat" + key).as(VT_I4);
  if (status.vt == VT_I4 && status.lVal == 0) text += 'f';
  if (status.vt == VT_I4 && status.lVal == 1) text += 'w';
  return text;
}

std::vector<com::ComPtr<IBrevic>> entriesOf(IBrevic* network, std::string_view group) {
  std::vector<com::ComPtr<IBrevic>> entries;
  if (!hasField(network, group)) return entries;
  const com::ComPtr<IBrevic> records = subItemOf(network, group);
  for (const CStdString& key : keysOf(records.get())) {
    // Keys that begin with "~" are not taken as entries of the group.
    if (key.starts_with('~')) continue;
    const com::ComPtr<IUnknown> value = com::ComPtr<IUnknown>(fieldOf(records.get(), key).punkVal);
    // Objects that do not offer IBrevic are left out, so the callers get no null entries.
    if (com::ComPtr<IBrevic> entry = value ? value.as<IBrevic>() : nullptr) entries.push_back(entry);
  }
  return entries;
}

com::ComPtr<IBrevic> componentOf(IBrevic* entry, std::string_view key) {
  // Null tells the caller that the entry has no such part, which is how incomplete triplets are
  // noticed.
  return hasField(entry, key) ? subItemOf(entry, key) : nullptr;
}

class InputWriter {
public:
  InputWriter(IBrevic* network, const std::function<void(std::string_view)>& putLine,
              const std::function<void(std::string_view)>& unpaired)
      : network_(network), putLine_(putLine), unpaired_(unpaired) {}

  void Write() {
    putLine_("TOVR   V O R N   -   NETWORK");
    section("Theodolite Stations", [&] {
      for (const auto& station : entriesOf(network_, "Station"))
        object(station.get(), {"X1", "X2", "X3", "X1rot", "X2rot", "X3rot"});
    });
    section("Object Points", [&] {
      for (const auto& point : entriesOf(network_, "Point")) object(point.get(), {"X1", "X2", "X3"});
    });
    section("Distances", [&] {
      for (const auto& distance : entriesOf(network_, "Distance")) observation(distance.get());
      // A triplet holds its distance beside its angles, so it is written here and its angles under
      // "Observations".
      for (const auto& triplet : entriesOf(network_, "Triplet"))
        if (auto distance = componentOf(triplet.get(), kDistance)) observation(distance.get());
    });
    section("Observations", [&] {
      for (const char* group : {"Direction", "Triplet"})
        for (const auto& entry : entriesOf(network_, group)) direction(entry.get());
    });
    section("Height differences", [&] {
      for (const auto& height : entriesOf(network_, "Height Difference")) observation(height.get());
    });
  }

private:
  template <class Lines>
  void section(std::string_view title, Lines lines) {
    putLine_("");
    // The title and "END" are written even when the group is missing or empty.
    putLine_(title);
    lines();
    putLine_("END");
  }

  void object(IBrevic* item, std::initializer_list<const char*> keys) {
    std::string line = textOf(item, "name");
    for (const char* key : keys) line += " " + coordinateOf(item, key);
    putLine_(line);
    // An empty line follows each station and point; observations have none.
    putLine_("");
  }

  static std::string ends(IBrevic* item) { return textOf(item, "source") + " " + textOf(item, "target"); }

  void observation(IBrevic* item) {
    putLine_(ends(item) + " " + numberOf(item, "real") + " " + numberOf(item, "std"));
  }

  void direction(IBrevic* entry) {
    const com::ComPtr<IBrevic> horizontal = componentOf(entry, kHorizontal);
    const com::ComPtr<IBrevic> vertical = componentOf(entry, kVertical);
    if (!horizontal || !vertical) {
      // With one angle present, its ends name the relation for the message. With neither, the
      // entry is passed over without one.
      IBrevic* angle = horizontal ? horizontal.get() : vertical.get();
      if (angle) unpaired_(RelationName(textOf(angle, "source"), textOf(angle, "target")));
      return;
    }
    // The ends come from the horizontal angle alone. Both values precede both deviations: source,
    // target, horizontal real, vertical real, horizontal std, vertical std.
    putLine_(ends(horizontal.get()) + " " + numberOf(horizontal.get(), "real") + " " +
             numberOf(vertical.get(), "real") + " " + numberOf(horizontal.get(), "std") + " " +
             numberOf(vertical.get(), "std"));
  }

  IBrevic* network_;
  // Both callbacks are held by reference, so the writer must not outlive the call that received
  // them; WriteInputFile uses it as a temporary.
  const std::function<void(std::string_view)>& putLine_;
  const std::function<void(std::string_view)>& unpaired_;
};

}  // namespace

void WriteInputFile(IBrevic* network, const std::function<void(std::string_view)>& putLine,
                    const std::function<void(std::string_view)>& unpaired) {
  InputWriter(network, putLine, unpaired).Write();
}

}  // namespace corvane::engine
