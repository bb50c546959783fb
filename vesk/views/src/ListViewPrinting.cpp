// The list printed as a table whose columns are fixed shares of the page
// width, below the document's header and above its legend and footer.
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <span>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk/views/CVeskListView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The left edge of every data column after the name column, in percent of
// the page width, and 100 as the last right edge.
constexpr int objectEdges[] = {19, 29, 34, 44, 49, 59, 64, 71, 76, 83, 88, 95, 100};
constexpr int observationEdges[] = {19, 30, 41, 46, 57, 68, 73, 84, 95, 100};
constexpr int ellipseEdges[] = {19, 28, 37, 46, 55, 64, 73, 82, 91, 100};

// The table's first data columns, as many as a line fills: a line ends
// after its last value, with no empty ruled columns behind it.
std::span<const int> FirstColumns(std::span<const int> edges, std::size_t columns) {
  return edges.first(std::min(columns + 1, edges.size()));
}

// What a line of a kind fills: an object its coordinates and states, a
// station also its rotations where the list heads them; a height difference
// or a relation its first three columns; any other line the whole table.
std::span<const int> PrintedObjectColumns(bool rotations) {
  return FirstColumns(objectEdges, rotations ? 12 : 6);
}
std::span<const int> PrintedObservationColumns(int kind) {
  const bool three = kind == kindHeightDifference || kind == kindRelation;
  return FirstColumns(observationEdges, three ? 3 : 9);
}

// Draws at a running y on one page, in the columns of the current table.
class TablePen {
public:
  TablePen(DeviceContext& dc, int y, int lineHeight)
      : dc_(dc), y_(y), line_(lineHeight), blank_(dc.GetTextExtent(" ").x) {}

  int Y() const { return y_; }
  void Use(std::span<const int> edges) { edges_ = edges; }
  std::span<const int> Edges() const { return edges_; }
  std::size_t DataColumns() const { return edges_.size() - 1; }
  // Data column i lies between edge i and edge i + 1.
  int ColumnX(std::size_t i, bool left) const {
    const auto edge = [this](std::size_t e) { return edges_[e] * dc_.DeviceWidth() / 100; };
    return left ? edge(i) + blank_ : edge(i + 1) - blank_;
  }
  void Heading(std::size_t i, const std::string& text) {
    DrawTextWithFont(dc_, ColumnX(i, true), y_, text, nullptr, 0, 1.0);
  }
  void RightAligned(std::size_t i, const std::string& text) {
    DrawTextWithFont(dc_, ColumnX(i, false) - dc_.GetTextExtent(text).x, y_, text, nullptr, 0, 1.0);
  }
  // The column rules of one line; the pen moves down by it.
  void EndLine() {
    const Pen pen{PrintColour(dc_, 0, 0, 0, 0), 1};
    for (std::size_t i = 0; i + 1 < edges_.size(); ++i) {
      const int x = ColumnX(i, true) - blank_;
      dc_.DrawLine({x, y_}, {x, y_ + line_}, pen);
    }
    y_ += line_;
  }
  void HorizontalRule() {
    const Pen pen{PrintColour(dc_, 0, 0, 0, 0), 1};
    const int y = y_ + dc_.GetTextExtent(" ").y / 2;
    dc_.DrawLine({0, y}, {dc_.DeviceWidth(), y}, pen);
  }

private:
  DeviceContext& dc_;
  int y_;
  int line_;
  int blank_;
  std::span<const int> edges_ = objectEdges;
};

// The string without its last `cut` characters, then ".".
std::string Abbreviated(int id, std::size_t cut) {
  const std::string text = ModelString(id);
  return text.substr(0, text.size() > cut ? text.size() - cut : 0) + ".";
}

void ObjectLegend(DeviceContext& dc, int& x, int y) {
  Station station;
  Point point;
  ScaleBar scaleBar;
  station.DrawLegendEntry(dc, x, y, " ");
  point.DrawLegendEntry(dc, x, y, " ");
  scaleBar.DrawLegendEntry(dc, x, y, " ");
}

template <class Kind>
void ObservationLegend(DeviceContext& dc, int& x, int y) {
  Kind observation;
  observation.DrawLegendEntry(dc, x, y, " ");
}

