/*
 * Keeps a title and numbered problem and command texts as fields of a record. The count sits under
 * the plural name and the texts under "~" keys numbered from 1, so two problems occupy "problems",
 * "~problem1" and "~problem2". Adding raises the count and writes the next key, and ShowProblems
 * reads the keys back by that count. CollectNumberedTexts instead scans the keys of a record, or
 * of the records in nested collections, and numbers the texts it finds.
 */
#include "data_util/MetaFields.h"

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/VariantHelpers.h"
#include "shared/util_resource.h"
#include "shared/util_text.h"

namespace {

constexpr std::string_view kTitleKey = "~title";
constexpr std::string_view kProblem = "problem";
constexpr std::string_view kCommand = "command";

com::ComVariant field(IBrevic* record, std::string_view key) {
  com::ComVariant value;
  com::check(CheckedRecord(record).get_Field(com::ComBSTR(key), value.put()), IID_IBrevic);
  return value;
}

void putField(IBrevic* record, std::string_view key, const com::ComVariant& value) {
  com::check(CheckedRecord(record).put_Field(com::ComBSTR(key), value), IID_IBrevic);
}

// The 16-bit count under the key (the plural of the text's name); 0 when missing.
int countOf(IBrevic* record, std::string_view name) {
  const com::ComVariant value = field(record, std::string(name) + "s");
  return value.isMissing() ? 0 : value.as(VT_I2).iVal;
}

CStdString numberedKey(std::string_view name, int index) {
  CStdString key = "~";
  key += name;
  // A negative index gives the bare key, such as "~problem".
  if (index >= 0) key += IntToStr(index);
  return key;
}

void addText(IBrevic* record, std::string_view name, std::string_view text) {
  // Numbering starts at 1, because a missing count reads as 0. The count is stored before the
  // text, so if the second write throws, the record counts a text it does not hold.
  const int n = countOf(record, name) + 1;
  putField(record, std::string(name) + "s", com::ComVariant(static_cast<int16_t>(n)));
  putField(record, numberedKey(name, n), com::ComVariant(text));
}

}  // namespace

void SetTitle(IBrevic* record, std::string_view title, int index) {
  CStdString text(title);
  // A negative index leaves the title unnumbered; 0 is a real number and is appended.
  if (index >= 0) text += IntToStr(index);
  putField(record, kTitleKey, com::ComVariant(std::string_view(text)));
}

CStdString GetTitle(IBrevic* record) { return VariantToString(field(record, kTitleKey), ""); }

int ProblemCount(IBrevic* record) { return countOf(record, kProblem); }
int CommandCount(IBrevic* record) { return countOf(record, kCommand); }
CStdString ProblemKey(int index) { return numberedKey(kProblem, index); }
CStdString CommandKey(int index) { return numberedKey(kCommand, index); }
void AddProblem(IBrevic* record, std::string_view text) { addText(record, kProblem, text); }
void AddCommand(IBrevic* record, std::string_view text) { addText(record, kCommand, text); }

int ShowProblems(IBrevic* record, std::string_view caption, unsigned type) {
  CStdString joined;
  const int count = ProblemCount(record);
  for (int n = 1; n <= count; ++n) {
    const com::ComVariant value = field(record, ProblemKey(n));
    const CStdString text = VariantToString(value, "");
    // Skipping empty texts also avoids doubled separators in the message. The box appears even
    // when no text remains.
    if (text.empty()) continue;
    if (!joined.empty()) joined += "\t\t";
    joined += text;
  }
  return MessageBoxStr(joined, caption, type);
}

// Takes the last number given out and returns the new one, so numbering runs on across elements
// and successive calls.
int CollectNumberedTexts(std::string_view prefix, IUnknown* object,
                         std::map<std::string, int>& numbers, int counter) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  switch (DispatchKind(object, &record, &collection)) {
    case KIND_RECORD: {
      const std::string plural = std::string(prefix) + "s";
      LONG size = 0;
      com::check(record->get_Size(&size), IID_IBrevic);
      for (LONG i = 0; i < size; ++i) {
        com::ComBSTR key;
        com::check(record->get_KeyAt(i, key.put()), IID_IBrevic);
        const std::string name = key.str();
        // The prefix must start at position 1, right after the leading mark. With prefix
        // "problem", "~problem2" passes, while "problems" has it at position 0 and is skipped, as
        // is a key containing the plural.
        if (name.find(prefix) != 1 || name.find(plural) != std::string::npos) continue;
        com::ComVariant value;
        com::check(record->get_ValueAt(i, value.put()), IID_IBrevic);
        // A repeated text keeps its latest number: A, B, A counted from 0 leaves A at 3 and B at
        // 2, and returns 3.
        numbers[VariantToString(value, "")] = ++counter;
      }
      break;
    }
    case KIND_COLLECTION: {
      LONG count = 0;
      com::check(collection->get_Count(&count), IID_IBrevics);
      for (LONG i = 0; i < count; ++i) {
        com::ComPtr<IDispatch> element;
        com::check(collection->Item(i, element.put()), IID_IBrevics);
        counter = CollectNumberedTexts(prefix, element.get(), numbers, counter);
      }
      break;
    }
    default: break;
  }
  return counter;
}
