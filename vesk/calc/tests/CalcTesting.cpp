/*
 * Plays the calculation server in memory and builds the small networks the tests calculate. Calls
 * to put_Property, AddItem, RemoveAll and Calculate pass through Record, which logs them and can
 * make one fail before it takes effect. AddItem files records by type, Calculate writes ellipse
 * figures into those same records, and Items hands them back to the run. The program's main sets
 * up a class registry of its own before the tests start and removes it afterwards.
 */
#include "CalcTesting.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/errorinfo.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "data_util/FieldAccess.h"
#include "data_util/VariantHelpers.h"
#include "shared/ItemTypes.h"
#include "shared/stdstring.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

std::string VariantLine(const VARIANT& value) {
  switch (value.vt) {
    case VT_I2: return "I2 " + std::to_string(value.iVal);
    case VT_R8: {
      char text[64];
      std::snprintf(text, sizeof text, "R8 %.17g", value.dblVal);
      return text;
    }
    case VT_BSTR: return "BSTR " + com::ComVariant(value).toString();
    default: return "VT " + std::to_string(value.vt);
  }
}

// A record without a name is told by its ends, so a distance from S1 to P1 reads "S1 -> P1".
std::string RecordName(IBrevic* record) {
  const std::string name = FieldText(record, "name");
  if (!name.empty()) return name;
  return FieldText(record, "source") + " -> " + FieldText(record, "target");
}

}  // namespace

ScriptedProject::ScriptedProject() : events_(&addConnectionPoint(DIID__IProjectEvents)) {}

HRESULT ScriptedProject::Record(std::string call) {
  // Matches by prefix, so "AddItem Point" fails "AddItem Point P1". An empty prefix would match
  // every call, hence the second test. The failing call is logged too and is then the last entry.
  const bool fails = call.rfind(failingCall, 0) == 0 && !failingCall.empty();
  calls.push_back(std::move(call));
  return fails ? com::reportError(E_FAIL, IID_IProject, "boom") : S_OK;
}

HRESULT ScriptedProject::put_Property(BSTR name, VARIANT newVal) {
  const std::string key = com::ComBSTR(static_cast<const char16_t*>(name)).str();
  if (key == "folder") folder = com::ComVariant(newVal).toString();
  return Record("Property " + key + " " + VariantLine(newVal));
}

HRESULT ScriptedProject::AddItem(BSTR sType, IDispatch* pVal) {
  const std::string type = com::ComBSTR(static_cast<const char16_t*>(sType)).str();
  const com::ComPtr<IBrevic> record = com::ComPtr<IDispatch>(pVal).as<IBrevic>();
  const HRESULT recorded = Record("AddItem " + type + " " + RecordName(record.get()));
  if (FAILED(recorded)) return recorded;
  // A type name without an id is logged but not filed.
  if (const int typeId = CollectionStringIdFromName(type)) File(typeId, record.get());
  return S_OK;
}

HRESULT ScriptedProject::RemoveAll() {
  // A refused RemoveAll leaves the filed records as they were.
  const HRESULT recorded = Record("RemoveAll");
  if (SUCCEEDED(recorded)) filed_.clear();
  return recorded;
}

// The caller owns the reference it gets. A type with nothing filed gives an empty collection, not
// null.
HRESULT ScriptedProject::Items(LONG type, IBrevics** ppItems) {
  *ppItems = Filed(type).detach();
  return S_OK;
}

