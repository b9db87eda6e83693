// A process bound to some CPUs (a batch system's task, taskset) counts those only.
#include <gtest/gtest.h>

#include <sched.h>

#include "platform/UsableCores.h"

using namespace colvarin;

TEST(UsableCores, CountsTheCpusTheProcessIsBoundTo) {
  cpu_set_t all;
  ASSERT_EQ(::sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(UsableCores(), CPU_COUNT(&all));
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
  const int bound = UsableCores();
  ::sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(bound, 1);
}
