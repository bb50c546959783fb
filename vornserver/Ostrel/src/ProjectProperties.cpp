// The Project's run settings by name.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "CProject.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "ostrel_resources_strings.h"
#include "shared/stdstring.h"

namespace ostrel {

namespace {

// A setting: an int of the engine project (passed as VT_I2) or a weight.
struct Setting {
  // The key as clients spell it, though sameName ignores its case; it also names the setting in
  // refusal texts.
  std::string_view name;
  // A row sets just one of the two member pointers. The code tests integer and otherwise
  // dereferences weight unasked, so a row with neither would be undefined behaviour.
  int project::*integer = nullptr;
  double CProject::Weights::*weight = nullptr;
};

// findSetting searches this table for both get_Property and put_Property, so a new row makes a
// setting readable and writable at once.
constexpr Setting settings[] = {
    {"dim", &project::dim},
    {"istat", &project::istat},
    {"weightTargetLocFix", nullptr, &CProject::Weights::targetLocFix},
    {"weightTargetLocApx", nullptr, &CProject::Weights::targetLocApx},
    {"weightStationLocFix", nullptr, &CProject::Weights::stationLocFix},
    {"weightStationLocApx", nullptr, &CProject::Weights::stationLocApx},
    {"weightStationRotFix", nullptr, &CProject::Weights::stationRotFix},
    {"weightStationRotApx", nullptr, &CProject::Weights::stationRotApx},
};
constexpr std::string_view typesOfItems = "typesOfItems";
// The folder the runs write their listing and reports into; empty for the
// current directory.
constexpr std::string_view folder = "folder";

// The four-iterator std::equal also compares the lengths, so "dim" does not match "dimension". The
// casts are needed because std::tolower is undefined for a negative char.
bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// The result points into the static table and stays valid. It is null for an unknown name, and
// also for typesOfItems and folder, which have no row.
const Setting* findSetting(std::string_view name) {
  const auto found = std::find_if(std::begin(settings), std::end(settings),
                                  [&](const Setting& s) { return sameName(s.name, name); });
  return found == std::end(settings) ? nullptr : found;
}

// Why a value the setting takes cannot be stored: a dimension the engine does
// not run, or an a-priori deviation of weighted coordinates or rotations that
// is no positive number (0 would hold every such coordinate).
std::optional<std::string> refusalOf(const Setting& setting, const com::ComVariant& value) {
  // Expects a value already converted to the setting's type: iVal and dblVal share storage, so the
  // wrong one would read garbage. A dim of 4 is refused, 3 passes.
  CStdString text;
  if (setting.integer == &project::dim && (value.iVal < 1 || value.iVal > 3)) {
    text.Format(ostrel_resources::IDS_DIMENSION, static_cast<int>(value.iVal));
    return text;
  }
  // An integer setting has a null weight pointer, which equals neither member, so dblVal is not
  // read for it.
  const bool apriori = setting.weight == &CProject::Weights::stationLocApx ||
                       setting.weight == &CProject::Weights::stationRotApx;
  // Written as a negated comparison so that NaN, which is not greater than 0, is refused along
  // with 0 and -1; infinity falls to isfinite.
  if (apriori && !(value.dblVal > 0.0 && std::isfinite(value.dblVal))) {
    text.Format(ostrel_resources::IDS_WEIGHT, std::string(setting.name).c_str(), value.toString().c_str());
    return text;
  }
  return std::nullopt;
}

}  // namespace

HRESULT CProject::get_Property(BSTR name, VARIANT* pVal) {
  if (!pVal) return E_POINTER;
  // Frees what the caller's VARIANT holds, so it must come in initialised. An unknown name then
  // leaves it empty and still returns S_OK.
  VariantClear(pVal);
  const CStdString key(static_cast<const char16_t*>(name));
  if (sameName(key, typesOfItems)) {
    *pVal = com::ComVariant(static_cast<int16_t>(TYPE_COLLECTION_COUNT)).detach();
  } else if (sameName(key, folder)) {
    *pVal = com::ComVariant(std::string_view(folder_)).detach();
  } else if (const Setting* setting = findSetting(key)) {
    *pVal = (setting->integer
                 ? com::ComVariant(static_cast<int16_t>((*project_).*(setting->integer)))
                 : com::ComVariant(weights_.*(setting->weight)))
                .detach();
  }
  return S_OK;
}

HRESULT CProject::put_Property(BSTR name, VARIANT newVal) {
  const CStdString key(static_cast<const char16_t*>(name));
  const Setting* setting = findSetting(key);
  const bool isFolder = sameName(key, folder);
  // An unknown name is ignored without an error, and so is typesOfItems, which can be read but not
  // set.
  if (!setting && !isFolder) return S_OK;
  const VARTYPE type = isFolder ? VT_BSTR : setting->integer ? VT_I2 : VT_R8;
  com::ComVariant value;
  // Converts into a local, so a failure leaves the stored setting as it was. The text "2" becomes
  // 2 for dim, while 70000 overflows VT_I2 and is refused.
  if (FAILED(VariantChangeType(value.put(), &newVal, 0, type))) {
    CStdString text;
    text.Format(ostrel_resources::IDS_PROPERTY_TYPE,
                std::string(isFolder ? folder : setting->name).c_str(),
                type == VT_BSTR ? "a text" : type == VT_I2 ? "a 16-bit integer" : "a number");
    return com::reportError(E_INVALIDARG, IID_IProject, text);
  }
  // Must come before the lines below, which dereference setting: it is null for the folder.
  if (isFolder) {
    folder_ = value.toString();
    return S_OK;
  }
  if (const std::optional<std::string> refusal = refusalOf(*setting, value))
    return com::reportError(E_INVALIDARG, IID_IProject, *refusal);
  if (setting->integer)
    (*project_).*(setting->integer) = value.iVal;
  else
    weights_.*(setting->weight) = value.dblVal;
  return S_OK;
}

}  // namespace ostrel
