#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "brevic/IBrevic.h"
#include "com/com_variant.h"
#include "com/events.h"
#include "com/ptr.h"
#include "corvane/IDataConnection.h"
#include "ui/ScriptedUiService.h"

namespace corvane::testing {

// A connection created by ProgID from the Corvane module, as its clients
// create it, with a scripted UI service and a fresh folder for files. The
// module keeps one current file name per process, so each test starts it
// empty, and "ShowProgress" off.
class ConnectionTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string pathOf(const std::string& name) const { return (folder_ / name).string(); }
  // Writes the bytes to the file in the test folder and returns its path.
  std::string writeFile(const std::string& name, const std::string& bytes) const;
  static std::string readFile(const std::string& path);

  // Import and Export with their result in lastHr_.
  LONG import(const com::ComVariant& spec, const com::ComVariant& format);
  LONG exportTo(const com::ComVariant& spec, const com::ComVariant& format);
  LONG import(const std::string& path, const char* format = "Any") {
    return import(com::ComVariant(path), com::ComVariant(format));
  }
  LONG exportTo(const std::string& path, const char* format = "Any") {
    return exportTo(com::ComVariant(path), com::ComVariant(format));
  }
  com::ComPtr<IBrevics> items();
  com::ComPtr<IBrevic> itemAt(long index);
  // The description of the thread's error information; empty without one.
  static std::string lastErrorText();

  ui::ScriptedUiService ui_;
  std::unique_ptr<ui::ServiceScope> scope_;
  com::ComPtr<IDataConnection> connection_;
  std::filesystem::path folder_;
  HRESULT lastHr_ = S_OK;
};

// Records the ItemImported events of a connection.
class ImportEvents {
public:
  ImportEvents(IDataConnection* connection, std::function<void(long)> also = {});
  const std::vector<long>& indexes() const { return indexes_; }

private:
  std::vector<long> indexes_;
  std::function<void(long)> also_;
  com::EventConnection connection_;
};

com::ComVariant field(IBrevic* record, const std::string& key);
com::ComPtr<IBrevic> subItem(IBrevic* record, const std::string& key);
std::vector<std::string> keysOf(IBrevic* record);

}  // namespace corvane::testing
