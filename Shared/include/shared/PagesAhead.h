#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// Brings the pages of a fresh block in (PreparePages) ahead of a thread that
// fills it from the front, a piece at a time on helper threads. On these
// virtual machines the first write to a fresh page costs the writer many
// times what the pages cost brought in beforehand: a large file read into
// new memory spent most of its time there. The filling thread asks for each
// part before it writes it and waits only where it overtakes the helpers; a
// piece no helper has started it brings in itself, so with no helpers at all
// it still takes the cheaper way.
class PagesAhead {
public:
  // `begin` to `begin + size` is the block, `piece` (more than 0) the bytes a
  // helper brings in at a time. Fewer helpers start where threads cannot be
  // made.
  PagesAhead(char* begin, std::size_t size, std::size_t piece, int helpers);
  // Stops the helpers after the piece each is bringing in.
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

  // Returns once the pages of the block's first `end` bytes are in.
  void WaitFor(std::size_t end);

private:
  enum State : std::uint8_t { Free, Taken, Ready };
  // Brings the piece in unless another thread has taken it; true when this
  // one did.
  bool take(std::size_t piece);
  void help();

  char* const begin_;
  const std::size_t size_;
  const std::size_t piece_;
  const std::size_t pieces_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::atomic<std::size_t> next_{0};  // the next piece a helper tries
  std::atomic<bool> stopping_{false};
  std::size_t known_ = 0;  // the pieces the filler knows to be in
  std::vector<std::thread> helpers_;
};
