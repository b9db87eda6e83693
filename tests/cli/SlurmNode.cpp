/*
 * Runs a private one-node Slurm cluster for tests. The constructor writes a key and a
 * configuration, starts munged, slurmctld and slurmd in that order, and polls until the node is
 * idle; the first failure is kept in Error_ and ends the set-up. Start records each daemon's pid,
 * and the destructor stops those pids in reverse. Submit and Logs work on the files in the same
 * folder, so it has to outlive the object.
 */
#include "cli/SlurmNode.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/ConverterRun.h"
#include "support/TestSupport.h"

namespace colvarin::test {

namespace {

using namespace std::chrono_literals;

// A TCP port nobody listens on now: the system picks it for a socket that is
// then closed, so runs side by side (the plain and sanitizer builds) never share one.
int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  int port = 0;
  // The zeroed address holds port 0, which asks the system for a free one; getsockname then tells
  // which it chose. If either call fails, the port stays 0.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

// Gone, or a zombie that nobody has reaped yet.
bool Gone(pid_t Pid) {
  // Signal 0 delivers nothing and only asks whether the process can be signalled. A zombie still
  // answers, which is why its state is read from /proc as well.
  if (::kill(Pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(Pid) + "/stat");
  std::string pid, name, state;
  stat >> pid >> name >> state;
  return state == "Z";
}

// Polls Done every 50 ms, so it must bear being called many times. The last call after the limit
// catches a condition that came true during the final sleep.
template <class F>
bool WaitFor(F&& Done, std::chrono::milliseconds Limit) {
  for (const auto end = std::chrono::steady_clock::now() + Limit; std::chrono::steady_clock::now() < end;) {
    if (Done()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return Done();
}

std::string UserName() {
  const passwd* user = ::getpwuid(::geteuid());
  return user ? user->pw_name : "root";
}

std::string HostName() {
  // The zeroed buffer and the length one short of it keep the name terminated even when it is cut.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

}  // namespace

bool SlurmAvailable(std::string& Missing) {
  Missing = MissingOracles({"munged", "slurmctld", "slurmd", "sbatch", "sinfo"});
  return Missing.empty();
}

// On failure this returns and does not throw, so the destructor still runs and stops the daemons
// already started. Folder goes into shell commands within single quotes and must not contain one.
SlurmNode::SlurmNode(const std::string& Folder) : Folder_(Folder) {
  namespace fs = std::filesystem;
  for (const char* sub : {"munge", "state", "spool"}) fs::create_directories(Folder_ + "/" + sub);
  fs::permissions(Folder_ + "/munge", fs::perms::owner_all);
  const std::string key = Folder_ + "/munge/munge.key", socket = Folder_ + "/munge/socket";
  if (Run("head -c 1024 /dev/urandom >'" + key + "' && chmod 400 '" + key + "'") != 0) {
    Error_ = "cannot make the munge key";
    return;
  }
  // The stream is a temporary that closes at the end of this statement, so the whole configuration
  // is on disk before a daemon reads it.
  std::ofstream(Folder_ + "/slurm.conf")
      << "ClusterName=colvarin\n"
      << "SlurmctldHost=localhost(127.0.0.1)\n"
      << "SlurmctldPort=" << FreePort() << "\nSlurmdPort=" << FreePort() << "\n"
      // The daemons run as whoever runs the test; jobs of that same user need no other right.
      << "SlurmUser=" << UserName() << "\nSlurmdUser=" << UserName() << "\n"
      << "AuthType=auth/munge\nCredType=cred/munge\nAuthInfo=socket=" << socket << "\n"
      << "StateSaveLocation=" << Folder_ << "/state\nSlurmdSpoolDir=" << Folder_ << "/spool\n"
      << "SlurmctldPidFile=" << Folder_ << "/slurmctld.pid\nSlurmdPidFile=" << Folder_ << "/slurmd.pid\n"
      << "SlurmctldLogFile=" << Folder_ << "/slurmctld.log\nSlurmdLogFile=" << Folder_ << "/slurmd.log\n"
      << "ProctrackType=proctrack/linuxproc\nTaskPlugin=task/none\nJobAcctGatherType=jobacct_gather/none\n"
      << "AccountingStorageType=accounting_storage/none\nJobCompType=jobcomp/none\nMpiDefault=none\n"
      << "SchedulerType=sched/builtin\nSelectType=select/cons_tres\nSelectTypeParameters=CR_Core\n"
      << "ReturnToService=2\n"
      << "NodeName=colvarin NodeAddr=127.0.0.1 NodeHostname=" << HostName() << " CPUs=4 State=UNKNOWN\n"
      << "PartitionName=colvarin Nodes=colvarin Default=YES MaxTime=INFINITE State=UP\n";
  const std::string conf = Folder_ + "/slurm.conf";
  // munged comes first because the other two authenticate through its socket. The || chain starts
  // nothing after a failure, and Start has then set Error_.
  if (!Start("munged --force --socket='" + socket + "' --key-file='" + key + "' --pid-file='" + Folder_ +
                 "/munge/munged.pid' --log-file='" + Folder_ + "/munge/munged.log' --seed-file='" + Folder_ +
                 "/munge/seed'",
             Folder_ + "/munge/munged.pid") ||
      !Start("slurmctld -f '" + conf + "'", Folder_ + "/slurmctld.pid") ||
      !Start("slurmd -f '" + conf + "' -N colvarin", Folder_ + "/slurmd.pid"))
    return;
  // Should this process die before its destructor runs (a crash, a timeout's kill),
  // a watcher stops the daemons whose pid files are still there; after a normal end
  // the folder is gone and it stops nothing.
  std::string pidFiles;
  for (const char* name : {"slurmd.pid", "slurmctld.pid", "munge/munged.pid"})
    pidFiles += " \"" + Folder_ + "/" + name + "\"";
  // The final & lets Run return while the watcher lives on, checking this process's pid once a
  // second. The script stands in single quotes, hence the double quotes around the pid files.
  Run("sh -c 'while kill -0 " + std::to_string(::getpid()) + " 2>/dev/null; do sleep 1; done; for f in" + pidFiles +
      "; do [ -f \"$f\" ] && kill $(cat \"$f\"); done' >/dev/null 2>&1 &");
  const std::string state = Folder_ + "/state.txt";
  // Both conditions are needed: sinfo fails until the controller answers, and then the node may
  // still be in another state. Comparing only the start of the text ignores the newline after it.
  if (!WaitFor([&] {
        return Run("SLURM_CONF='" + conf + "' sinfo -h -o %t >'" + state + "' 2>/dev/null") == 0 &&
               FileText(state).rfind("idle", 0) == 0;
      },
      30s))
    Error_ = "the node never became idle: " + FileText(state);
}

// The command has to put itself in the background, since Run waits for it to exit. Its success is
// not enough: the daemon counts as started once its pid file gives a number.
bool SlurmNode::Start(const std::string& Command, const std::string& PidFile) {
  if (Run(Command + " >>'" + Folder_ + "/start.log' 2>&1") != 0) {
    Error_ = "cannot start: " + Command;
    return false;
  }
  pid_t pid = 0;
  // A file that exists but is still empty yields no number, so the wait goes on.
  if (!WaitFor([&] { return (std::ifstream(PidFile) >> pid) && pid > 0; }, 10s)) {
    Error_ = "no pid file from: " + Command;
    return false;
  }
  // The order of this list is the order of starting, which the destructor depends on.
  Pids_.push_back(pid);
  return true;
}

SlurmNode::~SlurmNode() {
  // slurmd first, munged last: each needs the ones started before it to stop cleanly.
  for (auto it = Pids_.rbegin(); it != Pids_.rend(); ++it) {
    ::kill(*it, SIGTERM);
    // A daemon has 10 seconds to end after SIGTERM before it is killed; the wait below returns at
    // once if it is already gone.
    if (!WaitFor([&] { return Gone(*it); }, 10s)) ::kill(*it, SIGKILL);
    WaitFor([&] { return Gone(*it); }, 5s);
  }
}

// Arguments reach the shell unquoted, so the caller quotes names that need it. An sbatch that
// hangs is ended after 120 seconds.
int SlurmNode::Submit(const std::string& Arguments) const {
  return Run("SLURM_CONF='" + Folder_ + "/slurm.conf' timeout 120 sbatch " + Arguments + " >>'" + Folder_ +
             "/sbatch.log' 2>&1");
}

std::string SlurmNode::Logs() const {
  std::string logs;
  for (const char* name : {"start.log", "sbatch.log", "slurmctld.log", "slurmd.log", "munge/munged.log"}) {
    std::string text = FileText(Folder_ + "/" + name);
    // Keeps the last 3000 bytes: of a log of 5000, those from offset 2000 on.
    if (text.size() > 3000) text = text.substr(text.size() - 3000);
    logs += std::string("== ") + name + "\n" + text;
  }
  return logs;
}

}  // namespace colvarin::test
