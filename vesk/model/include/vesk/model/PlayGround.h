#pragma once

#include <string>

#include "vesk/model/DeviceContext.h"
#include "vesk/model/Geometry.h"
#include "vesk/model/ParameterBlock.h"
#include "vesk/model/VeskObject.h"

namespace vesk {

// The document's coordinate frame: it holds the parameter block and maps world
// coordinates of a view plane (0 plan X/Y, 1 side X/Z, 2 end Y/Z) to device
// units and back.
class PlayGround : public VeskObject, public ParameterBlock {
public:
  static const RuntimeClass classInfo;

  PlayGround() = default;
  explicit PlayGround(const ParameterBlock& block) : ParameterBlock(block) {}

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  double GetHorzMin(int plane) const { return boundary[HorzAxis(plane)].axisMin; }
  double GetHorzMax(int plane) const { return boundary[HorzAxis(plane)].axisMax; }
  double GetVertMin(int plane) const { return boundary[VertAxis(plane)].axisMin; }
  double GetVertMax(int plane) const { return boundary[VertAxis(plane)].axisMax; }
  // The default coordinate of world axis 0-2; 0 for any other axis.
  double GetAxisDefault(int axis) const;

  // Stores the mode (0 stands for MM_TEXT), applies it to the context and
  // returns it.
  int SetMapMode(DeviceContext& dc, int mode);
  // Takes the device's pixels per millimetre.
  void SetDeviceResolution(const DeviceContext& dc);
  bool HasDeviceResolution() const { return resolutionKnown; }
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
  // A coordinate at 3 decimals, without padding.
  static std::string FormatCoordinate(double value);
  // "( h ; v )" with each value formatted as above.
  static std::string FormatCoordinatePair(double h, double v);

  // 1 without fitting; else the smaller of the target/source ratios.
  double GetFitFactor() const;
  void ApplyFitFactor(int& x, int& y, int plane) const;

  // World axis shown horizontally, vertically in a plane.
  static int HorzAxis(int plane) { return plane == 2 ? 1 : 0; }
  static int VertAxis(int plane) { return plane == 0 ? 1 : 2; }

private:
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
