#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

// The one way the data layer has libxml2 parse XML text: the DOM, the
// stylesheets, the documents a transform reads and the documents it serves.
//
// Every parse reads without network access and without messages on standard
// error, and reads documents of any size (a record or collection saved by the
// container may hold far more than libxml2's 10 MB default). libxml2's own
// bounds on entity amplification go with its size limits, so the parse keeps
// bounds of its own in their place:
// - entity references may expand, all together, to no more than ten times
//   the input's size (at least 1 MiB, at most 64 MiB), counted at every
//   reference, in content, attribute values and the document type alike, so
//   that neither the parse nor a later read of a node's text can blow up;
// - elements nest at most 256 deep.
// A document over either bound is refused as a whole.

// Why a parse failed, and at which line (0 when unknown).
struct XmlParseFailure {
  long line = 0;
  std::string reason;
};

// Parses XML text in memory. `url` names it for relative references (may be
// null), `encoding` overrides its declaration (may be null), `options` are
// libxml2 options added to the above. With `dict`, the document takes its
// names from that dictionary (a transform compares names by its entries).
// Returns the document, which the caller frees, or null with `failure` set.
xmlDocPtr ParseXmlMemory(std::string_view text, const char* url, const char* encoding, int options,
                         XmlParseFailure& failure, xmlDictPtr dict = nullptr);

// Parses the XML file at `path` as ParseXmlMemory parses text; the bounds
// are taken from the file's size.
xmlDocPtr ParseXmlFile(const std::string& path, XmlParseFailure& failure);
