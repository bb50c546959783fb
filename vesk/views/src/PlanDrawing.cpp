#include "vesk/views/PlanDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <unordered_set>

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Around(DevicePoint p, int radius) {
  return {p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1};
}

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Where the items of one drawing can leave ink, each bound generous enough
// for pens, parallel offsets, ellipses and names, so that skipping an item
// whose bound misses the wanted rectangle never changes a pixel inside it.
class InkBounds {
public:
  InkBounds(const DeviceContext& dc, const PlayGround& frame, int plane)
      : dc_(dc), frame_(frame), plane_(plane) {
    const DPoint perMm = frame.GetPixelsPerMm();
    ellipsePixelsPerMetre_ = frame.ellipseScale * std::max(perMm.x, perMm.y);
    lineWidth_ = static_cast<int>(std::ceil(frame.LineWidthFor(dc)));
    textEm_ = std::abs(FontHeightFromPoints(dc, frame.textFont, 1.0).height);
  }

  Rect OfObject(Object& object) const {
    const DevicePoint p = object.position.ToDevice(dc_, plane_, 0);
    const Rect symbol = object.GetSymbolRect(p.x, p.y, 1.0);
    Rect bounds = symbol;
    bounds.Inflate(2);
    if (frame_.showEllipses) bounds = Union(bounds, Around(p, EllipseRadius(object.ellipses)));
    if (frame_.showNames || object.locateMark > 0) {
      const int em = object.labelFont.height != 0
                         ? std::abs(FontHeightFromPoints(dc_, object.labelFont, 1.0).height)
                         : textEm_;
      const int left = p.x + (symbol.right - symbol.left) / 2;
      const int length = static_cast<int>(std::max(object.GetName(0).size(), object.abbreviation.Text().size()));
      bounds = Union(bounds, {left - 2, p.y - 2, left + (length + 1) * em + 2, p.y + 2 * em + 2});
    }
    return bounds;
  }

  Rect OfObservation(Observation& observation) const {
    const DeviceLine line = observation.GetDeviceLine(plane_, dc_);
    Rect bounds = Rect{line.from.x, line.from.y, line.to.x, line.to.y}.Normalized();
    bounds.right += 1;
    bounds.bottom += 1;
    bounds.Inflate(lineWidth_ + 2);
    if (observation.IsRelation() && frame_.showRelEllipses) {
      const DevicePoint middle{(line.from.x + line.to.x) / 2, (line.from.y + line.to.y) / 2};
      const int offset = std::abs(line.from.x - line.to.x) + std::abs(line.from.y - line.to.y);
      bounds = Union(bounds, Around(middle, EllipseRadius(static_cast<Relation&>(observation)
                                                              .relativeEllipse) + offset));
    }
    return bounds;
  }

private:
  int EllipseRadius(const ErrorEllipses& ellipses) const {
    const double axis = std::max(std::abs(ellipses.major[plane_]), std::abs(ellipses.minor[plane_]));
    const double radius = axis * ellipsePixelsPerMetre_ + 3.0;
    return radius < 1e6 ? static_cast<int>(radius) : 1'000'000;
  }
  const DeviceContext& dc_;
  const PlayGround& frame_;
  int plane_;
  double ellipsePixelsPerMetre_;
  int lineWidth_;
  int textEm_;
};

// Cells of at least this many logical units, and at most this many along
// an axis, so that a plane zoomed far in keeps a small grid.
constexpr int smallestCell = 128;
constexpr int mostCells = 256;

int CellSpan(int extent) { return std::max(smallestCell, (std::abs(extent) + mostCells - 1) / mostCells); }

}  // namespace

PlanInkIndex::PlanInkIndex(const DeviceContext& dc, CVeskDoc& document, int plane) : plane_(plane) {
  const PlayGround* frame = document.GetPlayGround();
  if (!frame) return;
  const DevicePoint extent = frame->GetLogicalExtent(plane);
  cellSize_ = {CellSpan(extent.x), CellSpan(extent.y)};
  columns_ = std::abs(extent.x) / cellSize_.x + 1;
  rows_ = std::abs(extent.y) / cellSize_.y + 1;
  const InkBounds ink(dc, *frame, plane);
  const Network& network = document.GetNetwork();
  for (VeskItem* item : network.GetAllObjects()) {
    objects_.items.push_back(item);
    objects_.bounds.push_back(ink.OfObject(static_cast<Object&>(*item)));
  }
  for (VeskItem* item : network.GetAllObservations()) {
    observations_.items.push_back(item);
    observations_.bounds.push_back(ink.OfObservation(static_cast<Observation&>(*item)));
  }
  Fill(objects_);
  Fill(observations_);
}

