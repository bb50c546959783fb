#pragma once

#include <cstdint>
#include <string>

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/items/VeskItem.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

class FieldBatch;

namespace vesk {

// What stations, points and scale bars share: coordinates and rotations with
// their states, the short name and abbreviation, the error ellipses of the
// last adjustment, the label's font and colour, and the symbol.
//
// Components 0-2 are X1, X2, X3 (the position), 3-5 X1rot, X2rot, X3rot (the
// rotation, in gon); their states are 0 fixed, 1 weighted, 2 unknown.
class Object : public VeskItem {
 public:
  static const RuntimeClass classInfo;
  static constexpr std::size_t nameWidth = 8;
  // symbolStyle bit that selects the marked image.
  static constexpr std::uint8_t symbolMarked = 4;

  Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // The short name is not empty.
  bool AssertValid() const override;
  // Position, rotation, names, symbol, ellipses, states, bitmaps, label and
  // present components, then the item part; older files as their version
  // holds them.
  void Serialize(Archive& ar) override;

  // SetDefaults, then everything but symbolStyle and the cursor.
  virtual void Assign(const Object& source);
  // "level" for a station whose X1rot and X2rot are fixed; empty otherwise.
  virtual std::string GetLevelText() const { return {}; }
  // The class's defaults; the class versions leave symbolStyle alone.
  virtual void SetDefaults();
  // 6 for stations, 3 for points and scale bars.
  virtual int ComponentCount() const { return 3; }

  // The state of component 0-5; other components reach a shared dummy.
  int& FixStateRef(int component);
  int GetComponentFlag(int component) const;
  void SetComponentFlag(int component, int value);
  // "Fix", "Wgt" or "Unk" for a present component; empty for an absent one
  // and for a state outside 0-2.
  std::string GetComponentStateName(int component);
  // X1, X2 and X3 are fixed.
  bool IsFullyFixed() const;
  Location& GetRotationBlock() { return rotation; }
  // Coordinate 0-5: the position's x, y, z, then the rotations.
  double GetCoordinate(int component) const;
  void SetCoordinate(int component, double value);

  // Brevic exchange: "name", then per component "X1".."X3rot" and
  // "statX1".."statX3rot". Rotations travel in radians (the server's, the
  // engine's and its files' unit) and are held in gon. Import refuses an item
  // without "name"; a field that does not convert throws com::ComError and
  // changes nothing.
  bool ImportFromItem(IBrevic* item, Network* network, int typeId) override;
  int ExportToItem(IBrevic* item, const ParameterBlock& block, int typeId) override;
  void ReadCoordinateFromItem(int component, IBrevic* item);
  void ReadStatFromItem(int component, IBrevic* item);
  void WriteCoordinateToItem(int component, FieldBatch& fields) const;
  void WriteStatToItem(int component, FieldBatch& fields) const;

  // The symbol rectangle: anchor (w/2 up, h/2 down) and size of the bitmap.
  void SetSymbolBitmap(int bitmapId);
  // The symbol's rectangle anchored at (x, y), scaled by `factor`.
  Rect GetSymbolRect(int x, int y, double factor) const;
  // Where the symbol goes in a printout: the printer's symbol size (the
  // block's image size factor in millimetres wide).
  Rect GetPrintSymbolRect(const DeviceContext& dc, int plane);
  void DrawSymbol(DeviceContext& dc, int plane);
  // The name (or abbreviation) right of the symbol.
  void DrawName(DeviceContext& dc, int plane, bool abbreviated);
  // The vector symbol in a box of the label's height, then the label; x moves
  // past both. An empty text stands for the kind's name, "name" for the
  // object's display name.
  void DrawLegendEntry(DeviceContext& dc, int& x, int y, const std::string& text);

  bool IsShown() const override;
  Rect GetBoundingRect(int plane) override;
  void Highlight(DeviceContext& dc, int plane, bool on) override;
  void DrawAt(DeviceContext& dc, int x, int y, int plane) override;

  // The byte members sit together, not each padded to the next member's
  // alignment: a network holds hundreds of thousands of objects.
  ShortName abbreviation{nameWidth};
  ErrorEllipses ellipses;
  Location rotation;
  int componentPresent[6] = {1, 1, 1, 1, 1, 1};
  // The six states in one word, only while old files are read.
  int packedStates = 0;
  int lumpIndex = 0;
  std::uint8_t symbolStyle = 0x80;
  std::uint8_t primaryFlag = 0;
  // Height 0: the block's text font. Colour 0: the block's text colour.
  LogFont labelFont;
  Colour labelColour = 0;
  // The view's add-mode cursor of the class; not stored.
  int addCursor = 0;
  int maskBitmap = 0;
  int markedBitmap = 0;
  int imageBitmap = 0;
  int fixedMarkedBitmap = 0;
  int fixedImageBitmap = 0;
  // Anchor x, anchor y, width, height of the symbol.
  Rect symbolRect;

 protected:
  // What a class sets by default: the short name (its type name followed by
  // "0"), the abbreviation, the symbol bitmaps (the same image marked or not;
  // 0 where a class has no image of a fully fixed object) with the symbol
  // rectangle of the mask, and the add-mode cursor.
  struct ClassDefaults {
    const char* abbreviation;
    int maskBitmap;
    int imageBitmap;
    int fixedImageBitmap;
    int cursor;
  };
  void SetClassDefaults(const ClassDefaults& defaults);
  // The symbol drawn with lines and fills into `r`; objects of no class draw
  // a triangle.
  virtual void DrawVectorSymbol(DeviceContext& dc, const Rect& r) const;
};

}  // namespace vesk
