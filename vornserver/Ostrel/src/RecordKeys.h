#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "com/com_bstr.h"

namespace ostrel {

// A record key made into a BSTR once, so that reading a record by it
// allocates nothing for the key.
class RecordKey {
public:
  explicit RecordKey(std::u16string_view text) : bstr_(text) {}
  std::u16string_view text() const { return bstr_.view(); }
  BSTR bstr() const { return bstr_.get(); }

private:
  com::ComBSTR bstr_;
};

// The keys the engine's rows are filled from.
namespace keys {
extern const RecordKey name, source, target, typ, sel, ilump, iprimary, h1, h2, real, std,
    problems;
}  // namespace keys

// The keys of the six coordinate components of a station (points use the first
// three): value, status, explicit status code and explicit a-priori sigma.
extern const std::array<RecordKey, 6> kCoordinateKeys;
extern const std::array<RecordKey, 6> kStatusKeys;
extern const std::array<RecordKey, 6> kCodeKeys;
extern const std::array<RecordKey, 6> kSigmaKeys;

// The keys that name a record ("name", "source", "target") and its
// "problems", in the order a record's identity keeps them.
inline constexpr std::size_t kIdentityKeyCount = 4;
extern const std::array<const RecordKey*, kIdentityKeyCount> kIdentityKeys;

}  // namespace ostrel
