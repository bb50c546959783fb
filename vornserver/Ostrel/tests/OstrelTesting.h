#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "DataLayerTesting.h"
#include "com/com_variant.h"
#include "com/ptr.h"
#include "ostrel/IProject.h"

namespace ostrel::testing {

// A sink of the Project's Feedback event that keeps every line it hears.
com::ComPtr<IDispatch> lineSink(std::vector<std::string>& lines);

// A new record with the given fields.
using Fields = std::initializer_list<std::pair<const char*, com::ComVariant>>;
com::ComPtr<IBrevic> item(Fields fields);

// The description of the error information the thread holds; empty without one.
std::string errorText();

// Projects come from the Ostrel module through the class registry, which
// also serves the records they create; the tests' own texts are the
// server's table.
class WithProject : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

public:
  // Registers the modules and makes the server's table the default texts.
  static void registerModules();
  // A further Project, created as the fixture's is.
  static com::ComPtr<IProject> createProject();

protected:
  com::ComPtr<IBrevics> items(long type) const;
  long count(long type) const { return data_util::testing::countOf(items(type).get()); }
  com::ComPtr<IBrevic> objects() const;

  com::ComPtr<IProject> project;
};

}  // namespace ostrel::testing
