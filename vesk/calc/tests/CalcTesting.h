#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "brevic/IBrevic.h"
#include "com/dispatch.h"
#include "com/events.h"
#include "com/object.h"
#include "com/ptr.h"
#include "ostrel/IProject.h"

namespace vesk {
class Network;
class Station;
class Point;
class Triplet;
class VeskItem;
}  // namespace vesk

namespace vesk::test {

// A Project that files what it is handed by type, as the server does, and
// writes every line of what it is asked into `calls`: "RemoveAll",
// "Property istat I2 -2", "Property weightStationLocApx R8 10000",
// "AddItem Station S1", "AddItem Distance S1 -> P1", "Calculate 2". Its
// calculation gives each station, point and relation record the ellipse
// figures of `figures` and answers `code`, unless `onCalculate` answers
// instead. The call named by `failingCall` fails with the description
// "boom". One thread uses it at a time.
class ScriptedProject : public com::Object<com::WithoutTypeInfo<IProject>,
                                           com::ConnectionPointContainerImpl> {
public:
  ScriptedProject();

  HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }
  HRESULT get_Property(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT put_Property(BSTR name, VARIANT newVal) override;
  HRESULT Items(LONG type, IBrevics** ppItems) override;
  HRESULT Calculate(SHORT mode, SHORT* retVal) override;
  HRESULT ShowDetails() override { return Record("ShowDetails"); }
  HRESULT HideDetails() override { return E_NOTIMPL; }
  HRESULT SendFeedback(BSTR str) override;
  HRESULT get_LBound(SHORT, double*) override { return E_NOTIMPL; }
  HRESULT get_UBound(SHORT, double*) override { return E_NOTIMPL; }
  HRESULT AddItem(BSTR sType, IDispatch* pVal) override;
  HRESULT AddNetwork(IDispatch*) override { return E_NOTIMPL; }
  HRESULT RemoveAll() override;
  HRESULT Objects(IBrevic**) override { return E_NOTIMPL; }
  HRESULT SaveAs(BSTR) override { return E_NOTIMPL; }
  HRESULT LoadFrom(BSTR, VARIANT*) override { return E_NOTIMPL; }
  HRESULT CheckInput(SHORT*) override { return E_NOTIMPL; }
  HRESULT DoInput(VARIANT, VARIANT) override { return E_NOTIMPL; }
  HRESULT get_Results(SHORT, VARIANT*) override { return E_NOTIMPL; }
  HRESULT Fields(SHORT, BSTR*) override { return E_NOTIMPL; }

  // The records filed under a type id, in filing order.
  com::ComPtr<IBrevics> Filed(int typeId);
  // Files a record directly, as if the server had made it.
  void File(int typeId, IBrevic* record);
  // Fires the Feedback event, as the engine's lines do.
  void Fire(std::string_view line) { events_->fire(ostrel::dispid::FeedbackEvent, {com::ComVariant(line)}); }

  std::vector<std::string> calls;
  std::string folder;
  std::string failingCall;
  SHORT code = 0;
  std::function<SHORT()> onCalculate;
  // Major12, Minor12, Phi12 (radians), ... Phi23, sx1, sx2, sx3.
  std::vector<double> figures{0.004, 0.002, 0.5, 0.005, 0.001, 1.0, 0.006, 0.003, 1.5,
                              0.0011, 0.0012, 0.0013};

private:
  HRESULT Record(std::string call);

  com::ConnectionPoint* events_;
  std::map<int, com::ComPtr<IBrevics>> filed_;
};

// A Project made for the caller, as the bridge's factory makes one.
com::ComPtr<ScriptedProject> MakeScriptedProject();

// Objects and observations of a test network, named and placed; their
// measured values are those their ends' coordinates give.
Station& AddStation(Network& network, const std::string& name, double x, double y, double z);
Point& AddPoint(Network& network, const std::string& name, double x, double y, double z);
Triplet& AddTriplet(Network& network, VeskItem& from, VeskItem& to);

// A new empty record, and a record's field as text ("" when it has none).
com::ComPtr<IBrevic> NewRecord();
std::string FieldText(IBrevic* record, std::string_view key);

// Handles user-interface events until the condition holds; false when it did
// not within 20 s.
bool ProcessEventsUntil(const std::function<bool()>& condition);

}  // namespace vesk::test
