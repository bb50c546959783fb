#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "HandleFile.h"
#include "com/ptr.h"
#include "data_util/XmlNode.h"

namespace corvane {

// Lists of rectangles, one per line, laid out by the "Rect" pattern: its
// model gives the comment marker and the separators, its "Point-Point"
// table the columns. Import builds that table for every line and turns the
// whole document into records with the transform stylesheet; export writes
// every rectangle record of the connection back as one line.
class HandleList : public HandleFile {
public:
  explicit HandleList(std::string_view fileName);

  // Reads the whole file; always false.
  bool Import() override;
  // Writes every record of the connection's collection; always false.
  bool Write() override;
  // The list is written from the collection, so no file record is needed.
  bool OpenExportOutput() override;

private:
  void AppendLine(std::string_view line);
  void FileRecords();

  struct ListModel;
  // The line and table layout of the "Rect" pattern, read once per process.
  static const ListModel& Model();

  const ListModel& model_;
  com::ComPtr<IXMLDOMDocument> work_;
  com::ComPtr<IXMLDOMNode> div_;
};

// The members left, top, right and bottom of a record of type "Rect" holding
// "top_left" and either "bottom_right" or "size"; nothing for other records.
std::optional<std::map<std::string, long, std::less<>>> RectangleOf(IBrevic* record);

}  // namespace corvane
