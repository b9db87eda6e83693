/*
 * Checks how the threads of a fixed number of cores are divided among files being converted. A
 * TFile object counts as one running file from its construction to its destruction, and Threads()
 * gives the share at the moment of the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "batch/CoreShare.h"

namespace colvarin {
namespace {

// The share follows the files converting at the moment, rounded up, never below one thread.
TEST(CoreShare, FilesRunningNowShareTheCoresRoundedUp) {
  // Four files on 15 cores get 3.75 threads each, rounded up to 4; twenty files, or no cores at
  // all, still give 1.
  struct TCase {
    int Cores, Running, Threads;
  } cases[] = {{15, 0, 15}, {15, 1, 15}, {15, 2, 8}, {15, 4, 4}, {15, 8, 2}, {15, 15, 1}, {15, 20, 1}, {1, 3, 1}, {0, 0, 1}};
  for (const TCase& c : cases) {
    TCoreShare share(c.Cores);
    std::vector<std::unique_ptr<TCoreShare::TFile>> files;
    for (int i = 0; i < c.Running; ++i) files.push_back(std::make_unique<TCoreShare::TFile>(share));
    EXPECT_EQ(share.Threads(), c.Threads) << c.Cores << " cores, " << c.Running << " files";
  }
}

TEST(CoreShare, AFileThatEndsLeavesItsCoresToTheOthers) {
  TCoreShare share(12);
  auto first = std::make_unique<TCoreShare::TFile>(share);
  const TCoreShare::TFile second(share), third(share);
  EXPECT_EQ(share.Threads(), 4);
  // Ending one of three files raises the share from 12 / 3 to 12 / 2.
  first.reset();
  EXPECT_EQ(share.Threads(), 6);
}

}  // namespace
}  // namespace colvarin