void ValueHeadings(TablePen& pen, std::size_t first, int kind) {
  pen.Heading(first, Measurement::KindName(kind));
  pen.Heading(first + 1, Abbreviated(vesk_resources::IDS_STANDARD_DEVIATION, 6));
  pen.Heading(first + 2, Abbreviated(vesk_resources::IDS_LIST_METHOD, 2));
}

}  // namespace

std::vector<VeskItem*> CVeskListView::PrintedItems() const {
  const Network& network = document_.GetNetwork();
  if (IsNetworkCategory()) return network.GetAllObjectsList();
  if (rootText_ != NetworkRootText()) return {};
  return network.GetObjectsOfType(categoryText_);
}

bool CVeskListView::PrintsRotations() const {
  return IsNetworkCategory() || categoryText_ == ItemKindName(kindStation);
}

int CVeskListView::PrintHeader(DeviceContext* dc, int y, std::span<const int>* lastColumns) {
  const bool ellipses = ellipseMode_ && IsEllipseCategory();
  const bool objects = !ellipses && IsObjectCategory();
  const bool values = !ellipses && (ShowsDistances() || ShowsDirections());
  const bool heights = !ellipses && ShowsKind(kindHeightDifference);
  const bool relations = !ellipses && ShowsKind(kindRelation);
  const int lines = (ellipses ? 1 : 0) + objects + values + heights + relations;
  if (!dc) return lines;
  TablePen pen(*dc, y, document_.GetPrintMetrics().lineHeight);
  int x = 0;
  if (ellipses) {
    pen.Use(ellipseEdges);
    ObjectLegend(*dc, x, pen.Y());
    ObservationLegend<Relation>(*dc, x, pen.Y());
    std::size_t column = 0;
    for (int plane = 0; plane < 3; ++plane)
      for (const char* quantity : {"Major", "Minor", "Phi"})
        pen.Heading(column++, quantity + PlaneCaption(plane, false, true));
    pen.EndLine();
  }
  const bool rotations = PrintsRotations();
  if (objects) {
    pen.Use(PrintedObjectColumns(rotations));
    x = 0;
    ObjectLegend(*dc, x, pen.Y());
    const std::string status = ModelString(vesk_resources::IDS_LIST_STATUS);
    for (int axis = 0; axis < (rotations ? 6 : 3); ++axis) {
      const auto column = static_cast<std::size_t>(2 * axis);
      if (axis < 3) {
        pen.Heading(column, AxisLabel(axis, false));
      } else {
        // A rotation's heading carries the station symbol.
        Station station;
        int at = pen.ColumnX(column, true);
        station.DrawLegendEntry(*dc, at, pen.Y(), AxisLabel(axis, false));
      }
      pen.Heading(column + 1, status);
    }
    pen.EndLine();
  }
  if (values) {
    pen.Use(PrintedObservationColumns(kindTriplet));
    x = 0;
    if (ShowsDistances()) {
      ObservationLegend<Distance>(*dc, x, pen.Y());
      ValueHeadings(pen, 0, Measurement::kindDistance);
    }
    if (ShowsDirections()) {
      ObservationLegend<Direction>(*dc, x, pen.Y());
      ValueHeadings(pen, 3, Measurement::kindHorizontalAngle);
      ValueHeadings(pen, 6, Measurement::kindVerticalAngle);
    }
    pen.EndLine();
  }
  if (heights) {
    pen.Use(PrintedObservationColumns(kindHeightDifference));
    x = 0;
    ObservationLegend<HeightDifference>(*dc, x, pen.Y());
    ValueHeadings(pen, 0, Measurement::kindHeightDifference);
    pen.EndLine();
  }
  if (relations) {
    pen.Use(PrintedObservationColumns(kindRelation));
    x = 0;
    ObservationLegend<Relation>(*dc, x, pen.Y());
    for (int axis = 0; axis < 3; ++axis) pen.Heading(static_cast<std::size_t>(axis), AxisLabel(axis, false) + "std");
    pen.EndLine();
  }
  if (lastColumns && lines > 0) *lastColumns = pen.Edges();
  return lines;
}