Rect PlanInkIndex::CellsOf(const Rect& r) const {
  const auto column = [this](int x) { return std::clamp(x / cellSize_.x, 0, columns_ - 1); };
  const auto row = [this](int y) { return std::clamp(y / cellSize_.y, 0, rows_ - 1); };
  return {column(r.left), row(r.top), column(r.right), row(r.bottom)};
}

void PlanInkIndex::Fill(Layer& layer) {
  layer.cells.assign(static_cast<std::size_t>(columns_) * rows_, {});
  for (std::size_t i = 0; i < layer.bounds.size(); ++i) {
    const Rect c = CellsOf(layer.bounds[i]);
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x)
        layer.cells[static_cast<std::size_t>(y) * columns_ + x].push_back(static_cast<int>(i));
  }
}

bool PlanInkIndex::Meeting(const Layer& layer, const Rect& area, const std::vector<VeskItem*>& list,
                           std::vector<VeskItem*>& found) const {
  std::vector<int> positions;
  const Rect c = CellsOf(area);
  const long covered = static_cast<long>(c.right - c.left + 1) * (c.bottom - c.top + 1);
  if (covered * 4 >= static_cast<long>(columns_) * rows_) {
    // Most of the grid: one pass over the bounds is cheaper than the cells.
    for (std::size_t i = 0; i < layer.bounds.size(); ++i)
      if (Overlap(layer.bounds[i], area)) positions.push_back(static_cast<int>(i));
  } else {
    for (int y = c.top; y <= c.bottom; ++y)
      for (int x = c.left; x <= c.right; ++x)
        for (const int i : layer.cells[static_cast<std::size_t>(y) * columns_ + x])
          if (Overlap(layer.bounds[i], area)) positions.push_back(i);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  }
  found.clear();
  for (const int i : positions) {
    const auto at = static_cast<std::size_t>(i);
    if (at >= list.size() || list[at] != layer.items[at]) return false;
    found.push_back(list[at]);
  }
  return layer.items.size() == list.size();
}

bool PlanInkIndex::ObjectsMeeting(const Rect& area, const std::vector<VeskItem*>& list,
                                  std::vector<VeskItem*>& found) const {
  return Meeting(objects_, area, list, found);
}

bool PlanInkIndex::ObservationsMeeting(const Rect& area, const std::vector<VeskItem*>& list,
                                       std::vector<VeskItem*>& found) const {
  return Meeting(observations_, area, list, found);
}

namespace {

// The items lie scattered in memory, and a frame's recording looks at each
// once: its loads miss the cache, one after the other. Asked for well
// before they are drawn, the lines an item's drawing reads arrive while the
// items before it are drawn. An item is asked for at `farAhead`, what it
// points to (an observation's ends) at `nearAhead`, when the item has come.
constexpr std::size_t farAhead = 16;
constexpr std::size_t nearAhead = 8;

void Prefetch(const void* address) { __builtin_prefetch(address, 0, 3); }

// The least and greatest components of a plane's positions.
struct Extent {
  double left = std::numeric_limits<double>::infinity();
  double right = -std::numeric_limits<double>::infinity();
  double top = std::numeric_limits<double>::infinity();
  double bottom = -std::numeric_limits<double>::infinity();

