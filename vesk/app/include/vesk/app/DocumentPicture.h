#pragma once

#include <QImage>
#include <QSize>

namespace vesk {

class CVeskDoc;

// The document's picture, as a program that takes it from the clipboard
// sees it: the whole drawing of the plane the document's first 2-D view
// shows (the plan without a view).

// Its size in hundredths of an inch on a screen of the resolution (dots per
// inch).
QSize DocumentPictureExtent(CVeskDoc& document, double dotsPerInchX, double dotsPerInchY);
// The picture at the resolution, one pixel to a unit of the drawing, drawn
// by the first 2-D view while the document is the one being drawn; white
// without a view.
QImage DrawDocumentPicture(CVeskDoc& document, double dotsPerInchX, double dotsPerInchY);

}  // namespace vesk
