/*
 * Runs a private CUPS scheduler for the tests. The constructor writes its configuration into a
 * temporary folder, forks the daemon, points CUPS_SERVER at its socket, waits for that socket and
 * only then adds the queue; leaving early at any step keeps Ready_ false. The variable belongs to
 * the whole process, so client commands and library calls made meanwhile reach this daemon too.
 */
#include "PrintSystem.h"

#include <cups/cups.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace colvarin::test {

namespace {

constexpr const char* kDaemon = "/usr/sbin/cupsd";
constexpr const char* kPdfDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

}  // namespace

PrintSystem::PrintSystem() {
  if (access(kDaemon, X_OK) != 0 || access(kPdfDriver, R_OK) != 0 || !HaveTool("lpadmin")) return;
  const std::string root = Dir_.Path().string();
  // The daemon runs its filters as another user, who must reach the spool.
  chmod(root.c_str(), 0755);
  for (const char* sub : {"spool", "cache", "state", "log", "tmp"}) std::filesystem::create_directory(Dir_.Path() / sub);
  Socket_ = root + "/cups.sock";
  std::ofstream(root + "/cupsd.conf") << "Listen " << Socket_ << "\nLogLevel warn\nBrowsing No\nWebInterface No\n"
                                       << "DefaultAuthType None\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
                                       << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
  std::ofstream(root + "/cups-files.conf") << "ServerRoot " << root << "\nRequestRoot " << root << "/spool\nCacheDir "
                                           << root << "/cache\nStateDir " << root << "/state\nTempDir " << root
                                           << "/tmp\nErrorLog " << root << "/log/error_log\nAccessLog " << root
                                           << "/log/access_log\nPageLog " << root
                                           << "/log/page_log\nFileDevice Yes\nSystemGroup root\n";
  // Built before the fork, so that the child has no strings to allocate before it becomes the
  // daemon.
  const std::string config = root + "/cupsd.conf", files = root + "/cups-files.conf";
  Daemon_ = fork();
  if (Daemon_ == 0) {
    // The daemon goes with the test program, even when that one is killed.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execl(kDaemon, kDaemon, "-f", "-c", config.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit ends the child without running the test program's exit
    // handlers.
    _exit(127);
  }
  if (Daemon_ < 0) return;
  if (const char* previous = std::getenv("CUPS_SERVER")) HadServer_ = true, PreviousServer_ = previous;
  setenv("CUPS_SERVER", Socket_.c_str(), 1);
  // The print library keeps the server it found first; this makes it read the variable again.
  cupsSetServer(nullptr);
  struct stat info {};
  // Waits at most 500 times 10 ms, about five seconds, for the daemon to create its socket.
  for (int i = 0; i < 500 && stat(Socket_.c_str(), &info) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // The zeroed st_mode is no socket, so a wait that ran out ends here as well.
  if (!S_ISSOCK(info.st_mode)) return;
  std::ostringstream add, makeDefault;
  // Output goes to /dev/null, a file device that the FileDevice line above permits; -E makes the
  // queue accept jobs.
  add << "lpadmin -p " << kQueue << " -E -v file:/dev/null -P " << kPdfDriver;
  makeDefault << "lpadmin -d " << kQueue;
  Ready_ = Admin(add.str()) == 0 && Admin(makeDefault.str()) == 0;
}

PrintSystem::~PrintSystem() {
  if (Daemon_ > 0) {
    kill(Daemon_, SIGTERM);
    int status = 0;
    // Waits for the daemon to end, since the temporary folder it works in is removed after this
    // destructor's body.
    waitpid(Daemon_, &status, 0);
  }
  if (HadServer_)
    setenv("CUPS_SERVER", PreviousServer_.c_str(), 1);
  else
    unsetenv("CUPS_SERVER");
  cupsSetServer(nullptr);
}

int PrintSystem::Admin(const std::string& Command) const { return Run(Command + " >/dev/null 2>&1"); }

int PrintSystem::JobCount() const {
  cups_job_t* jobs = nullptr;
  // The 0 asks for the jobs of all users, not just the caller's own.
  const int count = cupsGetJobs(&jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
  cupsFreeJobs(count, jobs);
  return count;
}

}  // namespace colvarin::test
