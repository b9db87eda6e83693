// Running a peer program (or ours) from a benchmark: its wall time, its exit status,
// and its peak resident memory as /usr/bin/time measures it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace colvarin::bench {

struct TRun {
  double Seconds = 0;
  double PeakMB = 0;
  int Status = -1;
};

// Runs the command under /usr/bin/time, whose own forked child gives a peak that is
// the command's alone (a child spawned from this process would inherit this
// process's peak at its exec).
inline TRun Run(const std::vector<std::string>& Args, const std::string& Report) {
  std::vector<std::string> all = {"/usr/bin/time", "-f", "%M", "-o", Report};
  all.insert(all.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  TRun run;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(Report);
  double kb = 0;
  in >> kb;
  run.PeakMB = kb / 1024.0;
  return run;
}

inline std::string TimeReport() {
  return (std::filesystem::temp_directory_path() / ("colvarin-bench-time-" + std::to_string(getpid()))).string();
}

inline TRun Shell(const std::string& Command) { return Run({"/bin/sh", "-c", Command}, TimeReport()); }

}  // namespace colvarin::bench
