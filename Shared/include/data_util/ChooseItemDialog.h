#pragma once

#include <map>
#include <string>
#include <string_view>

// Picks one name out of a list through the UI service.

// Names with their flags, listed in the map's order. A non-zero flag marks the
// name chosen when the list opens (the last such name); after the dialog every
// flag is 0, except the picked name's, which is 1 after OK.
using ItemChoices = std::map<std::string, int>;

class ChooseItemDialog {
public:
  // The map is the caller's and must outlive the dialog. An empty caption
  // shows "Choose Item".
  ChooseItemDialog(ItemChoices& choices, std::string_view caption);

  // IDOK when a name was picked, IDCANCEL when the user cancelled or there was
  // nothing to pick from (an empty map opens no dialog).
  int DoModal();

private:
  ItemChoices& choices_;
  std::string caption_;
};