HRESULT ScriptedProject::Calculate(SHORT mode, SHORT* retVal) {
  const HRESULT recorded = Record("Calculate " + std::to_string(mode));
  if (FAILED(recorded)) return recorded;
  *retVal = onCalculate ? onCalculate() : code;
  // A refusal by the engine is an answer, not a failed call: the code goes out with S_OK and no
  // record gets an ellipse.
  if (*retVal != 0) return S_OK;
  // Paired with `figures` by index, so `figures` may hold at most these twelve values.
  static constexpr const char* keys[] = {"Major12", "Minor12", "Phi12", "Major13", "Minor13",
                                         "Phi13",   "Major23", "Minor23", "Phi23", "sx1",
                                         "sx2",     "sx3"};
  for (const int typeId : {IDS_STATION, IDS_POINT, IDS_RELATION}) {
    const com::ComPtr<IBrevics> records = Filed(typeId);
    LONG count = 0;
    records->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      com::ComPtr<IDispatch> element;
      records->Item(i, element.put());
      // The child is attached to the filed record itself, which is how a later Items call finds
      // it.
      const com::ComPtr<IBrevic> ellipse = NewChildItem(element.as<IBrevic>().get(), "ErrorEllipse");
      for (std::size_t k = 0; k < figures.size(); ++k) PutFieldDouble(ellipse.get(), keys[k], figures[k]);
    }
  }
  return S_OK;
}

HRESULT ScriptedProject::SendFeedback(BSTR str) {
  Fire(com::ComBSTR(static_cast<const char16_t*>(str)).str());
  return S_OK;
}

com::ComPtr<IBrevics> ScriptedProject::Filed(int typeId) {
  // A reference into the map, so that a collection made here stays filed for the next call.
  com::ComPtr<IBrevics>& records = filed_[typeId];
  if (!records) records = CreateBrevics();
  return records;
}

void ScriptedProject::File(int typeId, IBrevic* record) { Filed(typeId)->Add(record); }

com::ComPtr<ScriptedProject> MakeScriptedProject() { return com::makeObject<ScriptedProject>(); }

namespace {

template <class Kind>
Kind& AddObject(Network& network, const std::string& name, double x, double y, double z) {
  auto object = std::make_unique<Kind>();
  object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  object->position.SetXYZ(x, y, z);
  // The network owns the object from here on; the reference is good only as long as the network
  // keeps it.
  return *static_cast<Kind*>(network.AddObject(std::move(object), 1));
}

}  // namespace

Station& AddStation(Network& network, const std::string& name, double x, double y, double z) {
  return AddObject<Station>(network, name, x, y, z);
}

Point& AddPoint(Network& network, const std::string& name, double x, double y, double z) {
  return AddObject<Point>(network, name, x, y, z);
}

Triplet& AddTriplet(Network& network, VeskItem& from, VeskItem& to) {
  auto triplet = std::make_unique<Triplet>(&from, &to);
  for (const auto& component : triplet->GetComponentList())
    component->SetValue(triplet->ComputeValue(component->kind));
  return *static_cast<Triplet*>(network.AddObservation(std::move(triplet), 0));
}

com::ComPtr<IBrevic> NewRecord() { return CreateBrevic(); }

std::string FieldText(IBrevic* record, std::string_view key) {
  com::ComVariant value;
  com::check(record->get_Field(com::ComBSTR(key), value.put()));
  return value.isMissing() ? std::string() : std::string(VariantToString(value, ""));
}

bool ProcessEventsUntil(const std::function<bool()>& condition) {
  // The limit keeps a condition that never comes true from hanging the test program. It is looked
  // at only after the condition failed, so one that already holds returns true without handling
  // any event.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace vesk::test

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The servers this program creates, in a class registry of its own.
  const std::filesystem::path registry = std::filesystem::temp_directory_path() /
                                         ("vesk-calc-test-" + std::to_string(::getpid()) + ".reg");
  com::setRegistryPath(registry.string());
  // Without its modules no test could run properly, so a failed registration ends the program with
  // 1 before the first test.
  for (const char* module : {BREVIC_MODULE_PATH, OSTREL_MODULE_PATH, CORVANE_MODULE_PATH})
    if (com::registerModule(module) != S_OK) return 1;
  CStdString::SetDefaultModule(&vesk::ApplicationResources());
  ::testing::InitGoogleTest(&argc, argv);
  // Kept in a variable so that the registry file can go before the program returns the tests'
  // outcome.
  const int result = RUN_ALL_TESTS();
  std::filesystem::remove(registry);
  return result;
}
