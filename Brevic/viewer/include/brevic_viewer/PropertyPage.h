#pragma once

// The small page interface through which a property frame hosts its pages:
// the viewer's own pages and those of other modules, created by class id.

#include "com/bstr.h"
#include "com/guid.h"
#include "com/unknown.h"

class QWidget;

namespace brevic_viewer {

// What a page tells the frame that hosts it.
class PageSite {
public:
  virtual void pageDirtyChanged(bool dirty) = 0;

protected:
  ~PageSite() = default;
};

struct IPropertyPage : IUnknown {
  static constexpr IID iid = com::guid("8C0B2D61-5E0A-4B7C-9A43-1F6E2D7C5B10");
  using Base = IUnknown;

  virtual HRESULT SetPageSite(PageSite* site) = 0;
  // Every frame object goes to every page; a page picks its own.
  virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
  // Creates the page's widget as a child of `parent`.
  virtual HRESULT Activate(QWidget* parent, QWidget** page) = 0;
  virtual HRESULT Deactivate() = 0;
  virtual HRESULT GetTitle(BSTR* title) = 0;
  // S_OK when dirty, S_FALSE when not.
  virtual HRESULT IsPageDirty() = 0;
  virtual HRESULT Apply() = 0;

protected:
  ~IPropertyPage() = default;
};

}  // namespace brevic_viewer
