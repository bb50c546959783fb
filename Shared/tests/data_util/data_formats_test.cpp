/*
 * Checks the table of file formats through its lookups by name, extension and index, and the file
 * dialog filter strings built from it. It is all plain calls with fixed expectations and no shared
 * state.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data_util/DataFormats.h"

namespace {

TEST(DataFormats, IndexOfFileByNameOrExtension) {
  struct Case {
    const char* name;
    const char* file;
    int index;
  };
  // A known name beats the extension: "Vorn File" with a.dxf gives 8. Extensions match in any
  // case, the dot in "dir.d" does not count, and an unknown extension gives -1 while a missing one
  // gives 0.
  const Case cases[] = {
      {"", "net.PTS", 8},   {"", "noextension", 0}, {"", "a.xml", 6},     {"", "a.abc", -1},
      {"Vorn File", "a.dxf", 8}, {"File", "a.dxf", 0}, {"Target", "", 5}, {"", "dir.d/a.in", 3},
      {"", "x.VORN", 8},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.index, FormatIndexOfFile(c.name, c.file)) << c.name << " / " << c.file;
}

TEST(DataFormats, NamesAndKeysByIndexAndKinds) {
  EXPECT_EQ("Vorn File", FormatNameByIndex(8));
  EXPECT_EQ("vorn", FormatKeyOfIndex(8));
  EXPECT_EQ("", FormatNameByIndex(13));
  EXPECT_EQ("tsl", FormatKeyOfName("Tessal File"));
  EXPECT_EQ("", FormatKeyOfName("Tessal"));
  EXPECT_EQ(2, XmlFileKind("a.HTML"));
  EXPECT_EQ(1, XmlFileKind("a.xml"));
  EXPECT_EQ(0, XmlFileKind("a.xhtm"));
}

TEST(DataFormats, Filters) {
  const CStdString all = FilterFromFormat("");
  EXPECT_EQ(0u, all.find("Any File (*.*)|*.*|DXF File (*.dxf)|*.dxf|"));
  EXPECT_NE(std::string::npos, all.find("Tessal File (*.tsl;*.xml)|*.tsl;*.xml|"));
  // An entry has the form "text|pattern|", so two bars make one format.
  EXPECT_EQ(13, std::count(all.begin(), all.end(), '|') / 2);
  EXPECT_EQ("DXF File (*.dxf)|*.dxf|", FormatFilterByIndex(2));
  EXPECT_EQ("XML - file (*.xml)|*.xml|", FilterFromExtension("xml"));
  EXPECT_EQ("All files (*.*)|*.*|", FilterFromExtension(""));
  EXPECT_EQ(0u, FilterFromFormat("Vorn").find("Vorn Input File (*.inp)|*.inp|Vorn Output File"));
  EXPECT_EQ("", FilterFromFormat("no such format"));
  CStdString list;
  AppendListItem(list, ";", "a");
  // An empty item adds neither text nor separator, hence "a;b" and not "a;;b".
  AppendListItem(list, ";", "");
  AppendListItem(list, ";", "b");
  EXPECT_EQ("a;b", list);
}

}  // namespace
