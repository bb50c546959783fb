/*
 * Edits the colours and font of drawings and four printing options. Refresh loads the swatches and
 * check boxes from the parameter block, while OnInitDialog sets the two size sliders. Edits stay
 * in the swatches, members and sliders until OnApply, which first refuses equal observation
 * colours and then writes everything to the block together.
 */
#include "vesk/app/settings/MiscellPage.h"

#include <cmath>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/app/settings/ColorSwatch.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/ui/FontColourDialogs.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace vesk_resources;

// Read with the swatch index, so the entries must follow the order of the swatch constants and
// number swatchCount, with the text font first.
constexpr int swatchLabels[] = {IDS_TEXT_FONT_COLOUR, IDS_HEIGHT_DIFF_COLOUR, IDS_DIRECTION_COLOUR,
                                IDS_DISTANCE_COLOUR,  IDS_TRIPLET_COLOUR,     IDS_ELLIPSE_COLOUR,
                                IDS_REL_ELLIPSE_COLOUR};

// The 101 positions stand for factors 0.0 to 10.0 in steps of a tenth.
QSlider* FactorSlider(QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, 100);
  slider->setTickInterval(10);
  slider->setTickPosition(QSlider::TicksBelow);
  return slider;
}

// Digits beyond the first decimal are cut: 2.57 becomes position 25, and applying the page then
// stores 2.5. The slider itself holds larger results at 100.
int SliderFromFactor(double factor) { return static_cast<int>(std::trunc(factor * 10.0)); }

}  // namespace

