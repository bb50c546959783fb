#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "vesk/import/AddedObjectNames.h"
#include "vesk/model/items/Point.h"

namespace vesk {
namespace {

std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
  return text;
}

// Every name asked about is answered as a plain list searched case-blind (the
// first object filed under a name keeps it) would answer it.
TEST(AddedObjectNames, AnswersAsAListSearchedCaseBlind) {
  struct Filed {
    std::string filedAs;  // the name the pass read
    std::string ownName;  // the object's long name once added
  };
  const std::vector<Filed> filed = {
      {"P1", "P1"},
      {"p1", "p1"},  // the same name: the first keeps it
      {"Station-Long-Name-17", "Station-Long-Name-17"},
      {"Station-Long-Name-18", "Station-Long-Name-18"},  // differs past the first 16 bytes
      {"Mast@[`{", "Mast@[`{"},  // the bytes beside the capitals are no letters
      {"\xC3\x84hre", "\xC3\x84hre"},  // bytes past ASCII are compared as they are
      {"", "S7"},  // the network named it: found under what was read
      {"Q2", "Q2"},
  };
  AddedObjectNames names;
  std::vector<std::pair<std::string, Point*>> list;
  std::vector<std::unique_ptr<Point>> points;
  names.Reserve(2);  // grown while filing
  for (const Filed& f : filed) {
    points.push_back(std::make_unique<Point>());
    points.back()->name = f.ownName;
    names.Add(f.filedAs, points.back().get());
    list.emplace_back(Lower(f.filedAs), points.back().get());
  }
  // Many more, so that the table grows with names in it.
  for (int i = 0; i < 3000; ++i) {
    points.push_back(std::make_unique<Point>());
    points.back()->name = "N" + std::to_string(i);
    names.Add(points.back()->name, points.back().get());
    list.emplace_back(Lower(points.back()->name), points.back().get());
  }
  const auto expected = [&](const std::string& name) -> Object* {
    for (const auto& [filedAs, point] : list)
      if (filedAs == Lower(name)) return point;
    return nullptr;
  };
  std::vector<std::string> asked = {"P1", "p1", "station-long-name-17", "STATION-LONG-NAME-18",
                                    "Station-Long-Name-19", "mast@[`{", "Mast@[`[", "\xC3\x84HRE",
                                    "\xC3\xA4hre", "", "S7", "s7", "q2", "Q", "Q22", "n2999", "N3000"};
  for (int i = 0; i < 3000; i += 7) asked.push_back((i % 2 ? "n" : "N") + std::to_string(i));
  for (const std::string& name : asked) EXPECT_EQ(names.Find(name), expected(name)) << name;
  EXPECT_EQ(names.Find("p1"), points[0].get());
  EXPECT_EQ(names.Size(), filed.size() - 1 + 3000);

  names.Clear();
  EXPECT_EQ(names.Size(), 0u);
  for (const std::string& name : asked) EXPECT_EQ(names.Find(name), nullptr) << name;
}

}  // namespace
}  // namespace vesk