  void Add(const Extent& other) {
    left = std::min(left, other.left);
    right = std::max(right, other.right);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
  }
};

Extent ExtentOf(const ItemList& objects, std::size_t first, std::size_t last, int plane) {
  Extent extent;
  for (std::size_t i = first; i < last; ++i) {
    // The objects lie scattered in memory: each position asked for ahead.
    if (i + farAhead < last) Prefetch(&objects[i + farAhead]->position);
    const Location& at = objects[i]->position;
    extent.left = std::min(extent.left, at.HorzComponent(plane));
    extent.right = std::max(extent.right, at.HorzComponent(plane));
    extent.top = std::min(extent.top, at.VertComponent(plane));
    extent.bottom = std::max(extent.bottom, at.VertComponent(plane));
  }
  return extent;
}

// Below this many objects their extent is found on the calling thread.
constexpr std::size_t smallestSharedExtent = 4096;

// Whether the area holds every object's position. The sightings between
// them then lie inside too, and the few names and ellipses reaching out are
// cut off where the picture is played: testing each item against the area
// would only cost (twice the mapping of every sighting's ends). It runs
// before any part can start, so a long list is walked in slices on the
// request's threads (the least and greatest are the same in any order).
bool HoldsEveryObject(const Rect& area, const PlayGround& frame, const Network& network, int plane,
                      const PlanDrawingRequest& request) {
  const ItemList& objects = network.GetAllObjects();
  if (objects.empty()) return true;
  Extent extent;
  const std::size_t slices = std::min(static_cast<std::size_t>(std::max(request.partCount, 1)),
                                      objects.size() / smallestSharedExtent);
  if (request.runParts && slices >= 2) {
    std::vector<Extent> parts(slices);
    request.runParts(static_cast<int>(slices), [&](int index) {
      const auto slice = static_cast<std::size_t>(index);
      parts[slice] = ExtentOf(objects, objects.size() * slice / slices, objects.size() * (slice + 1) / slices, plane);
    });
    for (const Extent& part : parts) extent.Add(part);
  } else {
    extent = ExtentOf(objects, 0, objects.size(), plane);
  }
  // The mapping keeps the order along each axis, or reverses it.
  const DevicePoint a = frame.ToDevice(extent.left, extent.top, plane);
  const DevicePoint b = frame.ToDevice(extent.right, extent.bottom, plane);
  const Rect box = Rect{a.x, a.y, b.x, b.y}.Normalized();
  return area.left <= box.left && box.right < area.right && area.top <= box.top && box.bottom < area.bottom;
}

// Below this many items a list is recorded in one piece.
constexpr std::size_t smallestPartedList = 512;

// The lines of an object that its drawing, or that of a sighting to it, reads.
void PrefetchObject(const VeskItem* item) {
  const auto& object = static_cast<const Object&>(*item);
  Prefetch(&object);
  Prefetch(&object.flags);
  Prefetch(&object.position);
  Prefetch(&object.componentPresent);
}

struct Lookahead {
  void (*far)(const VeskItem&);
  void (*near)(const VeskItem&);
};

const Lookahead observationLookahead{
    [](const VeskItem& item) {
      const auto& observation = static_cast<const Observation&>(item);
      Prefetch(&observation);
      Prefetch(&observation.flags);
      Prefetch(&observation.from);
    },
    [](const VeskItem& item) {
      const auto& observation = static_cast<const Observation&>(item);
      if (observation.from) PrefetchObject(observation.from);
      if (observation.to) PrefetchObject(observation.to);
    }};

const Lookahead objectLookahead{
    [](const VeskItem& item) {
      PrefetchObject(&item);
      const auto& object = static_cast<const Object&>(item);
      Prefetch(&object.ellipses);
      Prefetch(&object.symbolRect);
    },
    [](const VeskItem&) {}};

// Draws items[first, last) in order, asking for each item's memory ahead.
template <class DrawOne>
void DrawAhead(const ItemList& items, std::size_t first, std::size_t last, const Lookahead& ahead,
               DrawOne&& drawOne) {
  for (std::size_t i = first; i < last; ++i) {
    if (i + farAhead < last) ahead.far(*items[i + farAhead]);
    if (i + nearAhead < last) ahead.near(*items[i + nearAhead]);
    drawOne(*items[i]);
  }
}

// Draws lists of items, each in order: into the context, or, a long list
// while recording, in consecutive parts recorded on the request's threads.
// A list's parts take their places in the recording when it is added, and
// the parts of all lists are recorded at once when finished, so that the
// threads wait for each other once (what is drawn between the lists here
// meanwhile reads nothing the parts write).
class ListDrawing {
public:
  using Draw = std::function<void(DeviceContext&, VeskItem&)>;

  ListDrawing(DeviceContext& dc, const PlanDrawingRequest& request) : dc_(dc), request_(request) {}

  // The list and `draw` must live until Finish.
  void Add(const ItemList& items, const Draw& draw, const Lookahead& ahead) {
    PaintRecording* recording = dc_.Recording();
    const std::size_t count =
        std::min(static_cast<std::size_t>(std::max(request_.partCount, 1)), items.size() / smallestPartedList);
    if (!recording || !request_.runParts || count < 2) {
      DrawAhead(items, 0, items.size(), ahead, [&](VeskItem& item) { draw(dc_, item); });
      return;
    }
    for (std::size_t i = 0; i < count; ++i) {
      PaintRecording& part = recording->AddPart();
      parts_.push_back({&part, dc_.ForPart(part), &items, items.size() * i / count,
                        items.size() * (i + 1) / count, &draw, &ahead});
    }
  }

