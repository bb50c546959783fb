// The stylesheet builder. The resource header and the template listing say
// which embedded templates exist and which file names they have; their line
// order decides every lookup, as both are searched by substring.
#include "data_util/Stylesheets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/DataErrors.h"
#include "data_util/XPathBuilders.h"
#include "data_util/TypeMarks.h"
#include "data_util/XmlDocuments.h"
#include "data_util_strings.h"
#include "shared/util_path.h"
#include "shared/util_text.h"
#include "shared/util_trace.h"

namespace {

constexpr const char* kStylesheetRoot = "/xsl:stylesheet";

// A resource that cannot be loaded gives an empty list, so later lookups simply find nothing.
// Blank lines are kept.
std::vector<CStdString> LinesOfResource(int id) {
  CStdString text;
  std::vector<CStdString> lines;
  if (!LoadDataResource(id, text)) return lines;
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    // getline removes only the line feed; a carriage return left behind would become part of the
    // last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.emplace_back(line);
  }
  return lines;
}

// Word `number` (from 1) of the line, words separated by blanks and tabs.
CStdString Word(std::string_view line, int number) {
  std::size_t position = 0;
  for (int word = 1;; ++word) {
    position = line.find_first_not_of(" \t", position);
    if (position == std::string_view::npos) return {};
    // The last word has no blank after it, so npos is cut down to the line length.
    const std::size_t end = std::min(line.find_first_of(" \t", position), line.size());
    if (word == number) return CStdString(line.substr(position, end - position));
    position = end;
  }
}

