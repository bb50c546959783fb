#pragma once

#include <string_view>

#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// Lookups in the embedded pattern document (IDR_PATTERN): constants, actions,
// number formats, prefixes, separators and the patterns of the file formats.

// The pattern document, parsed afresh.
com::ComPtr<IXMLDOMDocument> LoadPatternDoc();
// The text of //section/entry[@Key='key'] (any entry with a Key for an empty
// key), or of the attribute //section/entry/@name for a key "@name". Throws
// com::ComError(E_POINTER) when there is no such node, E_INVALIDARG for an
// attribute key that is no XML name.
CStdString PatternText(std::string_view section, std::string_view entry, std::string_view key);
// The linePattern element of the pattern of the file's data format; null when
// that pattern has none.
com::ComPtr<IXMLDOMNode> LinePatternOfFile(std::string_view fileName);
