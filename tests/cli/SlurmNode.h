// A Slurm cluster of one node for a test: munged, slurmctld and slurmd started
// with a configuration, a key, ports and pid files of their own in a temporary
// folder, and stopped by their pids when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace colvarin::test {

class SlurmNode {
public:
  // Starts the daemons in Folder and waits until the node takes jobs; Error()
  // tells what went wrong when it does not.
  explicit SlurmNode(const std::string& Folder);
  ~SlurmNode();
  SlurmNode(const SlurmNode&) = delete;
  SlurmNode& operator=(const SlurmNode&) = delete;

  bool Ready() const { return Error_.empty(); }
  const std::string& Error() const { return Error_; }
  // sbatch with this cluster's configuration; returns its exit status.
  int Submit(const std::string& Arguments) const;
  // The end of the daemons' logs, for a failure's message.
  std::string Logs() const;

private:
  bool Start(const std::string& Command, const std::string& PidFile);
  std::string Folder_;
  std::string Error_;
  std::vector<pid_t> Pids_;
};

// Whether this machine can run it: the superuser with the daemons installed.
bool SlurmAvailable(std::string& Missing);

}  // namespace colvarin::test
