/*
 * Edits an object's coordinates on a page of six rows, each with a number field and three radio
 * buttons for the coordinate's state. ToPage copies the object into the page's arrays and from
 * there into the controls; FromPage reads the controls back and writes to the object only what was
 * taken from them. The masks and shown texts left by ToPage steer that reading, so FromPage relies
 * on the ToPage before it. The sheet holds the page as its single tab, with the tab bar hidden,
 * and passes calls on to it.
 */
#include "vesk/ui/properties/CoordTabbedSheet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>

#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/Object.h"

namespace vesk {
namespace {

// Components 0 to 2 are the position and 3 to 5 the rotation, so component 4 reads
// rotation.state[1].
int StateOf(const Object& object, int component) {
  return component < 3 ? object.position.state[component] : object.rotation.state[component - 3];
}

}  // namespace

CoordTabbedPage::CoordTabbedPage(StateChoice choice, QWidget* parent)
    : QWidget(parent), choice_(choice) {
  taken_.fill(true);
  auto* layout = new QGridLayout(this);
  for (int component = 0; component < 6; ++component) BuildRow(component, *layout);
  ShowAxes(false);
}

void CoordTabbedPage::BuildRow(int component, QGridLayout& layout) {
  const std::size_t i = Index(component);
  labels_[i] = new QLabel(this);
  edits_[i] = new QLineEdit(this);
  // Wide enough for a coordinate as it is shown.
  const QString widest = QStringLiteral("-00000.00000000000");
  edits_[i]->setMinimumWidth(edits_[i]->fontMetrics().horizontalAdvance(widest));
  layout.addWidget(labels_[i], component, 0);
  layout.addWidget(edits_[i], component, 1);
  edits_[i]->setWhatsThis(
      tr("The coordinate on this axis in the document's length unit; a station's rotations Xrot, "
         "Yrot and Zrot in gon."));
  // textEdited comes from the user's typing and not from setText, so filling the page does not
  // count as a change.
  connect(edits_[i], &QLineEdit::textEdited, this, [this] { Changed(); });
  const char* names[] = {"Fix", "Wgt", "Unk"};
  for (int state = 0; state < 3; ++state) {
    auto* radio = new QRadioButton(tr(names[state]), this);
    // The page keeps each group exclusive itself: a group may be left
    // without a choice.
    radio->setAutoExclusive(false);
    radio->setWhatsThis(
        tr("How the calculation takes the coordinate: Fix holds it, Wgt weights it by its "
           "standard deviation, Unk leaves it unknown."));
    radios_[i][Index(state)] = radio;
    layout.addWidget(radio, component, 2 + state);
    // clicked is likewise not sent by setChecked, so the corrections RadioClicked makes do not
    // call it again.
    connect(radio, &QAbstractButton::clicked, this,
            [this, component, state](bool checked) { RadioClicked(component, state, checked); });
  }
}

QAbstractButton* CoordTabbedPage::StateRadio(int component, int state) const {
  return radios_[Index(component)][Index(state)];
}

void CoordTabbedPage::ToPage(const Object& object) {
  for (int component = 0; component < 6; ++component) {
    values_[Index(component)] = object.GetCoordinate(component);
    states_[Index(component)] = StateOf(object, component);
    const bool has = component < object.ComponentCount();
    // A coordinate can exist for this kind of object and still have its flag clear; its field then
    // stays empty.
    const bool present = has && object.GetComponentFlag(component);
    masks_[Index(ValueGroup(component))] = present ? 0 : exchangeNoShow;
    // Where many objects are edited an empty value leaves theirs as they
    // are: a state they share shows all the same.
    const bool stateShown = present || (has && choice_ == StateChoice::optional);
    masks_[Index(StateGroup(component))] = stateShown ? 0 : exchangeNoShow;
  }
  ShowAxes(object.ComponentCount() == 6);
  // All six rows go out, though the object may have three: the rows it lacks are masked above and
  // so get emptied of an earlier object's values.
  Exchange(Exchange::toControls, 6);
}

void CoordTabbedPage::FromPage(Object& object) {
  const int components = object.ComponentCount();
  Exchange(Exchange::fromControls, components);
  for (int component = 0; component < components; ++component) {
    // Only the rows exchanged just now are looked at, since the marks of further rows would be
    // older. A value that was taken also sets the component's flag, so typing into an empty field
    // gives the object that coordinate.
    if (Taken(ValueGroup(component))) {
      object.SetCoordinate(component, values_[Index(component)]);
      object.SetComponentFlag(component, 1);
    }
    if (Taken(StateGroup(component))) object.FixStateRef(component) = states_[Index(component)];
  }
}

void CoordTabbedPage::Exchange(vesk::Exchange direction, int components) {
  for (int component = 0; component < components; ++component) {
    const std::size_t i = Index(component);
    const std::size_t valueGroup = Index(ValueGroup(component));
    const std::size_t stateGroup = Index(StateGroup(component));
    const std::span<QAbstractButton* const> radios(radios_[i]);
    if (direction == Exchange::toControls) {
      // A value or state not shown leaves its control empty, whatever it
      // showed before.
      if (masks_[valueGroup] & exchangeNoShow) edits_[i]->clear();
      // No radio stands for -1, the choices being 0 to 2.
      int none = -1;
      if (masks_[stateGroup] & exchangeNoShow) ExchangeRadio(0, direction, radios, none);
      ExchangeNumber(masks_[valueGroup], direction, *edits_[i], values_[i]);
      ExchangeRadio(masks_[stateGroup], direction, radios, states_[i]);
      // Kept as the control gives it back, already rounded for display, so that reading can
      // compare like with like.
      shownTexts_[i] = edits_[i]->text();
    } else {
      // A value shown and left alone keeps all its digits, more than it
      // shows.
      const bool edited = edits_[i]->text() != shownTexts_[i];
      // An unedited field stops at `edited`: values_ is not overwritten by the rounded text and
      // the group is not taken, so FromPage leaves the object's value alone. Text changed and then
      // put back also counts as unedited.
      taken_[valueGroup] =
          edited && ExchangeNumber(masks_[valueGroup], direction, *edits_[i], values_[i]);
      taken_[stateGroup] = ExchangeRadio(masks_[stateGroup], direction, radios, states_[i]);
    }
  }
}

void CoordTabbedPage::ShowAxes(bool station) {
  // Remembered so that showEvent can repeat the call, which asks for the axis labels afresh.
  station_ = station;
  for (int component = 0; component < 6; ++component) {
    const std::size_t i = Index(component);
    labels_[i]->setText(QString::fromStdString(AxisLabel(component, false)));
    const bool shown = component < 3 || station;
    labels_[i]->setVisible(shown);
    edits_[i]->setVisible(shown);
    for (QAbstractButton* radio : radios_[i]) radio->setVisible(shown);
  }
}

void CoordTabbedPage::showEvent(QShowEvent* event) {
  ShowAxes(station_);
  QWidget::showEvent(event);
}

// Sets the first two rotations to fixed in the controls only; the object gets them with the next
// FromPage. Setting radios from code sends no click, hence the explicit Changed.
void CoordTabbedPage::Levelling() {
  for (int component : {3, 4}) {
    int fixed = Location::stateFixed;
    ExchangeRadio(0, Exchange::toControls, radios_[Index(component)], fixed);
  }
  Changed();
}

// Clicking a checked Fix arrives with `checked` false. Where a state is required it is checked
// again, so the row keeps its choice; where it is optional the row is left with none. Clicking an
// unchecked radio clears the other two.
void CoordTabbedPage::RadioClicked(int component, int state, bool checked) {
  // The click has toggled the radio: unchecked now means it was checked.
  if (!checked && choice_ == StateChoice::required) StateRadio(component, state)->setChecked(true);
  if (StateRadio(component, state)->isChecked())
    for (int other = 0; other < 3; ++other)
      if (other != state) StateRadio(component, other)->setChecked(false);
  Changed();
}

void CoordTabbedPage::Changed() {
  if (onChange) onChange();
}

// `object` may be null: the transfers then do nothing, while the page itself still exists.
CoordTabbedSheet::CoordTabbedSheet(Object* object, StateChoice choice, QWidget* parent)
    : QTabWidget(parent), object_(object), page_(new CoordTabbedPage(choice, this)) {
  addTab(page_, QString());
  tabBar()->hide();
  // Tab goes through the page's fields: the hidden tab bar, the focus's way
  // into a tab widget, would hold it.
  setFocusProxy(nullptr);
  setFocusPolicy(Qt::NoFocus);
  tabBar()->setFocusPolicy(Qt::NoFocus);
}

void CoordTabbedSheet::ToPage() {
  if (object_) page_->ToPage(*object_);
}

void CoordTabbedSheet::FromPage() {
  if (object_) page_->FromPage(*object_);
}

void CoordTabbedSheet::Levelling() { page_->Levelling(); }

}  // namespace vesk
