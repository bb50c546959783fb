#pragma once

#include <string_view>

#include "com/ptr.h"
#include "com/unknown.h"
#include "data_util/XmlNode.h"
#include "shared/Tokenizer.h"
#include "shared/stdstring.h"

// Showing records, nodes and texts to a developer or user.

// A record or collection: `title` as a trace line, then the object's own
// dump; an XML node: ViewNode; anything else: nothing.
void DiagObject(IUnknown* object, std::string_view title);
// Shows the object in the viewer's page under the caption. Throws
// com::ComError when the viewer cannot be created or fails.
void ShowItemPage(IUnknown* object, std::string_view caption);
// ViewText of the node's XML text.
void ViewNode(IXMLDOMNode* node, std::string_view title);
// ViewText of the file's text, when it can be read.
void ViewTextFile(std::string_view path, std::string_view title);
// Shows the text in a message box asking whether to view it; on Yes asks for
// XML or HTML, writes the text to a new temporary file of that type and starts
// the format's viewer. Returns the file written; empty when the user declined
// or cancelled, or the file could not be written.
CStdString ViewText(std::string_view text, std::string_view title);

// Creates a new empty file with the prefix "LL" in the temporary folder and
// returns its path; empty when none could be made.
CStdString GetTempFileNameLL();

// The embedded resource `id` (the data layer's own, else the running
// module's) becomes the tokenizer's text (the tokenizer is reset). False, the tokenizer untouched, when the
// resource is missing.
bool LoadResourceText(int id, CTokenizer& tokenizer);
