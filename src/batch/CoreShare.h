// The cores of a folder run, shared among the files converting at the moment.
#pragma once

#include <atomic>

namespace colvarin {

// Each file asks for its share when a stage starts, not once for the whole run:
// the last files of a run then get the cores that the first ones have left.
class TCoreShare {
public:
  explicit TCoreShare(int Cores) : Cores_(Cores < 1 ? 1 : Cores) {}

  // Rounded up: a file that waits on its own serial stages leaves room for others.
  int Threads() const {
    const int running = Running_.load(std::memory_order_relaxed);
    return running <= 1 ? Cores_ : (Cores_ + running - 1) / running;
  }

  // Marks one file converting for as long as it lives.
  class TFile {
  public:
    explicit TFile(TCoreShare& Share) : Share_(Share) { Share_.Running_.fetch_add(1, std::memory_order_relaxed); }
    ~TFile() { Share_.Running_.fetch_sub(1, std::memory_order_relaxed); }
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

  private:
    TCoreShare& Share_;
  };

private:
  int Cores_;
  std::atomic<int> Running_{0};
};

}  // namespace colvarin