CStdString Lower(std::string_view text) {
  CStdString lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

CStdString FileNamePart(std::string_view path) {
  const std::size_t separator = path.find_last_of("/\\");
  return CStdString(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

// The lower-case file name of a listing line: its word 4 without quotes.
CStdString FileNameOfListing(const CStdString& line) {
  const CStdString quoted = Word(line, 4);
  // Shorter words cannot hold a pair of quotes, and the length below would wrap around.
  if (quoted.size() < 2) return {};
  return FileNamePart(Lower(std::string_view(quoted).substr(1, quoted.size() - 2)));
}

// A plain substring test: "12" is also found in a line holding "112", whichever comes first. The
// result points into the vector and is valid only while that stays unchanged.
const CStdString* FirstContaining(const std::vector<CStdString>& lines, std::string_view text) {
  for (const CStdString& line : lines)
    if (line.find(text) != std::string::npos) return &line;
  return nullptr;
}

CStdString Attribute(IXMLDOMNode* node, const char* name) {
  return GetNodeAttributeText(com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMElement>().get(), name);
}

CStdString NodeName(IXMLDOMNode* node) {
  com::ComBSTR name;
  com::check(node->get_nodeName(name.put()), IID_IXMLDOMNode);
  return CStdString(name.str());
}

void RemoveNode(IXMLDOMNode* node) {
  com::ComPtr<IXMLDOMNode> parent;
  // A node without a parent is left as it is.
  if (node->get_parentNode(parent.put()) == S_OK && parent) parent->removeChild(node, nullptr);
}

}  // namespace

// The order of the calls matters. CollectTemplates filters by the base name and extension that
// SplitPath delivers, and includes are resolved before merging so that dispatching templates they
// bring in can be found. An unknown id or a failed load ends early without a merged stylesheet.
StylesheetBuilder::StylesheetBuilder(int id, std::string_view templateFolder)
    : header_(LinesOfResource(IDR_RESOURCES)), listing_(LinesOfResource(IDR_TEMPLATES)), id_(id),
      folder_(templateFolder) {
  const CStdString fileName = FileNameOfId(id);
  if (fileName.empty()) return;
  CStdString folder;
  SplitPath(fileName.c_str(), folder, baseName_, extension_);
  CollectTemplates();
  xslDoc_ = LoadTemplate(id, fileName);
  if (!xslDoc_) return;
  ResolveIncludes(xslDoc_.get());
  MergeTemplates();
  TraceFormat("", "c", TraceText());
}

// Goes from number to name to file: the header line containing the id gives a name in word 2, and
// the listing line containing that name gives the file in word 4.
CStdString StylesheetBuilder::FileNameOfId(int id) const {
  const CStdString* header = FirstContaining(header_, std::to_string(id));
  if (header == nullptr) return {};
  const CStdString name = Word(*header, 2);
  const CStdString* listing = name.empty() ? nullptr : FirstContaining(listing_, name);
  return listing == nullptr ? CStdString() : FileNameOfListing(*listing);
}

// The opposite direction: word 1 of the listing line is sought in the header, whose word 3 is the
// id. A failure at either step yields 0, which callers treat as no template.
int StylesheetBuilder::IdOfListingLine(const CStdString& line) const {
  const CStdString name = Word(line, 1);
  const CStdString* header = name.empty() ? nullptr : FirstContaining(header_, name);
  int id = 0;
  return header != nullptr && StrToInt(Word(*header, 3), id, 0) ? id : 0;
}

// Fills templates_, where the sign of the key tells the source: positive ids are embedded
// templates with a bare file name, negative keys are files in the folder with their path.
void StylesheetBuilder::CollectTemplates() {
  int otherKey = 0;
  if (!folder_.empty()) {
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(std::string(folder_), error)) {
      const CStdString name = Lower(entry.path().filename().string());
      if (entry.is_regular_file(error) && name.starts_with(baseName_) && name.ends_with("." + extension_))
        found.push_back(entry.path());
    }
    // Directory order is unspecified; sorting makes the keys -1, -2 and so on, and with them the
    // merge order, repeatable.
    std::sort(found.begin(), found.end());
    for (const auto& path : found) templates_[--otherKey] = CStdString(path.string());
  }
  for (const CStdString& line : listing_) {
    const CStdString fileName = FileNameOfListing(line);
    if (fileName.empty() || fileName.find(baseName_) == std::string::npos) continue;
    const int id = IdOfListingLine(line);
    if (id < 1) continue;
    // A folder file with the same name takes the place of the embedded template. If it was found
    // under key -2 and the template has id 310, it moves to -310 and no entry 310 is made.
    const auto replacement = std::find_if(templates_.begin(), templates_.end(), [&](const auto& entry) {
      return entry.first < 0 && Lower(FileNamePart(entry.second)) == fileName;
    });
    if (replacement != templates_.end()) {
      // The path must be copied before the erase, which invalidates the iterator.
      const CStdString path = replacement->second;
      templates_.erase(replacement);
      templates_[-id] = path;
    } else {
      templates_[id] = fileName;
    }
  }
}

// Prefers a file of that name in the folder to the embedded resource, and re-keys the entry from
// id to -id when it finds one.
com::ComPtr<IXMLDOMDocument> StylesheetBuilder::LoadTemplate(int id, const CStdString& fileName) {
  int key = id;
  CStdString path;
  if (!folder_.empty()) {
    const CStdString candidate = folder_ + "/" + fileName;
    if (FileExists(candidate)) {
      if (id > 0) {
        templates_.erase(id);
        key = -id;
      }
      templates_[key] = candidate;
      path = candidate;
    }
  }
  // Keeps a status set earlier, so loading again does not turn "merged" or "included" back into
  // "loaded". It is noted before the load and does not show that the load succeeded.
  status_.try_emplace(key, "loaded");
  return Load_XML(key, path.empty() ? nullptr : path.c_str());
}

void StylesheetBuilder::ResolveIncludes(IXMLDOMDocument* stylesheet) {
  const com::ComPtr<IXMLDOMNode> root = SelectFirstNode(stylesheet, kStylesheetRoot);
  for (const auto& include : SelectNodeList(stylesheet, std::string(kStylesheetRoot) + "/child::xsl:include")) {
    // The include element is its own anchor: the contents go in just before it and it is removed
    // afterwards, which preserves the order of the surrounding elements.
    InsertInclude(include.get(), root.get(), include.get());
    RemoveNode(include.get());
  }
}

// Puts the top-level elements of the stylesheet `include` names into
// `target` before `anchor`, nested includes in their place.
void StylesheetBuilder::InsertInclude(IXMLDOMNode* include, IXMLDOMNode* target, IXMLDOMNode* anchor) {
  const CStdString href = Attribute(include, "href");
  if (href.empty()) return;
  const CStdString fileName = Lower(FileNamePart(href));
  const auto line = std::find_if(listing_.begin(), listing_.end(),
                                 [&](const CStdString& l) { return FileNameOfListing(l) == fileName; });
  const int id = line == listing_.end() ? 0 : IdOfListingLine(*line);
  // A stylesheet that includes itself, directly or through others, is
  // included once.
  if (id >= 1 && resolving_.insert(id).second) {
    if (const auto included = LoadTemplate(id, fileName)) {
      for (const auto& element : SelectNodeList(included.get(), std::string(kStylesheetRoot) + "/child::*")) {
        if (NodeName(element.get()) == "xsl:include")
          InsertInclude(element.get(), target, anchor);
        else
          com::check(target->insertBefore(element.get(), anchor, nullptr), IID_IXMLDOMNode);
      }
    }
    // Released once its contents are in, so a later include outside this chain may bring the same
    // stylesheet in again.
    resolving_.erase(id);
  }
  const auto entry = std::find_if(templates_.begin(), templates_.end(),
                                  [&](const auto& e) { return e.second == fileName; });
  if (entry != templates_.end()) status_[entry->first] = "included";
}

void StylesheetBuilder::MergeTemplates() {
  const com::ComPtr<IXMLDOMNode> root = SelectFirstNode(xslDoc_.get(), kStylesheetRoot);
  if (!root) return;
  // Loading may add entries: walk a copy of the keys.
  std::vector<int> keys;
  for (const auto& entry : templates_) keys.push_back(entry.first);
  for (const int key : keys) {
    const auto entry = templates_.find(key);
    // Skips entries that are gone, the main stylesheet under either sign, and whatever already has
    // a status, such as templates that came in through an include. Merging those would duplicate
    // their elements.
    if (entry == templates_.end() || key == id_ || key == -id_ || status_.count(key) != 0) continue;
    const auto stylesheet = key < 0 ? Load_XML(key, entry->second.c_str()) : LoadTemplate(key, entry->second);
    status_.try_emplace(key, "loaded");
    if (!stylesheet) continue;
    // Must come before the merge, which copies each top-level element: an include still present
    // would be carried into the main stylesheet.
    ResolveIncludes(stylesheet.get());
    MergeStylesheet(stylesheet.get(), root.get());
    status_[key] = "merged";
  }
}

// Appends the stylesheet's top-level elements; a template whose match is
// that of a dispatching template (one holding an xsl:choose) gets its mode
// tried first there.
void StylesheetBuilder::MergeStylesheet(IXMLDOMDocument* stylesheet, IXMLDOMNode* root) {
  for (const auto& element : SelectNodeList(stylesheet, std::string(kStylesheetRoot) + "/child::*")) {
    com::ComPtr<IXMLDOMNode> appended;
    com::check(root->appendChild(element.get(), appended.put()), IID_IXMLDOMNode);
    if (NodeName(element.get()) != "xsl:template") continue;
    const CStdString match = Attribute(element.get(), "match");
    const CStdString mode = Attribute(element.get(), "mode");
    // Without both match and mode there is nothing to dispatch on, and the element just stays
    // appended.
    if (match.empty() || mode.empty()) continue;
    const auto choose = SelectFirstNode(
        xslDoc_.get(), std::string(kStylesheetRoot) + "/child::xsl:template[@match=" + QuoteApos(match) + "]/xsl:choose");
    if (!choose) continue;
    const auto chunk = NewXMLDocument();
    com::ComPtr<IXMLDOMElement> when;
    // If the generated branch cannot be parsed, the template remains in the stylesheet but gets no
    // branch.
    if (!LoadXML(chunk.get(), DataText(data_util::IDS_XSL_CHUNK1, {mode, mode}), "Stylesheet") ||
        chunk->get_documentElement(when.put()) != S_OK)
      continue;
    // Inserting at the front means the template merged last is tested first, as xsl:choose takes
    // the first branch that holds. Modes a and then b leave the order b, a, followed by the
    // original branches.
    const auto first = SelectFirstNode(choose.get(), "child::node()");
    com::check(choose->insertBefore(when.get(), first.get(), nullptr), IID_IXMLDOMNode);
  }
}

CStdString StylesheetBuilder::TraceText() const {
  CStdString text = "\nStylesheet for " + baseName_ + "\n";
  for (const auto& [key, path] : templates_) {
    const auto status = status_.find(key);
    // Entries never loaded or included have no status and are left out of the trace.
    if (status == status_.end()) continue;
    text += path + " " + status->second;
    // Only embedded templates show an id, as in "a.xsl merged from 310"; for folder files the path
    // already tells the source.
    if (key > 0) text += " from " + std::to_string(key);
    text += "\n";
  }
  return text;
}
