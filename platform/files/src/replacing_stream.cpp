/*
 * Lets a file be saved through an ordinary std::ostream. Characters gather in a 64 KiB block that
 * goes to a ReplacingFile when it fills, on a flush and on Commit, which alone puts the new
 * contents in the target's place. A stream destroyed without Commit leaves the target as it was.
 */
#include <array>
#include <exception>

#include "files/replacing_file.h"

namespace files {

// Collects what is written into blocks for the file; the first failure ends
// the writing and is kept for Commit.
class ReplacingStream::Buffer : public std::streambuf {
public:
  Buffer(const std::string& path, Keeping keeping) : file_(path, keeping) { Empty(); }

  void Check() const {
    if (failure_) std::rethrow_exception(failure_);
  }
  void Commit() {
    Drain();
    // Throws a failure kept by this or an earlier Drain, so that incomplete contents never reach
    // the rename.
    Check();
    file_.Commit();
  }
  const std::string& Path() const { return file_.Path(); }

protected:
  int_type overflow(int_type c) override {
    if (!Drain()) return traits_type::eof();
    // A successful Drain emptied the block, so there is room for c; eof asks for the drain alone.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }
  int sync() override { return Drain() ? 0 : -1; }

private:
  void Empty() { setp(block_.data(), block_.data() + block_.size()); }
  bool Drain() {
    if (failure_) return false;
    try {
      file_.Write(std::string_view(pbase(), static_cast<std::size_t>(pptr() - pbase())));
      Empty();
      return true;
    } catch (...) {
      failure_ = std::current_exception();
      return false;
    }
  }

  ReplacingFile file_;
  std::array<char, 1 << 16> block_{};
  std::exception_ptr failure_;
};

ReplacingStream::ReplacingStream(const std::string& path, Keeping keeping)
    : std::ostream(nullptr), buffer_(std::make_unique<Buffer>(path, keeping)) {
  // The base is built before buffer_ exists and starts with a null buffer, which sets badbit;
  // rdbuf also clears that state.
  rdbuf(buffer_.get());
}

ReplacingStream::~ReplacingStream() = default;

void ReplacingStream::Check() const { buffer_->Check(); }

void ReplacingStream::Commit() { buffer_->Commit(); }

const std::string& ReplacingStream::Path() const { return buffer_->Path(); }

}  // namespace files
