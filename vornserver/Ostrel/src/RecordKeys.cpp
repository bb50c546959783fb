/*
 * Builds the record keys as constants at start-up, so reads can reuse their BSTRs. Initialisers of
 * statics in other source files must not use them, as the order across files is not fixed.
 */
#include "RecordKeys.h"

namespace ostrel {

namespace keys {
const RecordKey name(u"name"), source(u"source"), target(u"target"), typ(u"typ"), sel(u"sel"),
    ilump(u"ilump"), iprimary(u"iprimary"), h1(u"h1"), h2(u"h2"), real(u"real"), std(u"std"),
    problems(u"problems");
}  // namespace keys

// The four arrays below run in step: index 3 is X1rot here, then statX1rot, d1rot and sx1rot.
const std::array<RecordKey, 6> kCoordinateKeys{RecordKey(u"X1"),    RecordKey(u"X2"),
                                               RecordKey(u"X3"),    RecordKey(u"X1rot"),
                                               RecordKey(u"X2rot"), RecordKey(u"X3rot")};
const std::array<RecordKey, 6> kStatusKeys{RecordKey(u"statX1"),    RecordKey(u"statX2"),
                                           RecordKey(u"statX3"),    RecordKey(u"statX1rot"),
                                           RecordKey(u"statX2rot"), RecordKey(u"statX3rot")};
const std::array<RecordKey, 6> kCodeKeys{RecordKey(u"d1"),    RecordKey(u"d2"),
                                         RecordKey(u"d3"),    RecordKey(u"d1rot"),
                                         RecordKey(u"d2rot"), RecordKey(u"d3rot")};
const std::array<RecordKey, 6> kSigmaKeys{RecordKey(u"sx1"),    RecordKey(u"sx2"),
                                          RecordKey(u"sx3"),    RecordKey(u"sx1rot"),
                                          RecordKey(u"sx2rot"), RecordKey(u"sx3rot")};

// RecordIdentity finds a key by its address and tests kind by position, so this order must match
// the one in RecordIdentity::read.
const std::array<const RecordKey*, kIdentityKeyCount> kIdentityKeys{&keys::name, &keys::source, &keys::target, &keys::problems};

}  // namespace ostrel
