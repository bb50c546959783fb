#pragma once

#include <optional>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "shared/stdstring.h"

struct IProject;

// Reading and normalising the fields of network items: the records in which
// stations, points and observations travel. Keys are compared exactly. A
// failing record call or a value that does not convert throws com::ComError,
// which these functions leave to their callers.

// Status of a coordinate component as the status fields hold it. An absent
// status field means ITEM_STATUS_UNKNOWN.
inline constexpr SHORT ITEM_STATUS_FIXED = 0;      // "FIX"
inline constexpr SHORT ITEM_STATUS_FLOATING = 1;   // "FLT"
inline constexpr SHORT ITEM_STATUS_UNKNOWN = 2;    // "UNK"

inline constexpr int ITEM_KIND_OBJECT = 0;  // has "name"
inline constexpr int ITEM_KIND_LINK = 1;    // has "source" and "target"
inline constexpr int ITEM_KIND_NONE = -1;

// Fixed-width names: one name gives 9 bytes (the name cut to 9, blank-padded);
// two names give 19 bytes, the first in bytes 1-9, a blank, the second in
// bytes 11-19. A cut never splits a UTF-8 character (the field is then padded).
// The part of a name that fits the engine's 9-byte names: its first 9 bytes,
// shortened so that no UTF-8 character is split.
std::string_view CutName(std::string_view name);
void FixedName(CStdString& text, std::string_view first,
               std::optional<std::string_view> second = std::nullopt);

int ItemKind(IBrevic* item);
// The text of "source" (end 1), "target" (end 2) or "name" (any other end).
CStdString ItemEndName(IBrevic* item, int end);
// The station or point at end 1 or 2 of element `index` of the Project's
// collection of observation type `typeId` (a string id or type index above 1),
// taken from the Project's Objects record. Throws E_INVALIDARG for a type that
// is no observation type and the failing call's error when the collection,
// the element or the object does not exist.
com::ComPtr<IBrevic> EndObject(IProject* project, int typeId, long index, int end);
com::ComPtr<IBrevic> SourceObject(IProject* project, int typeId, long index);
com::ComPtr<IBrevic> TargetObject(IProject* project, int typeId, long index);

// Component c of an item ("X1", "X2", "X3", "X1rot", "X2rot", "X3rot" for 1 to
// 6) as a double; E_INVALIDARG for c outside 1 to 6.
double CoordinateValue(int c, IBrevic* item);
// The smallest (maximum false) or largest coordinate c over the records that
// `objects` holds as its field values; 0.0 when it has no fields.
double ExtremeCoordinate(int c, IBrevic* objects, bool maximum);
// 0 to 5 for "X1" ... "X3rot", else -1.
int CoordinateIndex(std::string_view key);
// 0 to 5 for "statX1" ... "statX3rot", else -1.
int StatusIndex(std::string_view key);
// The status a value stands for: the texts "FIX", "FLT" and "UNK", or a
// non-text value that converts to a 16-bit integer; false for anything else.
bool StatusFromValue(const VARIANT& value, SHORT& status);
// Replaces the status texts "FIX", "FLT" and "UNK" of the status fields by the
// 16-bit integers 0, 1 and 2, and removes every status field that holds 2.
void ConvertStatusFields(IBrevic* item);

// The text of an automation string, empty for a null one.
CStdString toCString(BSTR text);
// The text of a value: empty for an error value (a missing field or argument),
// else the automation conversion to text, which throws com::ComError for a
// value without a text form.
CStdString toCString(const VARIANT& value);
