#pragma once

// A report file of a pre-check, closed when its owner goes.

#include <cstdio>
#include <memory>

struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using report_file = std::unique_ptr<std::FILE, file_closer>;
