// Records in the plain stream form as the container reads them: any bytes are
// read or refused, and a record that was read writes out alike once more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "PlainStreamForm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brevic::PlainRecord record;
  if (!brevic::ReadPlainForm(std::span<const uint8_t>(data, size), record)) return 0;
  const auto written = brevic::PlainFormBytes(record);
  if (!written) std::abort();
  brevic::PlainRecord reread;
  if (!brevic::ReadPlainForm(*written, reread)) std::abort();
  const auto again = brevic::PlainFormBytes(reread);
  if (!again || *again != *written) std::abort();
  return 0;
}
