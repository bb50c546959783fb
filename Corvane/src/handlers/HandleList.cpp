/*
 * Lists of rectangles are read and written here through one table layout taken from the pattern
 * document. Import copies that layout under a DIV for each line that is neither blank nor a
 * comment, fills the cells with the line's words, and only after the last line transforms the
 * document and hands it to the connection's collection. Export goes the other way: the layout's
 * header texts name the rectangle members, and its cell rows decide which are written and in what
 * order. The layout is one object shared by the handlers of the process, so its nodes are cloned
 * before they are appended anywhere.
 */
#include "HandleList.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConnectionState.h"
#include "RecordFields.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DocumentProcessor.h"
#include "data_util/Environment.h"
#include "data_util/PatternDocument.h"
#include "data_util/TypeMarks.h"
#include "data_util/XmlDocuments.h"
#include "shared/atlwfile.h"

namespace corvane {
namespace {

std::string AttributeOf(IXMLDOMNode* node, const char* name) {
  return GetNodeAttributeText(com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMElement>().get(), name);
}

// A null node gives an empty text instead of an error.
std::string TextOf(IXMLDOMNode* node) {
  com::ComBSTR text;
  if (node != nullptr) com::check(node->get_text(text.put()), IID_IXMLDOMNode);
  return text.str();
}

// A shallow copy keeps the node's name and attributes but none of its children.
com::ComPtr<IXMLDOMNode> Clone(IXMLDOMNode* node, bool deep) {
  com::ComPtr<IXMLDOMNode> copy;
  com::check(node->cloneNode(deep ? VARIANT_TRUE : VARIANT_FALSE, copy.put()), IID_IXMLDOMNode);
  return copy;
}

// Returns the node as it now sits in the tree, so the caller can go on filling it. Appending a
// node that already has a parent would move it out of there, hence the clones.
com::ComPtr<IXMLDOMNode> Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
  com::ComPtr<IXMLDOMNode> appended;
  com::check(parent->appendChild(child, appended.put()), IID_IXMLDOMNode);
  return appended;
}

// The words of the line, separated by any run of separator characters.
std::vector<std::string> WordsOf(std::string_view line, std::string_view separators) {
  std::vector<std::string> words;
  std::size_t position = 0;
  while ((position = line.find_first_not_of(separators, position)) != std::string_view::npos) {
    // The last word has no separator after it, so the search result is cut down to the line's
    // length. With separators ", " the line "10, 20,,30" gives 10, 20 and 30: no empty words
    // arise. With no separators at all the whole line is one word.
    const std::size_t end = std::min(line.find_first_of(separators, position), line.size());
    words.emplace_back(line.substr(position, end - position));
    position = end;
  }
  return words;
}

std::optional<long> NumberField(IBrevic* record, std::string_view key) {
  com::ComVariant value = FieldOf(record, key);
  // The value is converted in place, so a number held as text, such as "12", counts too.
  if (value.vt == VT_ERROR || FAILED(VariantChangeType(&value, &value, 0, VT_I4))) return std::nullopt;
  return value.lVal;
}

std::optional<std::pair<long, long>> PairOf(IBrevic* record, std::string_view key, std::string_view first,
                                            std::string_view second) {
  com::ComPtr<IBrevic> member;
  if (record->get_subItem(com::ComBSTR(key), member.put()) != S_OK || !member) return std::nullopt;
  const auto a = NumberField(member.get(), first);
  const auto b = NumberField(member.get(), second);
  if (!a || !b) return std::nullopt;
  return std::make_pair(*a, *b);
}

// The transform that turns the lines into records. Compiling it costs far
// more than most lists take to read, so it is compiled once for each template
// folder (a stylesheet file there replaces the embedded one). Imports run one
// at a time in a process, so one processor serves them all.
DocumentProcessor& Transform() {
  static std::mutex guard;
  static std::string folder;
  static std::unique_ptr<DocumentProcessor> processor;
  const std::lock_guard lock(guard);
  const std::string current = TemplateFolder();
  if (!processor || current != folder) {
    // This destroys the earlier processor, so a reference must not be kept across a change of the
    // template folder. The folder is noted only afterwards: if the construction throws, the next
    // call tries again.
    processor = std::make_unique<DocumentProcessor>(IDR_TRANSFORM);
    folder = current;
  }
  return *processor;
}

}  // namespace