  void Finish() {
    if (parts_.empty()) return;
    const PaintRecording& whole = *dc_.Recording();
    CVeskDoc* const current = GetCurrentDocument();
    request_.runParts(static_cast<int>(parts_.size()), [&](int index) {
      const LentDocumentScope lent(current);
      Part& part = parts_[static_cast<std::size_t>(index)];
      part.recording->Restart(whole.DeviceSize(), whole.DotsPerInchX(), whole.DotsPerInchY());
      DrawAhead(*part.items, part.first, part.last, *part.ahead,
                [&](VeskItem& item) { (*part.draw)(part.context, item); });
      part.recording->MakeIndex();
    });
    parts_.clear();
  }

private:
  struct Part {
    PaintRecording* recording;
    DeviceContext context;
    const ItemList* items;
    std::size_t first;
    std::size_t last;
    const Draw* draw;
    const Lookahead* ahead;
  };
  DeviceContext& dc_;
  const PlanDrawingRequest& request_;
  std::vector<Part> parts_;
};

// The frame's mapping of the plane held by the context while the lists are
// drawn: every item maps its points a few times a frame, each time the same
// way (the frame does not change while it is drawn).
class MappingHeld {
public:
  MappingHeld(DeviceContext& dc, const PlayGround& frame, int plane) : dc_(dc), before_(dc.Held()) {
    // Without a measured device the frame's own mapping reports it.
    if (frame.HasDeviceResolution()) dc.HoldMapping({&frame, plane, frame.MappingOf(plane)});
  }
  ~MappingHeld() { dc_.HoldMapping(before_); }
  MappingHeld(const MappingHeld&) = delete;
  MappingHeld& operator=(const MappingHeld&) = delete;

private:
  DeviceContext& dc_;
  HeldMapping before_;
};

}  // namespace

void DrawPlanContents(DeviceContext& dc, CVeskDoc& document, const PlanDrawingRequest& request) {
  PlayGround* frame = document.GetPlayGround();
  if (!frame) return;
  const int p = request.plane;
  Network& network = document.GetNetwork();
  ErrorEllipses::ResetDrawnMaxima();
  const InkBounds ink(dc, *frame, p);
  // The items of a list that may leave ink in the wanted rectangle: those the
  // index finds there, or else every item, each skipped where it is drawn
  // (on the parts' threads) when its bounds miss the rectangle.
  const bool indexed = request.index && request.wanted && request.index->Plane() == p;
  const bool holdsAll = request.wanted && !indexed && HoldsEveryObject(*request.wanted, *frame, network, p, request);
  struct Wanted {
    std::vector<VeskItem*> meeting;
    bool found = false;
  };
  Wanted observations;
  Wanted objects;
  const auto itemsOf = [&](Wanted& wanted, const ItemList& list, auto indexQuery) -> const ItemList& {
    wanted.found = indexed && (request.index->*indexQuery)(*request.wanted, list, wanted.meeting);
    return wanted.found ? wanted.meeting : list;
  };
  const auto tested = [&](const Wanted& wanted) { return request.wanted && !wanted.found && !holdsAll; };
  std::unordered_set<const VeskItem*> selected;
  if (request.selection) selected.insert(request.selection->begin(), request.selection->end());

  if (frame->showBoundary) frame->DrawFrame(dc, p);
  const Drawing& drawing = document.GetDrawing();
  if (frame->showDrawing) drawing.Draw(dc, p, request.wanted);
  const MappingHeld mapping(dc, *frame, p);
  ListDrawing lists(dc, request);
  const ListDrawing::Draw drawObservation = [&](DeviceContext& context, VeskItem& item) {
    auto& observation = static_cast<Observation&>(item);
    if (tested(observations) && !Overlap(ink.OfObservation(observation), *request.wanted)) return;
    network.DrawObservation(context, observation, p, selected.contains(&item));
  };
  lists.Add(itemsOf(observations, network.GetAllObservations(), &PlanInkIndex::ObservationsMeeting),
            drawObservation, observationLookahead);
  if (!dc.IsPrinting()) {
    if (request.selection)
      for (VeskItem* item : *request.selection)
        if ((item->IsObject() || item->IsDxfElement()) && frame->IsItemShown(*item))
          item->Highlight(dc, p, true);
    if (request.picked)
      for (VeskItem* item : *request.picked) item->Select(dc, p, true);
  }
  drawing.DrawMarked(dc, p);
  const ListDrawing::Draw drawObject = [&](DeviceContext& context, VeskItem& item) {
    auto& object = static_cast<Object&>(item);
    if (tested(objects) && !Overlap(ink.OfObject(object), *request.wanted)) return;
    network.DrawObjectExtras(context, object, p, false);
  };
  lists.Add(itemsOf(objects, network.GetAllObjects(), &PlanInkIndex::ObjectsMeeting), drawObject, objectLookahead);
  lists.Finish();
}

}  // namespace vesk
