#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "CorvaneTesting.h"
#include "com/com_bstr.h"
#include "com/error.h"
#include "threads/allowed_cpus.h"
#include "threads/narrowed_cpus.h"

namespace corvane::testing {
namespace {

// An input file of several thousand records, so that its import runs over
// many batches: stations and points (some with status marks), directions with
// and without deviations, repeats of them, distances that gather directions
// into triplets, height differences, names of several steps, "Fixed" items
// (read and left out) and records read in part.
std::string mixedInput() {
  std::string text = "TOVR   V O R N   -   MIXED\n\nTheodolite Stations\n";
  const int stations = 6, points = 400;
  for (int s = 1; s <= stations; ++s)
    text += "S" + std::to_string(s) + " " + std::to_string(s * 10) + " 0 " + std::to_string(s) + " 0 0 0\n\n";
  text += "S7 0 3.0F 0 0 0 0\nS8 1 1 1 0 0 0\n\nEND\nObject Points\n";
  for (int p = 1; p <= points; ++p)
    text += "P" + std::to_string(p) + " " + std::to_string(p) + (p % 7 == 0 ? "f" : p % 11 == 0 ? "w" : "") + " " +
            std::to_string(p % 13) + ".5 " + std::to_string(p % 17) + "\n\n";
  text += "END\nObservations\n";
  for (int s = 1; s <= stations; ++s)
    for (int p = s; p <= points; p += 1 + s % 3) {
      const std::string ends = "S" + std::to_string(s) + " P" + std::to_string(p) + " ";
      const std::string angles = std::to_string(p % 400) + "." + std::to_string(s) + " " + std::to_string(90 + p % 20);
      if (p % 29 == 0)
        text += ends + angles + "\n";  // no deviations
      else if (p % 31 == 0)
        text += ends + std::to_string(p) + "\n";  // cut short: filed whole, marked
      else
        text += ends + angles + " 0.001 0.002\n";
      if (p % 23 == 0) text += ends + angles + " 0.003 0.004\n";  // a repeat
    }
  text += "S1 A|B 10 20 0.001 0.001\nS2 P5\nEnd\nDistances\n";
  for (int s = 1; s <= stations; ++s)
    for (int p = s; p <= points; p += 2 + s % 5)
      text += "S" + std::to_string(s) + " P" + std::to_string(p) + " " + std::to_string(p * 3) + ".25 0.001\n";
  text += "1 2 10.5 0.001\nS1 A|B 4 0.01\nend\nHeight differences\n";
  for (int p = 1; p < points; p += 9)
    text += "P" + std::to_string(p) + " P" + std::to_string(p + 1) + " 0." + std::to_string(p) + " 0.001\n";
  text += "end\nFixed Coordinates\nS1 10 0 1 f f w\nS1 0.1 0.2 0.3 f f f\nP7 7 0.5 7 w w w\nend\n";
  return text;
}

// A record's fields in order, one line each, records below it walked the same
// way: two networks are the same when their lines are.
void describe(IBrevic* record, const std::string& path, std::vector<std::string>& lines) {
  LONG size = 0;
  com::check(record->get_Size(&size));
  for (LONG i = 0; i < size; ++i) {
    com::ComBSTR key;
    com::ComVariant value;
    com::check(record->get_KeyAt(i, key.put()));
    com::check(record->get_ValueAt(i, value.put()));
    const std::string at = path + "|" + com::toUtf8(key.get());
    if (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) {
      com::ComPtr<IBrevic> child = com::ComPtr<IUnknown>(value.punkVal).as<IBrevic>();
      ASSERT_TRUE(child) << at;
      lines.push_back(at);
      describe(child.get(), at, lines);
      continue;
    }
    char number[32] = "";
    if (value.vt == VT_R8) std::snprintf(number, sizeof number, "%.17g", value.dblVal);
    lines.push_back(at + " = " + std::to_string(value.vt) + ":" + (value.vt == VT_R8 ? number : value.toString()));
  }
}

class ThreadedImport : public ConnectionTest {
protected:
  std::vector<std::string> imported(const std::string& path) {
    items()->RemoveAll();
    EXPECT_EQ(1, import(path, "Vorn Input"));
    std::vector<std::string> lines;
    if (com::ComPtr<IBrevic> network = itemAt(0)) describe(network.get(), "", lines);
    return lines;
  }
};

// The network an import makes on several threads is the one it makes in turn
// on one CPU, record by record and field by field, in the same order.
TEST_F(ThreadedImport, MakesTheNetworkOfAnImportInTurn) {
  if (allowed_cpu_count() < 2) GTEST_SKIP() << "one allowed CPU: the import runs in turn";
  const std::string path = writeFile("mixed.inp", mixedInput());
  std::vector<std::string> inTurn;
  {
    const threads_testing::NarrowedCpus one(1);
    inTurn = imported(path);
  }
  // Enough to span many batches, and every kind of entry there.
  ASSERT_GT(inTurn.size(), 20000u);
  for (const char* entry : {"|Station|S7|~problem1", "|Point|P7|statX1", "|Triplet|S1 -> A|B|Distance",
                            "|Triplet|S1 -> P1|Distance", "|Height Difference|P1 -> P2",
                            "|Direction|S1 -> P23 (2)", "|Direction|S1 -> P155|Direction|~problem1"})
    EXPECT_NE(std::string::npos, [&] {
      for (std::size_t i = 0; i < inTurn.size(); ++i)
        if (inTurn[i].starts_with(entry)) return i;
      return std::string::npos;
    }()) << entry;
  for (int run = 0; run < 3; ++run) {
    const std::vector<std::string> threaded = imported(path);
    ASSERT_EQ(inTurn.size(), threaded.size());
    for (std::size_t i = 0; i < inTurn.size(); ++i) ASSERT_EQ(inTurn[i], threaded[i]) << "line " << i;
  }
}

// The module's kept import threads end with it: a client that exits after an
// import neither hangs nor fails on the way out.
TEST_F(ThreadedImport, LetsTheProcessExitAfterAnImport) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string path = writeFile("mixed.inp", mixedInput());
  EXPECT_EXIT(
      {
        imported(path);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace corvane::testing
