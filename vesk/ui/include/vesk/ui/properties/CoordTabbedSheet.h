#pragma once

#include <array>
#include <functional>

#include <QString>
#include <QTabWidget>

#include "vesk/ui/DataExchange.h"

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace vesk {

class Object;

// How the state radios of the coordinate page answer a click: in the object
// sheet a component always keeps a state; where many objects are edited at
// once a second click on the checked radio clears the group's choice, so
// that their states stay as they are.
enum class StateChoice { required, optional };

// The coordinates and, for a station, the rotations of an object, each with
// its state (Fix, Wgt, Unk). Twelve control groups, in the order x, y, z,
// their states, Xrot, Yrot, Zrot, their states, each with a display mask
// (exchangeNoShow, exchangeNoTake) and a flag whether the last reading took
// it. A component the object does not have shows no value and no state;
// typing a number gives it one.
class CoordTabbedPage : public QWidget {
public:
  static constexpr int groupCount = 12;

  explicit CoordTabbedPage(StateChoice choice, QWidget* parent = nullptr);

  // The object's values and states into the controls; the masks of a
  // component the object lacks hide its value and, unless the state choice
  // is optional (many objects edited through a stand-in), its state.
  void ToPage(const Object& object);
  // Reads the controls and writes what was taken into the object: a value
  // (which makes the component present) when its edit holds a number other
  // than the text it was filled with, a state when one of its radios is
  // checked. Only the groups the object has.
  void FromPage(Object& object);
  // The labels name the axes in the block's order; the rotation rows show
  // for a station only. ToPage and every showing do it.
  void ShowAxes(bool station);
  // Xrot and Yrot become fixed, as for a levelled instrument.
  void Levelling();

  // Value group of component 0-5, and its state group.
  static int ValueGroup(int component) { return component < 3 ? component : component + 3; }
  static int StateGroup(int component) { return ValueGroup(component) + 3; }
  unsigned Mask(int group) const { return masks_[static_cast<std::size_t>(group)]; }
  // Whether the last reading took the group.
  bool Taken(int group) const { return taken_[static_cast<std::size_t>(group)]; }

  QLineEdit* ValueEdit(int component) const { return edits_[Index(component)]; }
  QAbstractButton* StateRadio(int component, int state) const;
  QLabel* AxisLabelOf(int component) const { return labels_[Index(component)]; }

  // Told of every edit and radio click.
  std::function<void()> onChange;

protected:
  void showEvent(QShowEvent* event) override;

private:
  static std::size_t Index(int i) { return static_cast<std::size_t>(i); }
  void BuildRow(int component, QGridLayout& layout);
  void Exchange(Exchange direction, int components);
  void RadioClicked(int component, int state, bool checked);
  void Changed();

  StateChoice choice_;
  bool station_ = false;
  std::array<double, 6> values_{};
  std::array<int, 6> states_{};
  std::array<unsigned, groupCount> masks_{};
  std::array<bool, groupCount> taken_;
  std::array<QLabel*, 6> labels_{};
  std::array<QLineEdit*, 6> edits_{};
  // What each edit showed when last filled.
  std::array<QString, 6> shownTexts_{};
  std::array<std::array<QAbstractButton*, 3>, 6> radios_{};
};

// The coordinate page as a child sheet of another page (its tab bar hidden),
// on an object it does not own.
class CoordTabbedSheet : public QTabWidget {
public:
  CoordTabbedSheet(Object* object, StateChoice choice, QWidget* parent = nullptr);

  Object* GetObject() const { return object_; }
  // The sheet works on another object from now on.
  void SetObject(Object* object) { object_ = object; }
  // The page's exchange with the object, when one is set.
  void ToPage();
  void FromPage();
  void Levelling();

  CoordTabbedPage* Page() const { return page_; }

private:
  Object* object_;
  CoordTabbedPage* page_;
};

}  // namespace vesk
