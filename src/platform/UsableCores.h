// How many cores this process may run on.
#pragma once

namespace colvarin {

// The cores of the process's CPU affinity, which a batch system's task (Slurm's
// CPU binding, taskset, a container's cpuset) narrows to its share, rather than
// the machine's; at least one.
int UsableCores();

}  // namespace colvarin