MiscellPage::MiscellPage(ParameterBlock& block, QWidget* parent)
    : PropPage(tr("Miscellaneous"), parent),
      block_(block),
      blackAndWhite_(new QCheckBox(tr("black && white"), this)),
      tickMarks_(new QCheckBox(tr("&Tickmarks"), this)),
      imageSize_(FactorSlider(this)),
      nameSize_(FactorSlider(this)) {
  auto* colours = new QGroupBox(tr("Colors and font of drawings"), this);
  auto* grid = new QGridLayout(colours);
  for (int i = 0; i < swatchCount; ++i) {
    auto* swatch = new ColorSwatch(ModelString(swatchLabels[i]), colours);
    swatch->setWhatsThis(
        i == textFont
            ? tr("The font and colour of the texts in drawings and printouts. Click to change them.")
            : tr("The colour the views draw these items in. Click to change it."));
    swatches_[i] = swatch;
    // The font swatch spans the first row; the colours follow two a row.
    if (i == textFont)
      grid->addWidget(swatch, 0, 0, 1, 2);
    else
      grid->addWidget(swatch, 1 + (i - 1) / 2, (i - 1) % 2);
    // The dialogs get the swatch's own font and colour to work on, so a choice shows on the page
    // at once but reaches the block only in OnApply. A dialog that is dismissed doesn't mark the
    // page as changed.
    swatch->onClick = [this, swatch, i] {
      FontColourDialogs& dialogs = CurrentFontColourDialogs();
      const bool chosen = i == textFont ? dialogs.PickFont(swatch->font, swatch->colour)
                                        : dialogs.PickColour(swatch->colour);
      if (!chosen) return;
      swatch->update();
      OnChange();
    };
  }
  blackAndWhite_->setWhatsThis(tr("Prints everything in black on white."));
  tickMarks_->setWhatsThis(tr("Prints tick marks and their coordinates along the boundary's frame."));
  imageSize_->setWhatsThis(tr("How large objects' symbols and the lines are printed."));
  nameSize_->setWhatsThis(tr("How large objects' names are printed."));
  auto* printing = new QGroupBox(tr("Printing"), this);
  auto* printLayout = new QGridLayout(printing);
  printLayout->addWidget(blackAndWhite_, 0, 0);
  printLayout->addWidget(tickMarks_, 0, 1);
  printLayout->addWidget(new QLabel(tr("Image size factor for objects"), printing), 1, 0);
  printLayout->addWidget(imageSize_, 1, 1);
  printLayout->addWidget(new QLabel(tr("Name size factor for objects"), printing), 2, 0);
  printLayout->addWidget(nameSize_, 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(colours);
  layout->addWidget(printing);
  layout->addStretch();
  // clicked and actionTriggered follow user input, not setChecked or setValue, so loading the page
  // doesn't mark it as changed. actionTriggered comes before the slider's value is updated, which
  // does no harm here because the value is read only in OnApply.
  for (QCheckBox* check : {blackAndWhite_, tickMarks_})
    connect(check, &QCheckBox::clicked, this, &PropPage::OnChange);
  for (QSlider* slider : {imageSize_, nameSize_})
    connect(slider, &QSlider::actionTriggered, this, &PropPage::OnChange);
}

// The members bwPrinting_ and tickMarksOn_ must be set before LoadControls, which passes them on
// to the check boxes. The size sliders are left alone here.
void MiscellPage::Refresh() {
  swatches_[heightDiff]->colour = block_.heightDiffColour;
  swatches_[direction]->colour = block_.directionColour;
  swatches_[distance]->colour = block_.distanceColour;
  swatches_[triplet]->colour = block_.tripletColour;
  swatches_[ellipse]->colour = block_.ellipseColour;
  swatches_[relEllipse]->colour = block_.relEllipseColour;
  swatches_[textFont]->colour = block_.textColour;
  swatches_[textFont]->font = block_.textFont;
  bwPrinting_ = block_.bwPrinting;
  tickMarksOn_ = block_.tickMarks;
  for (ColorSwatch* swatch : swatches_) swatch->update();
  LoadControls();
}

void MiscellPage::OnInitDialog() {
  imageSize_->setValue(SliderFromFactor(block_.imageSizeFactor));
  nameSize_->setValue(SliderFromFactor(block_.nameSizeFactor));
  PropPage::OnInitDialog();
}

bool MiscellPage::OnApply() {
  if (!PropPage::OnApply()) return false;
  // Checked before the first write, so a refusal leaves the block unchanged and the user's choices
  // still in the swatches.
  if (!ObservationColoursDiffer()) {
    ui::service().messageBox(ModelString(IDS_EQUAL_OBSERVATION_COLOURS),
                             ModelString(IDS_APP_TITLE), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  block_.directionColour = swatches_[direction]->colour;
  block_.distanceColour = swatches_[distance]->colour;
  block_.heightDiffColour = swatches_[heightDiff]->colour;
  block_.tripletColour = swatches_[triplet]->colour;
  block_.ellipseColour = swatches_[ellipse]->colour;
  block_.relEllipseColour = swatches_[relEllipse]->colour;
  block_.textColour = swatches_[textFont]->colour;
  block_.textFont = swatches_[textFont]->font;
  block_.bwPrinting = bwPrinting_;
  block_.tickMarks = tickMarksOn_;
  // The reverse of SliderFromFactor: position 25 is stored as 2.5. Dividing by 10.0 rather than 10
  // keeps the decimal.
  block_.imageSizeFactor = imageSize_->value() / 10.0;
  block_.nameSizeFactor = nameSize_->value() / 10.0;
  return EndApply(0);
}

// The block keeps these options as integers; any nonzero value shows as checked, and reading back
// gives exactly 0 or 1.
void MiscellPage::DoDataExchange(Exchange direction) {
  if (direction == Exchange::toControls) {
    blackAndWhite_->setChecked(bwPrinting_ != 0);
    tickMarks_->setChecked(tickMarksOn_ != 0);
    return;
  }
  bwPrinting_ = blackAndWhite_->isChecked() ? 1 : 0;
  tickMarksOn_ = tickMarks_->isChecked() ? 1 : 0;
}

// Compares five of the seven swatches; the relative ellipse and text colours may repeat another
// one. The inner loop starts after i, so a colour is never compared with itself and each of the
// ten pairs is tested once.
bool MiscellPage::ObservationColoursDiffer() const {
  const Colour compared[] = {swatches_[heightDiff]->colour, swatches_[direction]->colour,
                             swatches_[distance]->colour, swatches_[triplet]->colour,
                             swatches_[ellipse]->colour};
  for (std::size_t i = 0; i < std::size(compared); ++i)
    for (std::size_t j = i + 1; j < std::size(compared); ++j)
      if (compared[i] == compared[j]) return false;
  return true;
}

}  // namespace vesk
