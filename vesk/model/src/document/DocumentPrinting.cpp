#include <ctime>
#include <string>

#include "shared/stdstring.h"
#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// The stored date as "%B %d, %Y" in local time.
std::string FormatDate(std::uint32_t date) {
  const std::time_t seconds = date;
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return {};
  char text[64];
  return std::strftime(text, sizeof text, "%B %d, %Y", &local) ? std::string(text) : std::string();
}

void DrawText(DeviceContext& dc, int x, int y, const std::string& text) {
  DrawTextWithFont(dc, x, y, text, nullptr, 0, 1.0);
}

// The text ending at the right edge of the page.
void DrawRightAligned(DeviceContext& dc, int y, const std::string& text) {
  DrawText(dc, dc.DeviceWidth() - dc.GetTextExtent(text).x, y, text);
}

// Symbol and name of a default object and observation of each class.
void DrawLegend(DeviceContext& dc, int& x, int y) {
  Station station;
  Point point;
  ScaleBar scaleBar;
  for (Object* object : {static_cast<Object*>(&station), static_cast<Object*>(&point),
                         static_cast<Object*>(&scaleBar)})
    object->DrawLegendEntry(dc, x, y, {});
  Distance distance;
  Direction direction;
  HeightDifference heightDifference;
  Triplet triplet;
  Relation relation;
  for (Observation* observation :
       {static_cast<Observation*>(&distance), static_cast<Observation*>(&direction),
        static_cast<Observation*>(&heightDifference), static_cast<Observation*>(&triplet),
        static_cast<Observation*>(&relation)})
    observation->DrawLegendEntry(dc, x, y, {});
}

// "page %d of %d" of the string table, filled by printf's rules.
std::string PageText(int page, int pageCount) {
  CStdString text;
  text.Format(ModelString(vesk_resources::IDS_PRINT_PAGE).c_str(), page, pageCount);
  return text;
}

}  // namespace

LogFont CVeskDoc::SelectTextFont(DeviceContext& dc, double scale) {
  dc.SetTextColor(textColour);
  return dc.SelectFont(FontHeightFromPoints(dc, textFont, scale));
}

void CVeskDoc::PreparePrinting(DeviceContext& dc) {
  monochromePrinter_ = dc.IsMonochrome();
  blackAndWhite_ = (playGround_ && playGround_->bwPrinting != 0) || monochromePrinter_;
  if (playGround_) playGround_->ApplyMapMode(dc);
  const LogFont previous = SelectTextFont(dc, 1.0);
  printMetrics_.lineHeight = dc.GetTextExtent("X").y;
  printMetrics_.headerHeight = 7 * printMetrics_.lineHeight;
  printMetrics_.footerHeight = 9 * printMetrics_.lineHeight;
  dc.SelectFont(previous);
}

void CVeskDoc::PrintReportPart(int part, DeviceContext& dc, int plane, const PrintInfo* info) {
  if (!playGround_) return;
  const PlayGround& frame = *playGround_;
  const LogFont previous = SelectTextFont(dc, 1.0);
  frame.ApplyMapMode(dc);
  const int line = printMetrics_.lineHeight;
  const int footer = dc.DeviceHeight() - printMetrics_.footerHeight;
  int x = 0;
  switch (part) {
    case 0:
      DrawText(dc, 0, footer + 6 * line, pathName_);
      if (info)
        DrawRightAligned(dc, footer + 6 * line, PageText(info->currentPage, info->pageCount));
      break;
    case 1:
      DrawText(dc, 0, 3 * line, frame.project);
      x = static_cast<int>(1.5 * dc.GetTextExtent(frame.project).x);
      DrawText(dc, x, 3 * line, frame.task);
      DrawRightAligned(dc, 3 * line, FormatDate(frame.date));
      break;
    case 2:
    case 3: {
      const bool upper = part == 2;
      const int y = upper ? printMetrics_.headerHeight - 2 * line : footer + 2 * line;
      const double vertical = upper ? frame.GetVertMax(plane) : frame.GetVertMin(plane);
      DrawText(dc, 0, y, PlayGround::FormatCoordinatePair(frame.GetHorzMin(plane), vertical));
      DrawRightAligned(dc, y, PlayGround::FormatCoordinatePair(frame.GetHorzMax(plane), vertical));
      break;
    }
    case 4:
    case 5: {
      const int y = footer + 4 * line;
      const std::string unit =
          FormatModelString(vesk_resources::IDS_PRINT_UNIT, {LengthUnitName(frame.lengthUnit)}) +
          "   ";
      DrawText(dc, 0, y, unit);
      x = dc.GetTextExtent(unit).x;
      DrawLegend(dc, x, y);
      // A list has no plane.
      if (part == 4) DrawRightAligned(dc, y, ViewPlaneName(plane));
      break;
    }
    case 6:
      if (frame.showEllipses != 0) ErrorEllipses::DrawLegend(dc, x, footer + 2 * line, frame.ellipseColour);
      break;
    default: break;
  }
  dc.SelectFont(previous);
}

}  // namespace vesk
