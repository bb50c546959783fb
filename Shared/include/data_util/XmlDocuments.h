#pragma once

#include <string_view>
#include <vector>

#include "com/com_variant.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// Creating and loading XML documents, the data layer's embedded resources,
// and keyed settings in a settings document. Loading never throws for a
// missing file, a missing resource or a parse error: it answers false or
// null, and a parse error leaves one "Parse Error" trace line.

// The embedded resources every module holding the data layer carries.
inline constexpr int IDR_PATTERN = 10000;
inline constexpr int IDR_DATAFORMATS = 10001;
inline constexpr int IDR_PATTERN_XSL = 10002;
inline constexpr int IDR_MODIFY = 10003;
inline constexpr int IDR_TRANSFORM = 10004;
inline constexpr int IDR_EXTRACT = 10005;
inline constexpr int IDR_SELECT = 10006;
inline constexpr int IDR_TEMPLATES = 10007;
inline constexpr int IDR_RESOURCES = 10008;
inline constexpr int IDR_SHARED_MODULES = 10009;
inline constexpr int IDR_TRANSFORM_DXF = 10010;
inline constexpr int IDR_TRANSFORM_BERN = 10011;
inline constexpr int IDR_TRANSFORM_RECT = 10012;
inline constexpr int IDR_EXTRACT_BERN = 10013;
inline constexpr int IDR_CLRTAB_MONOCHROME = 10014;
inline constexpr int IDR_SETTINGS = 10015;
inline constexpr int IDR_EXTRACT_RECT = 10016;

// The text of an embedded resource of the data layer (up to its first NUL);
// false, `text` untouched, when the module carries no such resource.
bool LoadDataResource(int id, CStdString& text);

// A new empty document.
com::ComPtr<IXMLDOMDocument> NewXMLDocument();
// Makes the slot hold a document, creating one when it is empty.
void InitXMLDocument(com::ComPtr<IXMLDOMDocument>& document);
// Parses the text into the document; false after a parse error (reported,
// naming the label).
bool LoadXML(IXMLDOMDocument* document, std::string_view text, std::string_view label = {});
// Loads the file into the document (created when the slot is empty). An
// empty path or a missing file empties the slot and gives false; a parse
// error is reported, naming the file, keeps the document and gives false.
bool LoadXMLFile(com::ComPtr<IXMLDOMDocument>& document, std::string_view path);
// A new document from the file when a name is given (no fallback to the
// resource), otherwise from the embedded resource `id`; null on any failure.
com::ComPtr<IXMLDOMDocument> Load_XML(int id, const char* fileName = nullptr);
// The nodes the XPath expression selects from the node, in document order;
// none for a null node or an expression that does not parse.
std::vector<com::ComPtr<IXMLDOMNode>> SelectNodeList(IXMLDOMNode* node, std::string_view query);
// The first of them; null when there is none.
com::ComPtr<IXMLDOMNode> SelectFirstNode(IXMLDOMNode* node, std::string_view query);
// Traces "At line <n>:\n<reason>" under the title "Parse Error", after
// "'<label>' " when a label is given.
void ReportParseError(IXMLDOMDocument* document, std::string_view label = {});
// The document's last parse error as a message naming what was read:
// "'<name>' is not read: line <n>: <reason>".
CStdString ParseErrorMessage(IXMLDOMDocument* document, std::string_view name);

// Reads the setting `key` of `section` (a "/"-separated path of steps below
// the document's root) from the document of `node`. A key is an element name,
// a step name[@attribute="value"], or "*" for every child of the section.
// Missing (or an unusable key): `result` is the default and the answer false.
// One element: its text, converted to the default's type when that is neither
// empty, text nor missing (a failed conversion keeps the text). Several: a new
// record with one field per element name. A record is created through the
// class registry.
bool GetSetting(IXMLDOMNode* node, std::string_view section, std::string_view key,
                com::ComVariant& result, const VARIANT& defaultValue);
// Writes the setting: creates the section's missing elements, removes the
// key's element and, unless the value is empty or missing, creates it anew
// with the value as text. The key must be an element name or a step
// name[@attribute="value"]; false, changing nothing, for any other key or
// section.
bool PutSetting(IXMLDOMDocument* document, std::string_view section, std::string_view key,
                const VARIANT& value);
