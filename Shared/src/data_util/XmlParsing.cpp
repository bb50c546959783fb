#include "XmlParsing.h"

#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <unordered_map>

#include "data_util/DataErrors.h"
#include "data_util_strings.h"
#include "shared/util_text.h"

namespace {

// XML_PARSE_HUGE lifts libxml2's size limits and its entity amplification
// checks together; ParseGuard puts bounds of its own in place of the latter.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
// libxml2's own nesting bound without XML_PARSE_HUGE.
constexpr int kMaxDepth = 256;
constexpr std::size_t kExpansionRatio = 10;
constexpr std::size_t kExpansionFloor = std::size_t{1} << 20;
constexpr std::size_t kExpansionCeiling = std::size_t{64} << 20;
// Entities nested deeper than this are taken as too large: the size of one
// is found by recursion.
constexpr int kMaxEntityNesting = 64;

std::size_t expansionLimit(std::size_t inputSize) {
  const std::size_t proportional =
      inputSize > kExpansionCeiling / kExpansionRatio ? kExpansionCeiling : inputSize * kExpansionRatio;
  return std::clamp(proportional, kExpansionFloor, kExpansionCeiling);
}

bool isParameterEntity(const xmlEntity& entity) {
  return entity.etype == XML_INTERNAL_PARAMETER_ENTITY || entity.etype == XML_EXTERNAL_PARAMETER_ENTITY;
}

// Meters a parse: every entity reference the parser resolves (SAX getEntity
// and getParameterEntity, also while it expands other entities) adds the
// size of the entity's whole expansion; past the limit the parse stops.
// Installed on a parser context through its _private pointer, which libxml2
// hands on to the contexts it makes for entity contents.
class ParseGuard {
public:
  ParseGuard(xmlParserCtxtPtr context, std::size_t inputSize)
      : context_(context), limit_(expansionLimit(inputSize)), getEntity_(context->sax->getEntity),
        getParameterEntity_(context->sax->getParameterEntity), startElement_(context->sax->startElementNs) {
    context->_private = this;
    context->sax->getEntity = &ParseGuard::getEntity;
    context->sax->getParameterEntity = &ParseGuard::getParameterEntity;
    context->sax->startElementNs = &ParseGuard::startElement;
  }
  ParseGuard(const ParseGuard&) = delete;
  ParseGuard& operator=(const ParseGuard&) = delete;

  bool refused() const { return !refusal_.reason.empty(); }
  const XmlParseFailure& refusal() const { return refusal_; }

private:
  static ParseGuard& of(void* context) {
    return *static_cast<ParseGuard*>(static_cast<xmlParserCtxtPtr>(context)->_private);
  }

  static xmlEntityPtr getEntity(void* context, const xmlChar* name) {
    ParseGuard& guard = of(context);
    return guard.admit(context, guard.getEntity_(context, name));
  }
  static xmlEntityPtr getParameterEntity(void* context, const xmlChar* name) {
    ParseGuard& guard = of(context);
    return guard.admit(context, guard.getParameterEntity_(context, name));
  }
  static void startElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                           int namespaceCount, const xmlChar** namespaces, int attributeCount,
                           int defaultedCount, const xmlChar** attributes) {
    ParseGuard& guard = of(context);
    if (static_cast<xmlParserCtxtPtr>(context)->nameNr >= kMaxDepth) {
      guard.refuse(context, DataText(data_util::IDS_XML_TOO_DEEP, {IntToStr(kMaxDepth)}));
      return;
    }
    guard.startElement_(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                        defaultedCount, attributes);
  }

  xmlEntityPtr admit(void* context, xmlEntityPtr entity) {
    if (refused()) return nullptr;
    if (entity == nullptr || entity->etype == XML_INTERNAL_PREDEFINED_ENTITY) return entity;
    expanded_ += std::min(expandedSize(entity, 0), limit_ + 1);
    if (expanded_ <= limit_) return entity;
    refuse(context, DataText(data_util::IDS_XML_ENTITIES_TOO_LARGE, {std::to_string(limit_)}));
    return nullptr;
  }

  void refuse(void* context, std::string reason) {
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    if (!refused()) refusal_ = {parser->input != nullptr ? parser->input->line : 0, std::move(reason)};
    xmlStopParser(parser);
  }

