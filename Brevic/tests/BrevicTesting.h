#pragma once

#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "shared/util_trace.h"

namespace brevic::testing {

// The strings of a VT_ARRAY|VT_VARIANT of VT_BSTR, in order.
std::vector<std::string> arrayTexts(const VARIANT& array);

// A record holding the given text fields.
com::ComPtr<IBrevic> recordWithKeys(std::initializer_list<const char*> keys);

// Collects the debug trace while it lives.
class TraceCapture {
public:
  TraceCapture() : previous_(std::exchange(GetTraceStream(), &stream_)) {}
  ~TraceCapture() { GetTraceStream() = previous_; }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  std::string text() {
    stream_.Flush();
    return output_.str();
  }

private:
  std::ostringstream output_;
  TraceStream stream_{&output_};
  TraceStream* previous_;
};

}  // namespace brevic::testing