std::optional<std::map<std::string, long, std::less<>>> RectangleOf(IBrevic* record) {
  if (record == nullptr || ValueKind(record) != VALUE_KIND_RECT) return std::nullopt;
  const auto topLeft = PairOf(record, "top_left", "X", "Y");
  if (!topLeft) return std::nullopt;
  // A "bottom_right" with both numbers wins over "size", which is looked at only without it.
  auto bottomRight = PairOf(record, "bottom_right", "X", "Y");
  if (!bottomRight) {
    const auto size = PairOf(record, "size", "width", "height");
    if (!size) return std::nullopt;
    // With top_left 10, 20 and a size of 30 by 40, right becomes 40 and bottom 60.
    bottomRight = std::make_pair(topLeft->first + size->first, topLeft->second + size->second);
  }
  return std::map<std::string, long, std::less<>>{{"left", topLeft->first},
                                                  {"top", topLeft->second},
                                                  {"right", bottomRight->first},
                                                  {"bottom", bottomRight->second}};
}

// The embedded pattern document never changes: its "Rect" model is read once.
// Its nodes are only copied, by one import at a time.
struct HandleList::ListModel {
  com::ComPtr<IXMLDOMNode> table;
  // Empty when the pattern sets none; then no line is a comment.
  std::string commentMarker;
  std::string separators;
  std::vector<com::ComPtr<IXMLDOMNode>> headerRows;
  // The cell rows and their cells; a skipped cell takes no word.
  struct Cell {
    com::ComPtr<IXMLDOMNode> node;
    bool skipped = false;
  };
  struct CellRow {
    com::ComPtr<IXMLDOMNode> row;
    std::vector<Cell> cells;
  };
  std::vector<CellRow> cellRows;
};

const HandleList::ListModel& HandleList::Model() {
  static std::mutex guard;
  static std::unique_ptr<ListModel> model;
  const std::lock_guard lock(guard);
  // The model is stored only once it is complete, so a read that throws leaves nothing behind and
  // the next call starts afresh.
  if (model) return *model;
  auto read = std::make_unique<ListModel>();
  const auto patterns = LoadPatternDoc();
  const auto rect = SelectFirstNode(patterns.get(), "/patterns/pattern[@Key='Rect']/model");
  read->table = SelectFirstNode(rect.get(), "template[@type='Point-Point']/table");
  if (!read->table) throw com::ComError(E_FAIL, GUID_NULL, "The pattern document has no rectangle table");
  read->commentMarker = AttributeOf(rect.get(), "commentLineMarker");
  read->separators = AttributeOf(rect.get(), "itemSeparators");
  read->headerRows = SelectNodeList(read->table.get(), "tr[th]");
  for (const auto& row : SelectNodeList(read->table.get(), "tr[td]")) {
    ListModel::CellRow& cells = read->cellRows.emplace_back(ListModel::CellRow{row, {}});
    for (const auto& cell : SelectNodeList(row.get(), "td"))
      cells.cells.push_back({cell, AttributeOf(cell.get(), "import") == "skip"});
  }
  model = std::move(read);
  return *model;
}

HandleList::HandleList(std::string_view fileName) : HandleFile(fileName, "List"), model_(Model()) {
  // A document can have only one root element, so the DIV is made here to hold the tables of all
  // lines.
  work_ = NewXMLDocument();
  com::ComPtr<IXMLDOMElement> div;
  com::check(work_->createElement(com::ComBSTR("DIV"), div.put()), IID_IXMLDOMDocument);
  div_ = Append(work_.get(), div.get());
}

void HandleList::AppendLine(std::string_view line) {
  // Shallow, because the rows are added one by one below; a deep copy would bring the model's rows
  // in as well.
  const auto table = Append(div_.get(), Clone(model_.table.get(), false).get());
  com::check(table.as<IXMLDOMElement>()->setAttribute(com::ComBSTR("Type"), com::ComVariant("Rect")),
             IID_IXMLDOMElement);
  for (const auto& header : model_.headerRows) Append(table.get(), Clone(header.get(), true).get());
  const std::vector<std::string> words = WordsOf(line, model_.separators);
  // Counts across rows, not per row: the words run on from the last cell of one row to the first
  // of the next. For cells A, B (skipped), C and D, the words 5 and 6 go to A and C, while B and D
  // keep the content of the model. Words beyond the last cell are dropped.
  std::size_t next = 0;
  for (const ListModel::CellRow& model : model_.cellRows) {
    const auto row = Append(table.get(), Clone(model.row.get(), false).get());
    for (const ListModel::Cell& cell : model.cells) {
      const auto copy = Append(row.get(), Clone(cell.node.get(), true).get());
      if (cell.skipped || next >= words.size()) continue;
      com::check(copy->put_text(com::ComBSTR(words[next++])), IID_IXMLDOMNode);
    }
  }
}