  // The size of the entity's text with every reference in it expanded, more
  // than the limit when it is too large to tell.
  std::size_t expandedSize(xmlEntityPtr entity, int nesting) {
    const std::size_t tooLarge = limit_ + 1;
    const auto known = sizes_.find(entity);
    if (known != sizes_.end()) return known->second;
    if (nesting > kMaxEntityNesting) return tooLarge;
    // A reference loop reads as too large, should libxml2 let one through.
    sizes_[entity] = tooLarge;
    const std::string_view content =
        entity->content != nullptr ? reinterpret_cast<const char*>(entity->content) : std::string_view();
    const char opening = isParameterEntity(*entity) ? '%' : '&';
    std::size_t size = 0;
    for (std::size_t at = 0; at < content.size() && size < tooLarge;) {
      const xmlEntityPtr inner = content[at] == opening ? referenceAt(content, at, opening) : nullptr;
      if (inner == nullptr) {
        ++size;
        ++at;
        continue;
      }
      size += expandedSize(inner, nesting + 1);
      at = content.find(';', at) + 1;
    }
    size = std::min(size, tooLarge);
    sizes_[entity] = size;
    return size;
  }

  // The entity a reference at content[at] names; null for a character
  // reference, a predefined or unknown entity, or no reference at all.
  xmlEntityPtr referenceAt(std::string_view content, std::size_t at, char opening) const {
    const std::size_t end = content.find(';', at);
    if (end == std::string_view::npos || end == at + 1 || content[at + 1] == '#') return nullptr;
    const std::string name(content.substr(at + 1, end - at - 1));
    const auto* key = reinterpret_cast<const xmlChar*>(name.c_str());
    const xmlEntityPtr found =
        opening == '%' ? xmlGetParameterEntity(context_->myDoc, key) : xmlGetDocEntity(context_->myDoc, key);
    return found != nullptr && found->etype != XML_INTERNAL_PREDEFINED_ENTITY ? found : nullptr;
  }

  xmlParserCtxtPtr context_;
  const std::size_t limit_;
  std::size_t expanded_ = 0;
  std::unordered_map<xmlEntityPtr, std::size_t> sizes_;
  XmlParseFailure refusal_;
  getEntitySAXFunc getEntity_;
  getParameterEntitySAXFunc getParameterEntity_;
  startElementNsSAX2Func startElement_;
};

class ParserContext {
public:
  ParserContext() : context_(xmlNewParserCtxt()) {
    if (context_ == nullptr) throw std::bad_alloc();
  }
  ~ParserContext() { xmlFreeParserCtxt(context_); }
  ParserContext(const ParserContext&) = delete;
  ParserContext& operator=(const ParserContext&) = delete;
  xmlParserCtxtPtr get() const { return context_; }

private:
  xmlParserCtxtPtr context_;
};

void trimLineEnds(std::string& text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

// Runs `read` on a guarded context; the document, or null with `failure` set.
template <class Read>
xmlDocPtr guardedParse(std::size_t inputSize, XmlParseFailure& failure, xmlDictPtr dict, Read read) {
  const ParserContext context;
  if (dict != nullptr) {
    xmlDictFree(context.get()->dict);
    context.get()->dict = dict;
    xmlDictReference(dict);
  }
  const ParseGuard guard(context.get(), inputSize);
  xmlDocPtr document = read(context.get());
  if (guard.refused()) {
    xmlFreeDoc(document);
    failure = guard.refusal();
    return nullptr;
  }
  if (document == nullptr) {
    const xmlError* error = xmlCtxtGetLastError(context.get());
    failure.line = error != nullptr ? error->line : 0;
    failure.reason = error != nullptr && error->message != nullptr ? error->message : "the text is no XML document";
    trimLineEnds(failure.reason);
  }
  return document;
}

}  // namespace

xmlDocPtr ParseXmlMemory(std::string_view text, const char* url, const char* encoding, int options,
                         XmlParseFailure& failure, xmlDictPtr dict) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    failure = {0, DataText(data_util::IDS_XML_TOO_LARGE)};
    return nullptr;
  }
  return guardedParse(text.size(), failure, dict, [&](xmlParserCtxtPtr context) {
    return xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()), url, encoding,
                             options | kParseOptions);
  });
}

xmlDocPtr ParseXmlFile(const std::string& path, XmlParseFailure& failure) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return guardedParse(error ? 0 : static_cast<std::size_t>(size), failure, nullptr,
                      [&](xmlParserCtxtPtr context) {
                        return xmlCtxtReadFile(context, path.c_str(), nullptr, kParseOptions);
                      });
}
