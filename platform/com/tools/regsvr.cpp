// vesk-regsvr: registers (or with -u unregisters) the classes of modules.

#include <cstdio>
#include <cstring>
#include <string>

#include "com/com_bstr.h"
#include "com/errorinfo.h"
#include "com/ptr.h"
#include "com/registry.h"

namespace {

// Returns the exit code 2 for main to pass on, apart from the 1 for a module that failed.
int usage() {
  std::fprintf(stderr, "usage: vesk-regsvr [-u] [--registry FILE] MODULE...\n");
  return 2;
}

// Prefers the description in the thread's error object, which GetErrorInfo also clears, so one
// module's text is not reported for the next. Without a description the HRESULT's general message
// is used.
std::string reason(HRESULT hr) {
  com::ComPtr<IErrorInfo> info;
  com::ComBSTR text;
  if (GetErrorInfo(0, info.put()) == S_OK) info->GetDescription(text.put());
  return text.length() ? text.str() : com::errorMessage(hr);
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "-u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[first], "--registry") == 0 && first + 1 < argc) {
      com::setRegistryPath(argv[++first]);
    } else {
      return usage();
    }
  }
  if (first == argc) return usage();
  int failures = 0;
  // A failing module is reported and the rest are still handled.
  for (int i = first; i < argc; ++i) {
    const HRESULT hr = unregister ? com::unregisterModule(argv[i]) : com::registerModule(argv[i]);
    if (FAILED(hr)) {
      std::fprintf(stderr, "vesk-regsvr: %s: %s\n", argv[i], reason(hr).c_str());
      ++failures;
    }
  }
  return failures ? 1 : 0;
}
