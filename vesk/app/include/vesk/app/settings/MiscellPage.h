#pragma once

#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"
#include "vesk/ui/PropPage.h"

class QCheckBox;
class QSlider;

namespace vesk {

class ColorSwatch;
class ParameterBlock;

// The "Miscellaneous" page: the colours of the observation kinds and
// ellipses, the text font and colour of drawings, and the printing
// settings. The colours of height differences, directions, distances,
// triplets and ellipses must differ from each other.
class MiscellPage : public PropPage {
public:
  explicit MiscellPage(ParameterBlock& block, QWidget* parent = nullptr);

  // The swatches and checks take the block's values.
  void Refresh();
  // Refuses, with message 61256, two equal observation or ellipse colours.
  bool OnApply() override;

  enum Swatch { textFont, heightDiff, direction, distance, triplet, ellipse, relEllipse, swatchCount };
  ColorSwatch* SwatchAt(Swatch which) const { return swatches_[which]; }
  QSlider* ImageSizeSlider() const { return imageSize_; }
  QCheckBox* BlackAndWhiteCheck() const { return blackAndWhite_; }

protected:
  void OnInitDialog() override;
  void DoDataExchange(Exchange direction) override;

private:
  bool ObservationColoursDiffer() const;

  ParameterBlock& block_;
  ColorSwatch* swatches_[swatchCount];
  QCheckBox* blackAndWhite_;
  QCheckBox* tickMarks_;
  QSlider* imageSize_;
  QSlider* nameSize_;
  int bwPrinting_ = 0;
  int tickMarksOn_ = 0;
};

}  // namespace vesk