int CVeskListView::PreparePrintList(DeviceContext& dc) {
  const CurrentDocumentScope current(&document_);
  printItems_ = PrintedItems();
  const PrintMetrics& metrics = document_.GetPrintMetrics();
  const int lineHeight = std::max(1, metrics.lineHeight);
  // The header lines, the horizontal rule's line and the rows share the
  // space between the document's header and footer.
  const int lines = (dc.DeviceHeight() - metrics.headerHeight - metrics.footerHeight) / lineHeight;
  printLinesPerPage_ = std::max(1, lines - PrintHeader(nullptr, 0, nullptr) - 1);
  const int rows = static_cast<int>(printItems_.size());
  return std::max(1, (rows + printLinesPerPage_ - 1) / printLinesPerPage_);
}

void CVeskListView::PrintListPage(DeviceContext& dc, int page) {
  const int first = (page - 1) * printLinesPerPage_;
  const int last = std::min(static_cast<int>(printItems_.size()), first + printLinesPerPage_);
  ResetDeviceMapping(dc);
  const LogFont previous = document_.SelectTextFont(dc, 1.0);
  const PrintMetrics& metrics = document_.GetPrintMetrics();
  // Two lines above the table, where a plane's print has its corners.
  DrawTextWithFont(dc, 0, metrics.headerHeight - 2 * metrics.lineHeight, PrintTitle(), nullptr, 0, 1.0);
  // The rule under the headings goes on with their columns, and with no more.
  std::span<const int> headed;
  const int headerLines = PrintHeader(&dc, metrics.headerHeight, &headed);
  TablePen pen(dc, metrics.headerHeight + headerLines * metrics.lineHeight, metrics.lineHeight);
  pen.Use(headed);
  pen.HorizontalRule();
  pen.EndLine();
  const bool ellipses = ellipseMode_ && IsEllipseCategory();
  const bool rotations = PrintsRotations();
  for (int i = first; i < last; ++i) {
    VeskItem& item = *printItems_[static_cast<std::size_t>(i)];
    const ListRow row = MakeListRow(item, document_, ellipses);
    pen.Use(row.IsEllipseRow() ? std::span<const int>(ellipseEdges)
            : item.IsObject()  ? PrintedObjectColumns(rotations && row.kind == kindStation)
                               : PrintedObservationColumns(row.kind));
    int x = 0;
    if (item.IsObject())
      static_cast<Object&>(item).DrawLegendEntry(dc, x, pen.Y(), row.name);
    else if (item.IsObservation())
      static_cast<Observation&>(item).DrawLegendEntry(dc, x, pen.Y(), row.name);
    for (std::size_t column = 0; column < pen.DataColumns(); ++column)
      pen.RightAligned(column, CellText(row, static_cast<int>(column) + 1, false));
    pen.EndLine();
  }
  dc.SelectFont(previous);
}

std::string CVeskListView::PrintTitle() const {
  const bool ellipses = ellipseMode_ && IsEllipseCategory();
  return FormatModelString(ellipses ? vesk_resources::IDS_PRINT_ELLIPSE_LIST : vesk_resources::IDS_PRINT_LIST,
                           {document_.GetTitle(), categoryText_});
}

void CVeskListView::OnPrint(DeviceContext& dc, const PrintInfo& info) {
  const CurrentDocumentScope current(&document_);
  document_.PrintReportPart(1, dc, 0, nullptr);
  PrintListPage(dc, info.currentPage);
  document_.PrintReportPart(5, dc, 0, nullptr);
  document_.PrintReportPart(0, dc, 0, &info);
}

void CVeskListView::PrintList(QPagedPaintDevice& device) {
  const CurrentDocumentScope current(&document_);
  QPainter painter(&device);
  DeviceContext dc(&painter, device.logicalDpiX(), device.logicalDpiY());
  dc.SetPrinting(true);
  document_.PreparePrinting(dc);
  PrintInfo info{1, PreparePrintList(dc)};
  for (; info.currentPage <= info.pageCount; ++info.currentPage) {
    if (info.currentPage > 1) device.newPage();
    OnPrint(dc, info);
  }
}

}  // namespace vesk