bool HandleList::Import() {
  bool keep = true;
  try {
    for (;;) {
      NextLine();
      // Every string starts with an empty one, so without the first test an empty marker would
      // make each line a comment. The marker counts only at the very start of the line.
      const bool comment = !model_.commentMarker.empty() && m_line.starts_with(model_.commentMarker);
      // A line of separators alone is not blank unless they are spaces or tabs; it adds a table in
      // which no cell is filled.
      if (!comment && m_line.find_first_not_of(" \t") != std::string::npos) AppendLine(m_line);
      const int progress = UpdateProgress();
      // An answer of 1 goes on, 0 stops and drops everything read, and any other stops but keeps
      // the lines so far, this one included.
      if (progress == 0) keep = false;
      if (progress != 1) break;
    }
  } catch (const CFileException& error) {
    // The end of the file arrives as an exception and is the normal way out of the loop; other
    // file errors go on to the caller.
    if (error.m_cause != CFileException::endOfFile) throw;
  }
  if (keep) FileRecords();
  return false;
}

void HandleList::FileRecords() {
  if (!Transform().TransformDepth(work_.get(), 0, ""))
    throw CFileException(CFileException::invalidFile, 0, State().fileName);
  IBrevics& items = State().connection->HeldItems();
  // Taken before the document is handed over, as it is also the index of the first new record:
  // with 3 held and 2 added, 2 are counted and the one notification carries index 3.
  LONG before = 0;
  com::check(items.get_Count(&before), IID_IBrevics);
  // A line that is no rectangle (such as a word in place of a number) fails
  // the file.
  if (FAILED(items.put_Node(VariantFromObject(work_.get()))))
    throw CFileException(CFileException::invalidFile, 0, State().fileName);
  LONG after = 0;
  com::check(items.get_Count(&after), IID_IBrevics);
  // Only this file's records count, whatever the collection held before.
  AddCount(static_cast<int>(after - before));
  if (after > before) State().connection->NotifyItemImported(before);
}

bool HandleList::OpenExportOutput() { return OpenOutput(State().fileName); }

bool HandleList::Write() {
  IBrevics& items = State().connection->HeldItems();
  LONG count = 0;
  com::check(items.get_Count(&count), IID_IBrevics);
  // Only the first header row names the members; its cells are matched to the columns by position.
  const auto headers = SelectNodeList(model_.table.get(), "tr[th][1]/th");
  const std::string joint = model_.separators.empty() ? std::string(",") : model_.separators.substr(0, 1);
  for (LONG i = 0; i < count; ++i) {
    com::ComPtr<IDispatch> element;
    if (items.Item(i, element.put()) != S_OK) continue;
    const auto rectangle = RectangleOf(element.as<IBrevic>().get());
    if (!rectangle) continue;
    // Each cell row of the model makes a line of its own, so a layout with two such rows writes
    // two lines per rectangle.
    for (const auto& model : SelectNodeList(model_.table.get(), "tr[td]")) {
      std::string line;
      bool first = true;
      const auto cells = SelectNodeList(model.get(), "td");
      for (std::size_t k = 0; k < cells.size(); ++k) {
        if (AttributeOf(cells[k].get(), "export") == "skip") continue;
        // The index also counts skipped cells, which keeps headers and columns aligned. A column
        // whose header is missing or names no member is written empty, so later values keep their
        // place.
        const auto member = k < headers.size() ? rectangle->find(TextOf(headers[k].get())) : rectangle->end();
        // A flag rather than the cell index, since the leading cells may be skipped and the line
        // must not begin with a separator.
        if (!first) line += joint;
        first = false;
        line += member == rectangle->end() ? std::string() : std::to_string(member->second);
      }
      m_line = line;
      PutLine();
    }
  }
  return false;
}

}  // namespace corvane
