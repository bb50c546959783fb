#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ModelTesting.h"
#include "shared/util_trace.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/Point.h"

namespace vesk::test {

// A record under any class name and schema, written field by field by
// `body`: how tests build files of old versions and forged files.
class Forged : public VeskObject {
public:
  Forged(std::string_view name, unsigned schema, std::function<void(Archive&)> body)
      : name_(name), rtc_{name_, &VeskObject::classInfo, schema, nullptr}, body_(std::move(body)) {}
  Forged(const Forged&) = delete;
  Forged& operator=(const Forged&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return rtc_; }
  void Serialize(Archive& ar) override { body_(ar); }

private:
  std::string name_;
  RuntimeClass rtc_;
  std::function<void(Archive&)> body_;
};

// A document header of the default font and colour.
void WriteDocumentHeader(Archive& ar);
// The lists of a network record, each as an object list.
void WriteLists(Archive& ar, const std::vector<std::vector<VeskObject*>>& lists);
// A point added to the document's network under the name (long and short).
Point* AddPoint(CVeskDoc& document, const std::string& name);
// The document file's bytes, and the document read from such bytes.
Bytes DocumentBytes(CVeskDoc& document);
void ReadDocument(CVeskDoc& document, const Bytes& bytes);
Bytes Slice(const Bytes& bytes, std::size_t offset, std::size_t count);
Bytes TextBytes(std::string_view text);

// A fresh folder for the test's files, the debug trace and the message boxes.
class FileTest : public ModelTest {
protected:
  void SetUp() override;
  void TearDown() override;
  std::string TraceText();
  std::filesystem::path File(const std::string& name) const { return folder / name; }
  static void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
  static Bytes ReadFile(const std::filesystem::path& path);
  std::size_t FileCount() const;

  std::filesystem::path folder;
  ui::ScriptedUiService ui;
  std::unique_ptr<ui::ServiceScope> uiScope;
  std::ostringstream traceText;
  TraceStream trace{&traceText};
  TraceStream* previousTrace = nullptr;
};

}  // namespace vesk::test
