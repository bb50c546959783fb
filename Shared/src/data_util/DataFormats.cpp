/*
 * Answers questions about file formats from an embedded XML table: which row fits a name, key or
 * file extension, and which index, display name, dialog filter or viewer belongs to it. Lookups
 * load the table, select rows by XPath and read attributes from the row found. The index of a file
 * and the filter of a format are also kept per process by remembered. COM failures surface as
 * exceptions through com::check, while a row that is not found comes back as a null element, which
 * attribute turns into an empty text.
 */
#include "data_util/DataFormats.h"

#include <cassert>
#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/XPathBuilders.h"
#include "data_util/XmlDocuments.h"
#include "shared/util_path.h"
#include "shared/util_process.h"
#include "shared/util_text.h"

namespace {

constexpr std::string_view kRows = "/DataFormats/DataFormat";

CStdString lowerCase(std::string_view text) {
  CStdString lower(text);
  // The detour through unsigned char is needed because tolower is undefined for negative values,
  // which a char above 127 can have.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Accepts a null element, so the result of a failed row lookup can be passed in directly. A
// missing attribute gives an empty text as well, since its value is not a string.
CStdString attribute(IXMLDOMElement* element, std::string_view name) {
  if (element == nullptr) return {};
  com::ComVariant value;
  com::check(element->getAttribute(com::ComBSTR(name), value.put()), IID_IXMLDOMElement);
  return value.vt == VT_BSTR ? CStdString(com::toUtf8(value.bstrVal)) : CStdString();
}

CStdString textOf(IXMLDOMNode* node) {
  com::ComBSTR text;
  com::check(node->get_text(text.put()), IID_IXMLDOMNode);
  return text.str();
}

com::ComPtr<IXMLDOMElement> selectElement(IXMLDOMNode* node, std::string_view query) {
  com::ComPtr<IXMLDOMNode> found;
  com::check(node->selectSingleNode(com::ComBSTR(query), found.put()), IID_IXMLDOMNode);
  return found.as<IXMLDOMElement>();
}

// Visits the nodes in list order until the visitor returns false. The count is read once at the
// start, so a visitor must not change what the list holds.
template <class Visit>
void forEach(IXMLDOMNodeList* nodes, Visit visit) {
  LONG count = 0;
  com::check(nodes->get_length(&count), IID_IXMLDOMNodeList);
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IXMLDOMNode> node;
    com::check(nodes->get_item(i, node.put()), IID_IXMLDOMNodeList);
    if (!visit(node.as<IXMLDOMElement>())) return;
  }
}

com::ComPtr<IXMLDOMNodeList> childrenNamed(IXMLDOMNode* node, std::string_view name) {
  com::ComPtr<IXMLDOMNodeList> nodes;
  com::check(node->selectNodes(com::ComBSTR(NamedChildStep(name)), nodes.put()), IID_IXMLDOMNode);
  return nodes;
}

// The row whose attribute equals the value.
com::ComPtr<IXMLDOMElement> rowWhere(std::string_view name, std::string_view value) {
  const auto formats = LoadDataFormats();
  return selectElement(formats.get(), CStdString(kRows) + AttrPredicate(name, value, 0));
}

// The table is embedded and never changes, and every file a connection reads
// or writes asks it for its format: each answer is worked out once per
// process and kept.
template <class Answer, class Work>
Answer remembered(std::string_view question, Work work) {
  // These statics exist once per template instance, and as each lambda has its own type, each
  // calling place has its own map. The question must therefore hold whatever the answer depends
  // on.
  static std::mutex guard;
  static std::map<std::string, Answer, std::less<>> answers;
  {
    const std::lock_guard lock(guard);
    if (const auto known = answers.find(question); known != answers.end()) return known->second;
  }
  // The work runs without the lock, so two threads may both compute the same answer; emplace then
  // keeps the first one stored. If the work throws, nothing is kept and the next call tries again.
  Answer answer = work();
  const std::lock_guard lock(guard);
  return answers.emplace(std::string(question), std::move(answer)).first->second;
}

}  // namespace

com::ComPtr<IXMLDOMDocument> LoadDataFormats() {
  com::ComPtr<IXMLDOMDocument> formats = Load_XML(IDR_DATAFORMATS);
  assert(formats && "(spDataFormats != 0)");
  // Where assert is compiled out, an empty document stands in, so selections find no rows instead
  // of meeting a null pointer.
  if (!formats) formats = NewXMLDocument();
  return formats;
}

com::ComPtr<IXMLDOMNodeList> SelectDataFormats(IXMLDOMDocument* formats, std::string_view predicate) {
  com::ComPtr<IXMLDOMNodeList> rows;
  com::check(formats->selectNodes(com::ComBSTR(CStdString(kRows) + std::string(predicate)), rows.put()),
             IID_IXMLDOMNode);
  return rows;
}

// Compares name() instead of using the name as a path step, so the name is matched as quoted text.
// An empty name selects every child element.
CStdString NamedChildStep(std::string_view name) {
  if (name.empty()) return "*";
  return "*[name()=" + QuoteApos(name) + "]";
}

