/*
 * Puts text, XML nodes and record objects in front of a person for inspection. ViewNode and
 * ViewTextFile each obtain a string and hand it to ViewText, which asks by message box, writes a
 * temporary file with GetTempFileNameLL's help and starts a viewer on it. DiagObject sorts an
 * object by kind and either calls its own diag or goes on to ViewNode. Objects meant for the
 * record viewer take a separate way through a COM object called by method name.
 */
#include "data_util/Viewing.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "com/com_bstr.h"
#include "com/error.h"
#include "com/invoke.h"
#include "com/registry.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataFormats.h"
#include "data_util/TextFiles.h"
#include "data_util/XmlDocuments.h"
#include "shared/util_path.h"
#include "shared/util_resource.h"
#include "shared/util_trace.h"
#include "ui/MessageBoxTypes.h"

void DiagObject(IUnknown* object, std::string_view title) {
  com::ComPtr<IBrevic> record;
  com::ComPtr<IBrevics> collection;
  com::ComPtr<IXMLDOMNode> node;
  // Each case uses just the pointer that belongs to its kind; an object of another kind is passed
  // over without an error.
  switch (DispatchKind(object, &record, &collection, &node)) {
    case KIND_RECORD:
      TraceFormat(title, "");
      com::check(record->diag(0), IID_IBrevic);
      break;
    case KIND_COLLECTION:
      TraceFormat(title, "");
      com::check(collection->diag(0), IID_IBrevics);
      break;
    case KIND_NODE: ViewNode(node.get(), title); break;
    default: break;
  }
}

void ShowItemPage(IUnknown* object, std::string_view caption) {
  com::ComPtr<IDispatch> viewer;
  com::check(CoCreateInstance(data_util::CLSID_BrevicViewer, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IDispatch, viewer.putVoid()),
             IID_IDispatch);
  com::invoke(viewer.get(), "DisplayItems", DISPATCH_METHOD,
              {com::ComVariant(caption), VariantFromObject(object)});
}

void ViewNode(IXMLDOMNode* node, std::string_view title) {
  if (node == nullptr) return;
  com::ComBSTR xml;
  com::check(node->get_xml(xml.put()), IID_IXMLDOMNode);
  ViewText(xml.str(), title);
}

void ViewTextFile(std::string_view path, std::string_view title) {
  CStdString text;
  if (ReadTextFile(text, path)) ViewText(text, title);
}

// Returns the path of the file shown, which stays on disk afterwards. An empty result means no
// viewer was started: the user declined or cancelled, no temporary name could be had, or writing
// failed.
CStdString ViewText(std::string_view text, std::string_view title) {
  const std::string caption(title);
  if (MessageBoxStr(text, caption + " ... view ?", MB_YESNOCANCEL | MB_DEFBUTTON2) != IDYES)
    return {};
  const int kind = MessageBoxStr("xml (Y), htm (N)", caption + " ... as", MB_YESNOCANCEL);
  if (kind == IDCANCEL) return {};
  const CStdString reserved = GetTempFileNameLL();
  if (reserved.empty()) return {};
  CStdString folder, name, extension;
  SplitPath(reserved.c_str(), folder, name, extension);
  extension = kind == IDYES ? "xml" : "htm";
  // With a null first argument SplitPath works in the other direction and joins the parts, now
  // with the new extension.
  CStdString path = SplitPath(nullptr, folder, name, extension);
  // The empty file only reserved the name; the text goes to the typed one.
  std::remove(reserved.c_str());
  if (!WriteTextFile(text, path)) return {};
  StartViewer(kind == IDYES ? "Tessal" : "HTML", path);
  return path;
}

// The name comes back with an empty file already created under it, so the caller has to remove or
// use that file. An empty string reports failure.
CStdString GetTempFileNameLL() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  if (error) return {};
  std::string pattern = (folder / "LLXXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp overwrites the six X characters in place, so it needs a writable, terminated buffer.
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd == -1) return {};
  ::close(fd);
  return CStdString(name.data());
}

// On failure the tokenizer keeps the text it had.
bool LoadResourceText(int id, CTokenizer& tokenizer) {
  CStdString text;
  if (!LoadDataResource(id, text)) return false;
  tokenizer.SetText(text);
  return true;
}
