#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/VeskObject.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/PlaneMapping.h"

namespace vesk {

// The document's coordinate frame: it holds the parameter block and maps world
// coordinates of a view plane (0 plan X/Y, 1 side X/Z, 2 end Y/Z) to device
// units and back, sizes the drawing of a plane, fits it to windows and pages
// and draws its boundary frame.
class PlayGround : public VeskObject, public ParameterBlock {
public:
  static const RuntimeClass classInfo;

  PlayGround() = default;
  explicit PlayGround(const ParameterBlock& block) : ParameterBlock(block) {}

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }
  // Sets the archive's file version, then the block's record and the object
  // id part.
  void Serialize(Archive& ar) override;

  // This frame's block becomes a copy of the source's.
  void CopyParameters(const PlayGround& source);
  // A new frame holding a copy of this frame's block.
  std::unique_ptr<PlayGround> Clone() const;
  // Called after the ranges changed; nothing depends on it yet.
  void Invalidate() {}

  // The stored range of the plane's horizontal and vertical axis.
  double& GetHorzMin(int plane) { return boundary[HorzAxis(plane)].axisMin; }
  double& GetHorzMax(int plane) { return boundary[HorzAxis(plane)].axisMax; }
  double& GetVertMin(int plane) { return boundary[VertAxis(plane)].axisMin; }
  double& GetVertMax(int plane) { return boundary[VertAxis(plane)].axisMax; }
  double GetHorzMin(int plane) const { return boundary[HorzAxis(plane)].axisMin; }
  double GetHorzMax(int plane) const { return boundary[HorzAxis(plane)].axisMax; }
  double GetVertMin(int plane) const { return boundary[VertAxis(plane)].axisMin; }
  double GetVertMax(int plane) const { return boundary[VertAxis(plane)].axisMax; }
  double GetHorzRange(int plane) const { return GetHorzMax(plane) - GetHorzMin(plane); }
  double GetVertRange(int plane) const { return GetVertMax(plane) - GetVertMin(plane); }
  // The zoom factors of the plane's axes.
  double& GetHorzScalePtr(int plane) { return axisZoom[HorzAxis(plane)]; }
  double& GetVertScalePtr(int plane) { return axisZoom[VertAxis(plane)]; }
  DPoint GetPlaneScale(int plane) const;
  void SetPlaneScale(double horizontal, double vertical, int plane);
  // The default coordinate of world axis 0-2; 0 for any other axis.
  double GetAxisDefault(int axis) const;
  // Move the range so that it starts at `value`, keeping its width.
  void SetHorzMin(double value, int plane);
  void SetVertMin(double value, int plane);
  // Give the range the width `width`: a range on one side of zero keeps the
  // bound nearer to zero, one containing zero is scaled about zero. A width
  // that is not positive changes nothing.
  void SetHorzSpan(double width, int plane);
  void SetVertSpan(double width, int plane);

  // Stores the mode (0 stands for MM_TEXT), applies it to the context and
  // returns it.
  int SetMapMode(DeviceContext& dc, int mode);
  // Applies the stored mode to the context.
  void ApplyMapMode(DeviceContext& dc) const { dc.SetMapMode(mapMode); }
  // Takes the device's pixels per millimetre.
  void SetDeviceResolution(const DeviceContext& dc);
  bool HasDeviceResolution() const { return resolutionKnown; }
  // The next drawing measures the device again (the window changed).
  void ForgetDeviceResolution() { resolutionKnown = false; }
  // Device pixels per millimetre along x and y.
  DPoint GetPixelsPerMm() const { return {pixelsPerMmX, pixelsPerMmY}; }
  void SetFitSourceSize(int cx, int cy) { fitSourceSize = {cx, cy}; }
  // Fitting is on while the target is not (0, 0).
  void SetFitTargetSize(int cx, int cy);
  bool IsFitActive() const { return fitActive; }

  // Device units per world unit along the plane's horizontal and vertical axis.
  DPoint GetDeviceScale(int plane) const;
  // Signs of the device axes: +1 or -1 each.
  DevicePoint GetAxisSigns(int plane) const;
  // The margins in device pixels.
  DPoint GetMarginPixels() const;
  // World (horizontal, vertical) of device point (0, 0).
  DPoint GetOrigin(int plane) const;
  // What ToDevice maps the plane's points by, as the frame stands now.
  PlaneMapping MappingOf(int plane) const;
  // The device point of world plane coordinates (h, v), truncated toward
  // zero, fitted to the page while fitting is on.
  DevicePoint ToDevice(double h, double v, int plane) const;
  // World plane coordinates of a device point, unfitted and unrounded.
  DPoint FromDevice(int x, int y, int plane) const;

  // 1 without fitting or without a source size; else the smaller of the
  // target/source ratios as integer sizes compare them.
  double GetFitFactor() const;
  void ApplyFitFactor(int& x, int& y, int plane) const;
  // Size of the plane's whole drawing, margins included.
  DevicePoint GetLogicalExtent(int plane) const;
  // The plane's content area inside the margins.
  Rect GetDeviceRect(int plane) const;
  // Zoom factors (horizontal, vertical) that show a picture of the old size
  // (device units at the plane's zoom now) in the new size: mode 1 fills each
  // axis on its own; any other gives both axes one zoom, at which the whole
  // picture fits and fills the new size in one direction. False, and `out`
  // unchanged, when a size is below 1.
  bool FitScale(int oldCx, int oldCy, int newCx, int newCy, int plane, int mode, DPoint& out) const;

  // Step, first and last tick value of the plane's horizontal or vertical
  // axis; false, with no ticks, for a range that is not positive and finite.
  bool ComputeAxisTicks(bool horizontal, double& step, double& first, double& last,
                        int plane) const;
  // The tick values that ComputeAxisTicks describes, in order.
  std::vector<double> AxisTicks(bool horizontal, int plane) const;
  // The boundary frame; when printing with tick marks on, also the ticks and
  // their labels.
  void DrawFrame(DeviceContext& dc, int plane);

  // A coordinate at 3 decimals, without padding.
  static std::string FormatCoordinate(double value);
  // "( h ; v )" with each value formatted as above.
  static std::string FormatCoordinatePair(double h, double v);

  // World axis shown horizontally, vertically in a plane.
  static int HorzAxis(int plane) { return plane == 2 ? 1 : 0; }
  static int VertAxis(int plane) { return plane == 0 ? 1 : 2; }

private:
  static void SetSpan(double& minimum, double& maximum, double width);
  void DrawAxes(DeviceContext& dc, int plane);

  bool fitActive = false;
  bool resolutionKnown = false;
  // A sound starting resolution until a device is measured (96 dpi).
  double pixelsPerMmX = 96.0 / 25.4;
  double pixelsPerMmY = 96.0 / 25.4;
  int mapMode = MM_TEXT;
  DevicePoint fitTargetSize;
  DevicePoint fitSourceSize;
};

}  // namespace vesk
