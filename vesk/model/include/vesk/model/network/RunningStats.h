#pragma once

namespace vesk {

// Sum and count of values, for their mean.
class RunningStats {
 public:
  void Reset() {
    sum_ = 0.0;
    count_ = 0;
  }
  void Add(double value) {
    sum_ += value;
    ++count_;
  }
  // 0 when nothing was added.
  double Mean() const { return count_ > 0 ? sum_ / count_ : 0.0; }
  int Count() const { return count_; }

 private:
  double sum_ = 0.0;
  int count_ = 0;
};

}  // namespace vesk
