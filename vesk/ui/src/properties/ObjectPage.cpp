/*
 * Edits an object's name and short name, with its coordinates in a child sheet. ToPage copies the
 * object's values into the page and its controls. UpdateItem goes the other way in a fixed order:
 * the names are tried on a copy, then the undo step is taken, then coordinates and names are
 * written, so that a refused name leaves the object untouched.
 */
#include "vesk/ui/properties/ObjectPage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/NameIndex.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/PropSheet.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk_resources_strings.h"

namespace vesk {

ObjectPage::ObjectPage(Object& object, QWidget* parent)
    : VeskObjectPropPage(QString(), parent),
      object_(&object),
      nameEdit_(new QLineEdit(this)),
      abbreviationEdit_(new QLineEdit(this)),
      coordinateGroup_(new QGroupBox(this)) {
  coordinateGroup_->setFlat(true);
  nameEdit_->setWhatsThis(tr("The object's full name, which the views show when they show true names."));
  abbreviationEdit_->setWhatsThis(
      tr("The object's short name: at most eight characters, unique in the network. The calculation "
         "and exported files name the object by it."));
  auto* names = new QFormLayout;
  names->addRow(tr("Name"), nameEdit_);
  names->addRow(tr("Abbrev"), abbreviationEdit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(names);
  layout->addLayout(SwitchesRow());
  layout->addWidget(coordinateGroup_);
  for (QLineEdit* edit : {nameEdit_, abbreviationEdit_})
    connect(edit, &QLineEdit::textEdited, this, &PropPage::OnChange);
  PlaceChild(coordinateGroup_, true);
  ShowTypeOnTab();
}

// Null until CreateChild has set the sheet, the only kind of child this page gets; hence the tests
// at the callers.
CoordTabbedSheet* ObjectPage::Coordinates() const {
  return static_cast<CoordTabbedSheet*>(Child());
}

void ObjectPage::CreateChild() {
  // A state is required here: clicking the checked radio of a row does not clear it.
  auto* sheet = new CoordTabbedSheet(object_, StateChoice::required, coordinateGroup_);
  sheet->Page()->onChange = [this] { OnChange(); };
  SetChild(sheet);
}

void ObjectPage::SetObject(VeskItem* item) {
  object_ = item && item->IsObject() ? static_cast<Object*>(item) : nullptr;
  name_.clear();
  abbreviation_.clear();
  // The sheet keeps its own pointer to the object. Without this it would go on reading and writing
  // the coordinates of the previous one.
  if (Coordinates()) Coordinates()->SetObject(object_);
}

VeskItem* ObjectPage::Item() const { return object_; }

bool ObjectPage::ToPage() {
  if (!object_) return false;
  // The names are read before LoadControls, which sends them to the edits through DoDataExchange.
  name_ = object_->GetName(0);
  abbreviation_ = object_->GetShortName();
  if (Coordinates()) Coordinates()->ToPage();
  calculation_ = object_->IsInCalculation();
  LoadControls();
  ShowTypeOnTab();
  return true;
}

void ObjectPage::DoDataExchange(Exchange direction) {
  VeskObjectPropPage::DoDataExchange(direction);
  if (direction == Exchange::toControls) {
    nameEdit_->setText(QString::fromStdString(name_));
    abbreviationEdit_->setText(QString::fromStdString(abbreviation_));
  } else {
    name_ = nameEdit_->text().toStdString();
    abbreviation_ = abbreviationEdit_->text().toStdString();
  }
}

void ObjectPage::showEvent(QShowEvent* event) {
  ShowTypeOnTab();
  VeskObjectPropPage::showEvent(event);
}

void ObjectPage::ShowTypeOnTab() {
  // The page can be without a sheet or an object, and then the title is left alone; showEvent
  // tries again each time the page is shown.
  if (Sheet() && object_)
    Sheet()->SetPageTitle(*this, QString::fromStdString(ModelString(object_->GetTypeId())));
}

// Gives the message that tells why the names cannot be used, or an empty string when they can.
// Nothing here changes object_.
std::string ObjectPage::NamesRefusal() const {
  if (name_.empty()) return FormatModelString(vesk_resources::IDS_NAME_NOT_ALLOWED, {name_});
  // A copy tries the names first: a refused one must leave the object as it
  // was, and no undo record behind.
  const std::unique_ptr<VeskObject> trial = CloneItem(object_, 0);
  auto& item = static_cast<VeskItem&>(*trial);
  try {
    // The setters throw on a name they do not accept, and the exception's text becomes the
    // message.
    item.SetName(name_, 0);
    item.SetShortName(abbreviation_);
  } catch (const VeskException& refusal) {
    return refusal.Text();
  }
  // Short names are what objects are known by: two alike would be one.
  const CVeskDoc* document = GetCurrentDocument();
  const ItemList* kind = document ? document->GetNetwork().GetListOf(*object_) : nullptr;
  // The short name is read back from the trial item, so it is compared as the setter stored it.
  // Without a document, or a list for this kind of object, the comparison is left out.
  if (kind && ListNames(*kind).IsTaken(item.GetShortName(), object_))
    return FormatModelString(vesk_resources::IDS_ABBREVIATION_TAKEN,
                             {item.GetShortName(), ModelString(object_->GetTypeId())});
  return {};
}

void ObjectPage::Refuse(const std::string& message) {
  ui::service().messageBox(message, ModelString(vesk_resources::IDS_APP_TITLE),
                           MB_OK | MB_ICONEXCLAMATION);
  // The focus goes to the name field whichever of the two names was refused.
  nameEdit_->setFocus();
}

bool ObjectPage::UpdateItem() {
  // An untouched page counts as saved, with no undo step and no look at the names.
  if (!IsModified()) return true;
  if (!object_) return false;
  if (const std::string refusal = NamesRefusal(); !refusal.empty()) {
    Refuse(refusal);
    return false;
  }
  // Taken after the last point that can refuse and before the first write, so the undo step covers
  // coordinates, names and calculation switches together.
  if (CVeskDoc* document = GetCurrentDocument()) document->ModifyWithUndo(object_, false);
  if (Coordinates()) Coordinates()->FromPage();
  object_->SetName(name_, 0);
  object_->SetShortName(abbreviation_);
  WriteCalculation(*object_);
  return true;
}

}  // namespace vesk
