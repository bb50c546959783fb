#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/items/VeskObject.h"
#include "vesk/model/painting/RectTracker.h"

struct IBrevic;

namespace vesk {

class DeviceContext;
class Network;
class Observation;
class ParameterBlock;
class VeskItem;

// A fixed-width short name: at most `width` characters, cut at a character
// boundary; width 0 stands for no short name. The document file stores it in
// its single-byte code page, so it holds only characters that page has.
class ShortName {
public:
  explicit ShortName(std::size_t width) : width_(width) {}
  const std::string& Text() const { return text_; }
  // A text with a character the file's code page lacks (within the width) is
  // refused with VeskException IDS_NAME_NOT_STORABLE, and the name stays.
  void Set(std::string_view text);
  std::size_t Width() const { return width_; }

private:
  std::size_t width_;
  std::string text_;
};

// Whatever files items by their short names or observations by their ends
// (the network they are in) hears of every change of them.
class ItemWatcher {
public:
  virtual void ShortNameChanged(VeskItem& item, std::string_view oldName) = 0;
  virtual void EndsChanged(Observation& observation, VeskItem* oldFrom, VeskItem* oldTo) = 0;

protected:
  ~ItemWatcher() = default;
};

// What every item of the model has: two names, a position, a tracker that
// marks it in a view, the shown and in-calculation flags, and the virtual
// interface through which views, the network and the item exchange handle any
// item.
class VeskItem : public VeskObject {
public:
  static const RuntimeClass classInfo;

  // Flag bits.
  static constexpr std::uint32_t flagShown = 1;
  static constexpr std::uint32_t flagInCalculation = 2;

  // Name modes of SetName: bit 0 forces the long name, bit 1 the short name.
  static constexpr int nameLong = 1;
  static constexpr int nameShort = 2;

  // An item without a short name.
  VeskItem() = default;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // Brevic exchange; the item itself reads and writes nothing. `ExportToItem`
  // returns the number of records written; `block` is that of the item's
  // document (its default models), passed so that an export on another
  // thread reads no user-interface state.
  virtual bool ImportFromItem(IBrevic* item, Network* network, int typeId);
  virtual int ExportToItem(IBrevic* item, const ParameterBlock& block, int typeId);
  virtual Location& GetLocation() { return position; }
  // Moves the position to a device point of `plane` of the current document.
  virtual void SetPosition(DevicePoint point, int plane);
  virtual void MoveBy(DevicePoint offset, int plane);
  // The tracker's rectangle becomes the bounding rectangle, converted to device
  // units when a context is given; returns it.
  virtual Rect UpdateTracker(int plane, const DeviceContext* dc);
  // Whether (x, y) lies on a shown item's box as drawn, handles included.
  virtual bool HitTest(int x, int y, int plane, const DeviceContext* dc);
  virtual Rect GetBoundingRect(int plane);
  virtual void Highlight(DeviceContext& dc, int plane, bool on);
  virtual bool IsShown() const { return (flags & flagShown) != 0; }
  virtual std::string GetTypeName() const { return {}; }
  virtual void DrawAt(DeviceContext& dc, int x, int y, int plane);

  // Mode bit 0 (or True Names on) sets the long name; bit 1 (or True Names
  // off) the short name, cut to the class's width. Classes without a short
  // name report the short part and change nothing. A short name SetShortName
  // refuses leaves both names as they were.
  void SetName(std::string_view text, int mode);
  // Mode 1 the long name; 0 the name True Names chooses; others the short.
  std::string GetName(int mode) const;
  // Empty, with a report, for a class without a short name.
  std::string GetShortName() const;
  // The short name alone, cut to the class's width, whatever True Names says;
  // reported for a class without one. Refused with VeskException, the name
  // unchanged, when the file could not store it (ShortName::Set) or when it
  // would leave an object without a short name (IDS_EMPTY_SHORT_NAME).
  void SetShortName(std::string_view text);
  // Characters of the class's short name; 0 for classes without one.
  std::size_t ShortNameWidth() const { return shortName_.Width(); }
  // The name shown for the item: its name by mode for classes with a short
  // name, the empty text for others.
  virtual std::string GetDisplayName(int mode) const;

  // The tracker's rectangle from the bounding rectangle, 2 device units wider
  // on every side, with the solid-outline bit set or cleared; the tracker is
  // drawn.
  void Select(DeviceContext& dc, int plane, bool on);
  // DrawAt inverting the destination, with no fill (drag images).
  void DrawInverted(DeviceContext& dc, int x, int y, int plane);
  bool IsInCalculation() const { return (flags & flagInCalculation) != 0; }

  // Flags (from version 7), the long name (from version 8), the object id part.
  void Serialize(Archive& ar) override;

  // The watcher (borrowed) told of changes of the short name and, for an
  // observation, of its ends; null for none. A copy of the item has none.
  void SetWatcher(ItemWatcher* watcher) { watcher_.watcher = watcher; }
  ItemWatcher* GetWatcher() const { return watcher_.watcher; }

  // The list view's row of the item while its sheet edits it; -1 none. First,
  // where it fills the base's last bytes.
  int listViewMark = -1;
  ItemTracker tracker;
  Location position;
  std::string name;
  // Counts the remaining drawings of a just located item's label.
  int locateMark = 0;
  std::uint32_t flags = flagShown | flagInCalculation;

protected:
  // An item whose class has a short name of `shortNameWidth` characters.
  explicit VeskItem(std::size_t shortNameWidth) : shortName_(shortNameWidth) {}

  // Every change of the short name of an item that may be watched passes
  // here; the text is checked as ShortName::Set checks it.
  void ChangeShortName(std::string_view text);

  // Width 0 for classes without a short name.
  ShortName shortName_{0};

  // The tracker's rectangle `box` (device units) with the `mark` style bit
  // set or cleared; the tracker is drawn.
  void DrawTrackerMark(DeviceContext& dc, const Rect& box, unsigned mark, bool on);
  // Select's tracker around a bounding rectangle found already.
  void SelectAround(DeviceContext& dc, Rect box, bool on);

private:
  // Not copied: a copy of an item is filed nowhere.
  struct WatcherLink {
    WatcherLink() = default;
    WatcherLink(const WatcherLink&) {}
    WatcherLink& operator=(const WatcherLink&) { return *this; }
    ItemWatcher* watcher = nullptr;
  };
  WatcherLink watcher_;
};

}  // namespace vesk
