/*
 * Carries a property page from its input objects to an applied edit. Activate copies the object
 * chosen by the page's sequence number and shows that copy, and edits then gather as text keyed by
 * path. Applying converts the text into the copy's value types and moves a second copy's contents
 * into the real object. SetObjects has to come before Activate, and the title, flags and applied
 * mark live in state shared through the page class.
 */
#include "PageBase.h"

#include <utility>

#include "ObjectContents.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/KeyPaths.h"
#include "data_util/TreeCopy.h"
#include "shared/stdstring.h"
#include "shared/util_trace.h"
#include "ui/UiService.h"

namespace brevic_viewer {

// Each page takes the next number from the shared counter, which later selects both its object and
// its published input.
PageBase::PageBase(PageClassState& state) : state_(state), sequence_(state.nextSequence++) {}

PageBase::~PageBase() { delete widget_.data(); }

HRESULT PageBase::SetPageSite(PageSite* site) {
  site_ = site;
  return S_OK;
}

HRESULT PageBase::SetObjects(ULONG count, IUnknown** objects) {
  if (count > 0 && !objects) return E_POINTER;
  // The whole array is checked before assignment, so a refused call keeps the earlier list.
  for (ULONG i = 0; i < count; ++i)
    if (!objects[i]) return E_INVALIDARG;
  objects_.assign(objects, objects + count);
  return S_OK;
}

HRESULT PageBase::Activate(QWidget* parent, QWidget** page) {
  if (!page) return E_POINTER;
  *page = nullptr;
  // With two objects, sequences 0 and 1 pass and 2 is refused.
  if (sequence_ < 0 || static_cast<std::size_t>(sequence_) >= objects_.size()) return E_UNEXPECTED;
  return com::guarded([&] {
    working_ = CopyObject(objects_[static_cast<std::size_t>(sequence_)].get());
    if (!working_) return E_UNEXPECTED;
    widget_ = createWidget(parent);
    *page = widget_.data();
    return showObject(working_.get());
  });
}

HRESULT PageBase::Deactivate() {
  // The QPointer clears itself when the widget dies, here or through its Qt parent, so the
  // destructor's delete then acts on null.
  delete widget_.data();
  return S_OK;
}

HRESULT PageBase::GetTitle(BSTR* title) {
  if (!title) return E_POINTER;
  const PageInput* published = input();
  *title = com::ComBSTR(published ? std::string_view(published->title) : "").detach();
  return S_OK;
}

HRESULT PageBase::IsPageDirty() { return dirty_ ? S_OK : S_FALSE; }

bool PageBase::editable() const {
  const PageInput* published = input();
  return published && (published->flags & PAGE_EDITABLE);
}

bool PageBase::showsMetaKeys() const {
  const PageInput* published = input();
  return published && (published->flags & PAGE_SHOWS_META_KEYS);
}

void PageBase::setDirty(bool dirty) {
  // Stopping on an unchanged state means the site hears only of real transitions, not of every
  // edit.
  if (!editable() || dirty_ == dirty) return;
  dirty_ = dirty;
  if (site_) site_->pageDirtyChanged(dirty);
}

void PageBase::recordEdit(const std::string& path, const std::string& text) {
  if (!editable()) return;
  // A later edit of the same path overwrites the earlier one: "5" then "7" leaves only "7".
  pending_[path] = text;
  setDirty(true);
}

HRESULT PageBase::applyEdits() {
  DebugOutput("PageBase::Apply\n");
  return com::guarded([&] {
    applyPendingToWorkingCopy();
    replaceObjectContents();
    // Reached only when both steps above finished without throwing.
    state_.applied = 1;
  });
}

void PageBase::applyPendingToWorkingCopy() {
  for (auto edit = pending_.begin(); edit != pending_.end();) {
    const auto& [path, text] = *edit;
    const com::ComVariant current = GetValueByPath(working_.get(), path);
    com::ComVariant converted;
    const com::ComVariant entered(std::string_view{text});
    // The value now at the path decides the type: for a VT_I4 field "12" becomes the number 12,
    // while "abc" fails and leads to the question.
    if (SUCCEEDED(VariantChangeType(&converted, &entered, 0, current.vt))) {
      PutValueByPath(working_.get(), path, converted);
    } else {
      CStdString question;
      question.Format("Invalid value '%s' for key '%s'.\nAccept or Skip Change", text.c_str(),
                      path.c_str());
      const int answer = ui::service().messageBox(question, "Brevic",
                                                  MB_YESNO | MB_DEFBUTTON2 | MB_ICONEXCLAMATION);
      if (answer != IDYES) {
        // Erasing returns the following edit, so the loop must continue without the increment
        // below, which would skip one.
        edit = pending_.erase(edit);
        continue;
      }
      // On Yes the text is stored as a string, which changes the type of the value at that path.
      PutValueByPath(working_.get(), path, entered);
    }
    ++edit;
  }
}

void PageBase::replaceObjectContents() {
  // A fresh copy: the working copy stays the page's own after Apply, and the
  // nested objects the page's object held stay untouched for other holders.
  com::ComPtr<IUnknown> fresh = CopyObject(working_.get());
  ReplaceContents(objects_[static_cast<std::size_t>(sequence_)].get(), fresh.get());
}

}  // namespace brevic_viewer
