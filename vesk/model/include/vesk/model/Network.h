#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vesk/model/RunningStats.h"
#include "vesk/model/VeskObject.h"

namespace vesk {

class Object;
class VeskItem;

// One data file of an import or export through a data connection.
struct DataFileSpec {
  // Index of the data-format table (3 engine input, 4 output, 9 parameters).
  int formatIndex = -1;
  std::string formatKey;
  std::string fileName;
};

// The network of a document: its objects, and while a data file is imported
// or exported that file and the statistics of the imported standard
// deviations per component kind.
class Network : public VeskObject {
 public:
  static const RuntimeClass classInfo;

  Network();
  ~Network() override;
  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  // Takes the object into the all-objects list; returns it.
  Object* AddObject(std::unique_ptr<Object> object, int mode);
  // The first object of the type (empty: of any type) whose display name by
  // `mode` equals `name` without regard to case; null when there is none.
  VeskItem* FindByName(std::string_view typeName, std::string_view name, int mode) const;

  // The data file being imported or exported; null at other times. Kept in
  // the owner pointer, not owned.
  DataFileSpec* GetCurrentDataFile() const { return static_cast<DataFileSpec*>(owner); }
  void SetCurrentDataFile(DataFileSpec* dataFile) { owner = dataFile; }
  // The statistics of component kind 1-5; null for other kinds.
  RunningStats* GetImportStatistics(int kind);

 private:
  std::vector<std::unique_ptr<Object>> objects_;
  std::map<int, RunningStats> importStatistics_;
};

}  // namespace vesk
