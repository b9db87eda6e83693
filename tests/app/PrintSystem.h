// A print system of the test's own: cupsd on a socket in a temporary folder,
// with one PDF queue made the default, stopped with the test.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/TestSupport.h"

namespace colvarin::test {

class PrintSystem {
public:
  static constexpr const char* kQueue = "colvarin-essai";

  // Starts cupsd and adds the queue; Ready() is false when either fails.
  PrintSystem();
  ~PrintSystem();
  PrintSystem(const PrintSystem&) = delete;
  PrintSystem& operator=(const PrintSystem&) = delete;

  bool Ready() const { return Ready_; }
  // Runs a command of the print system's client tools against this cupsd; its status.
  int Admin(const std::string& Command) const;
  // Jobs of the queue in any state, as the scheduler lists them.
  int JobCount() const;

private:
  TempDir Dir_;
  pid_t Daemon_ = -1;
  std::string Socket_;
  std::string PreviousServer_;
  bool HadServer_ = false;
  bool Ready_ = false;
};

}  // namespace colvarin::test
