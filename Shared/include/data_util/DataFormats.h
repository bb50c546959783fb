#pragma once

#include <string_view>

#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// The data-format table: every file format the system knows, with its Key,
// Name, Index (the number programs store), optional Type and extensions, some
// with a viewer program. The table is the embedded IDR_DATAFORMATS document,
// read afresh by every lookup. No lookup throws for a missing row.

// The table document (never null: the table is embedded).
com::ComPtr<IXMLDOMDocument> LoadDataFormats();
// The rows at /DataFormats/DataFormat with the predicate appended (empty: all
// rows, in table order).
com::ComPtr<IXMLDOMNodeList> SelectDataFormats(IXMLDOMDocument* formats, std::string_view predicate);
// "*" with a test that the node's name() is `name`; "*" for an empty name.
CStdString NamedChildStep(std::string_view name);

// Mode 1: the first row whose Name contains the text; mode 0: the first row
// whose Key contains the text (lower-cased), else the row of the first
// extension containing it; mode -1: that Extension element itself. The text
// grows to the whole attribute it was found in; null when nothing matches.
com::ComPtr<IXMLDOMElement> FindDataFormat(std::string_view text, int mode);
// The row named `name` (mode 1), or, when there is none, the row of the file
// name's extension (mode 0; no extension finds the first row, "any").
com::ComPtr<IXMLDOMElement> FindFormat(std::string_view name, std::string_view fileName);
// The Index of FindFormat; -1 when there is none.
int FormatIndexOfFile(std::string_view name, std::string_view fileName);
// Attributes of the row whose Name or Index is the given one; empty when none.
CStdString FormatKeyOfName(std::string_view name);
CStdString FormatKeyOfIndex(int index);
CStdString FormatNameByIndex(int index);
// The Name of the format given by a part of its Name, else by its Key or an
// extension ("trg" gives "Vorn Target File"); the text itself when none has it.
CStdString FormatDisplayName(std::string_view format);
// 1 for the extension "xml", 2 for one beginning with "htm" (any case), else 0.
int XmlFileKind(std::string_view fileName);

// File-dialog filters: "Name (*.a;*.b)|*.a;*.b|" for every row whose Name
// contains the text (every row for the empty text).
CStdString FilterFromFormat(std::string_view text);
CStdString FormatFilterByIndex(int index);
// "XML - file (*.xml)|*.xml|"; "All files (*.*)|*.*|" for no extension.
CStdString FilterFromExtension(std::string_view extension);
// Appends the item, with the separator when the list is not empty; an empty
// item changes nothing.
void AppendListItem(CStdString& list, std::string_view separator, std::string_view item);

// Starts the viewer program of a file's format (named by `format`, or found by
// the file's extension) without waiting, with the file as its argument; no
// shell is involved. The process id; -1 when no viewer is known or it cannot
// start; 0 without a file name.
long StartViewer(std::string_view format, std::string_view fileName);