// Finds the first row in table order that contains the text. Mode 1 searches the Name as written;
// mode 0 searches the Key and then the extensions of each row in lower case; mode -1 searches
// extensions only and returns the Extension element instead of its row. Matches are by substring,
// so "tif" also finds "tiff", and an empty text fits the first value compared.
com::ComPtr<IXMLDOMElement> FindDataFormat(std::string_view text, int mode) {
  CStdString wanted = mode == 1 ? CStdString(text) : lowerCase(text);
  const std::string_view attributeName = mode == 1 ? "Name" : "Key";
  const auto formats = LoadDataFormats();
  com::ComPtr<IXMLDOMElement> extensionFound;
  com::ComPtr<IXMLDOMElement> rowFound;
  forEach(SelectDataFormats(formats.get(), "").get(), [&](const com::ComPtr<IXMLDOMElement>& row) {
    if (mode != -1) {
      const CStdString value = attribute(row.get(), attributeName);
      if (value.find(wanted) != std::string::npos) {
        // The full attribute value replaces the part searched for, so that the exact selection at
        // the end finds this row.
        wanted = value;
        return false;
      }
    }
    if (mode != 1) {
      forEach(childrenNamed(row.get(), "Extension").get(), [&](const com::ComPtr<IXMLDOMElement>& extension) {
        if (lowerCase(textOf(extension.get())).find(wanted) == std::string::npos) return true;
        extensionFound = extension;
        rowFound = row;
        return false;
      });
    }
    return !extensionFound;
  });
  if (extensionFound) return mode == -1 ? extensionFound : rowFound;
  // Reached after a Name or Key hit, or when nothing matched. In mode -1 this is the one place
  // where the Key is compared.
  return selectElement(formats.get(), CStdString(kRows) + AttrPredicate(attributeName, wanted, 0));
}

// The name goes first; the file's extension is tried only if the name is empty or finds no row.
com::ComPtr<IXMLDOMElement> FindFormat(std::string_view name, std::string_view fileName) {
  com::ComPtr<IXMLDOMElement> row;
  if (!name.empty()) row = FindDataFormat(name, 1);
  if (!row && !fileName.empty()) row = FindDataFormat(GetFileExtension(fileName), 0);
  return row;
}

int FormatIndexOfFile(std::string_view name, std::string_view fileName) {
  // Only the extension of a name decides (an empty name decides otherwise).
  const std::string key = std::string(name) + '\0' + (fileName.empty() ? "" : "." + GetFileExtension(fileName));
  return remembered<int>(key, [&] {
    const auto row = FindFormat(name, fileName);
    int index = -1;
    return row && StrToInt(attribute(row.get(), "Index"), index, -1) ? index : -1;
  });
}

CStdString FormatKeyOfName(std::string_view name) { return attribute(rowWhere("Name", name).get(), "Key"); }
CStdString FormatKeyOfIndex(int index) { return attribute(rowWhere("Index", IntToStr(index)).get(), "Key"); }
CStdString FormatNameByIndex(int index) { return attribute(rowWhere("Index", IntToStr(index)).get(), "Name"); }

CStdString FormatDisplayName(std::string_view format) {
  if (format.empty()) return {};
  com::ComPtr<IXMLDOMElement> row = FindDataFormat(format, 1);
  if (!row) row = FindDataFormat(format, 0);
  return row ? attribute(row.get(), "Name") : CStdString(format);
}

int XmlFileKind(std::string_view fileName) {
  const CStdString extension = lowerCase(GetFileExtension(fileName));
  if (extension == "xml") return 1;
  return extension.starts_with("htm") ? 2 : 0;
}

namespace {

CStdString filterFromFormat(std::string_view text) {
  const auto formats = LoadDataFormats();
  CStdString filter;
  forEach(SelectDataFormats(formats.get(), AttrPredicate("Name", text, 1)).get(),
          [&](const com::ComPtr<IXMLDOMElement>& row) {
            CStdString patterns;
            forEach(childrenNamed(row.get(), "Extension").get(), [&](const com::ComPtr<IXMLDOMElement>& extension) {
              AppendListItem(patterns, ";", "*." + textOf(extension.get()));
              return true;
            });
            if (patterns.empty()) patterns = "*.*";
            // A row "Bitmap" with the extensions bmp and dib gives "Bitmap
            // (*.bmp;*.dib)|*.bmp;*.dib|". The closing bar lets further entries be appended
            // directly.
            filter += attribute(row.get(), "Name") + " (" + patterns + ")|" + patterns + "|";
            return true;
          });
  return filter;
}

}  // namespace

CStdString FilterFromFormat(std::string_view text) {
  return remembered<CStdString>(text, [&] { return filterFromFormat(text); });
}

CStdString FormatFilterByIndex(int index) { return FilterFromFormat(FormatNameByIndex(index)); }

CStdString FilterFromExtension(std::string_view extension) {
  if (extension.empty()) return "All files (*.*)|*.*|";
  CStdString description(extension);
  description.MakeUpper();
  const CStdString pattern = "*." + std::string(extension);
  return description + " - file (" + pattern + ")|" + pattern + "|";
}

// Empty items are skipped, so the list never gets a separator with nothing behind it.
void AppendListItem(CStdString& list, std::string_view separator, std::string_view item) {
  if (item.empty()) return;
  if (!list.empty()) list += separator;
  list += item;
}

// Returns 0 without a file name, -1 when no viewer is known, and otherwise what SpawnProgram
// returns. The row's viewer is preferred over one set on the extension itself.
long StartViewer(std::string_view format, std::string_view fileName) {
  CStdString viewer = attribute(FindFormat(format, fileName).get(), "Viewer");
  if (viewer.empty() && !fileName.empty())
    viewer = attribute(FindDataFormat(GetFileExtension(fileName), -1).get(), "Viewer");
  if (viewer.empty() || fileName.empty()) return fileName.empty() ? 0 : -1;
  return SpawnProgram(3, viewer, fileName);
}
