#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vesk {

class CVeskDoc;

// How one exchange of data files through the data connection ended.
enum class ExchangeResult { done, nothing, failed };

// Runs the exchange (whether it read or wrote anything). A failure of the
// connection or an item the model refuses is reported (unless
// `reportFailures` is off: it then passes on as com::ComError or
// VeskException) and, like a name conflict the user cancelled, gives
// `failed`: part of the file may have been taken already.
ExchangeResult RunExchange(const std::function<bool()>& exchange, bool reportFailures = true);

// Tells the user which records of an import were left out as unreadable
// (the problem texts ImportDataFile gives, each naming its line): the first
// few, then how many more. Nothing for none.
void ReportLeftOut(const std::vector<std::string>& leftOut);

// The snapshot bracket around an import into the document through the data
// connection. It starts the import with no remembered conflict answers and
// deletes what the user dropped once it goes. Ending it with `done` keeps
// the import as one undo step and puts the names it changed into the status
// bar; `nothing` leaves no undo step; `failed` also takes back what the
// import added before it failed. A bracket not ended (an exception) ends as
// failed.
class ImportSnapshot {
public:
  explicit ImportSnapshot(CVeskDoc& document);
  ~ImportSnapshot();
  ImportSnapshot(const ImportSnapshot&) = delete;
  ImportSnapshot& operator=(const ImportSnapshot&) = delete;

  // Only the first call counts.
  void End(ExchangeResult result);

private:
  CVeskDoc& document_;
  std::uint32_t snapshot_;
  bool ended_ = false;
};

}  // namespace vesk
