/*
 * Builds the text that lists the field names of one group. A fixed table pairs each name with a
 * group number, and a single pass over it keeps the entries whose number matches. The order of the
 * table is therefore the order a caller sees, and a name used in several groups has an entry for
 * each of them.
 */
#include "FieldMap.h"

#include <array>

namespace ostrel {

namespace {

struct FieldEntry {
  std::string_view name;
  int group;
};

// The size must equal the number of entries listed. A larger one would add entries with an empty
// name and group 0, which is FIELD_GLOBAL, and that group's text would then end in stray line
// breaks.
constexpr std::array<FieldEntry, 86> fieldMap{{
    {"", FIELD_NONE},
    {"typ", FIELD_INPUT},       {"sel", FIELD_INPUT},       {"name", FIELD_INPUT},
    {"source", FIELD_INPUT},    {"target", FIELD_INPUT},    {"X1", FIELD_INPUT},
    {"X2", FIELD_INPUT},        {"X3", FIELD_INPUT},        {"X1rot", FIELD_INPUT},
    {"X2rot", FIELD_INPUT},     {"X3rot", FIELD_INPUT},     {"h1", FIELD_INPUT},
    {"h2", FIELD_INPUT},        {"real", FIELD_INPUT},      {"std", FIELD_INPUT},
    {"d1", FIELD_INPUT},        {"d2", FIELD_INPUT},        {"d3", FIELD_INPUT},
    {"d1rot", FIELD_INPUT},     {"d2rot", FIELD_INPUT},     {"d3rot", FIELD_INPUT},
    {"sx1", FIELD_INPUT},       {"sx2", FIELD_INPUT},       {"sx3", FIELD_INPUT},
    {"sx1rot", FIELD_INPUT},    {"sx2rot", FIELD_INPUT},    {"sx3rot", FIELD_INPUT},
    {"statX1", FIELD_INPUT},    {"statX2", FIELD_INPUT},    {"statX3", FIELD_INPUT},
    {"statX1rot", FIELD_INPUT}, {"statX2rot", FIELD_INPUT}, {"statX3rot", FIELD_INPUT},
    {"ilump", FIELD_INPUT},     {"iprimary", FIELD_INPUT},
    {"sx1", FIELD_ELLIPSE},     {"sx2", FIELD_ELLIPSE},     {"sx3", FIELD_ELLIPSE},
    {"Major12", FIELD_ELLIPSE}, {"Minor12", FIELD_ELLIPSE}, {"Phi12", FIELD_ELLIPSE},
    {"Major13", FIELD_ELLIPSE}, {"Minor13", FIELD_ELLIPSE}, {"Phi13", FIELD_ELLIPSE},
    {"Major23", FIELD_ELLIPSE}, {"Minor23", FIELD_ELLIPSE}, {"Phi23", FIELD_ELLIPSE},
    {"i1", FIELD_OBJECT},       {"i2", FIELD_OBJECT},       {"i3", FIELD_OBJECT},
    {"x1", FIELD_OBJECT},       {"x2", FIELD_OBJECT},       {"x3", FIELD_OBJECT},
    {"sx1", FIELD_OBJECT},      {"sx2", FIELD_OBJECT},      {"sx3", FIELD_OBJECT},
    {"r1", FIELD_OBJECT},       {"r2", FIELD_OBJECT},       {"r3", FIELD_OBJECT},
    {"sr1", FIELD_OBJECT},      {"sr2", FIELD_OBJECT},      {"sr3", FIELD_OBJECT},
    {"x01", FIELD_OBJECT},      {"x02", FIELD_OBJECT},      {"x03", FIELD_OBJECT},
    {"selmes", FIELD_MEASUREMENT}, {"rmes", FIELD_MEASUREMENT}, {"srmes", FIELD_MEASUREMENT},
    {"dof", FIELD_GLOBAL},        {"s0", FIELD_GLOBAL},         {"s0post", FIELD_GLOBAL},
    {"s0dist", FIELD_GLOBAL},     {"s0postdist", FIELD_GLOBAL}, {"s0difh", FIELD_GLOBAL},
    {"s0postdifh", FIELD_GLOBAL}, {"s0dir1", FIELD_GLOBAL},     {"s0postdir1", FIELD_GLOBAL},
    {"s0dir2", FIELD_GLOBAL},     {"s0postdir2", FIELD_GLOBAL}, {"nobj", FIELD_GLOBAL},
    {"ntheo", FIELD_GLOBAL},      {"ndist", FIELD_GLOBAL},      {"ndifh", FIELD_GLOBAL},
    {"ndir1", FIELD_GLOBAL},      {"ndir2", FIELD_GLOBAL},
}};

}  // namespace

// FIELD_MEASUREMENT (3) gives selmes, rmes and srmes with a CR LF between them and none at the
// end. A number that no entry carries gives an empty text, and so does FIELD_NONE, whose one entry
// has an empty name.
std::string FieldNames(int group) {
  std::string names;
  for (const FieldEntry& entry : fieldMap) {
    if (entry.group != group) continue;
    // The break goes before a name, and only once there is text, so the first name gets none.
    if (!names.empty()) names += "\r\n";
    names += entry.name;
  }
  return names;
}

}  // namespace ostrel
