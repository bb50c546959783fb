#pragma once

#include <string>
#include <vector>

#include "Trace.h"
#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"

namespace brevic::testing {

// The strings of a VT_ARRAY|VT_VARIANT of VT_BSTR, in order.
std::vector<std::string> arrayTexts(const VARIANT& array);

// A record holding the given text fields.
com::ComPtr<IBrevic> recordWithKeys(std::initializer_list<const char*> keys);

// Collects trace lines while it lives.
class TraceCapture : public TraceSink {
public:
  TraceCapture() : previous_(setTraceSink(this)) {}
  ~TraceCapture() override { setTraceSink(previous_); }
  void write(std::string_view text) override { text_ += text; }
  const std::string& text() const { return text_; }

private:
  TraceSink* previous_;
  std::string text_;
};

}  // namespace brevic::testing
