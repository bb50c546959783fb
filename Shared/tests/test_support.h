#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/ResourceModule.h"

// The tests' own string table and raw data (id 10015 is "defaults.txt").
const ResourceModule& testResources();

// Makes the tests' resources the default module for the duration of a test.
class WithTestResources : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
};

// A fresh folder of its own for each test, removed afterwards.
class InTempFolder : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  std::filesystem::path root;
};
