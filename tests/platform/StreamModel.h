// Driving a stream and a model of it in memory through the same steps, for the
// tests of the file buffers.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Stream.h"

namespace colvarin::test {

inline std::vector<uint8_t> Pattern(size_t Size, unsigned Seed) {
  std::vector<uint8_t> bytes(Size);
  for (size_t i = 0; i < Size; ++i) bytes[i] = static_cast<uint8_t>((i * 2654435761u + Seed * 977u) >> 13);
  return bytes;
}

// A count of /proc/self/io ("syscr:" read calls, "syscw:" write calls), -1 without it.
inline long IoCount(const std::string& Key) {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = -1;
  while (io >> key >> value)
    if (key == Key) return value;
  return -1;
}

struct TStep {
  enum { Read, Seek, Write, Size, SetSize, Grow } Kind;
  int64_t Value = 0;
  TSeekOrigin Origin = TSeekOrigin::soBeginning;
};

// Does Step to Real and to Model and checks that they agree, the position
// included. Grow appends to FileName through a descriptor of its own, as another
// writer would. Returns the bytes written to Real.
inline int64_t Apply(TStream& Real, TMemoryStream& Model, const TStep& Step, const std::string& FileName,
                     unsigned& Seed) {
  SCOPED_TRACE(Step.Value);
  int64_t written = 0;
  switch (Step.Kind) {
    case TStep::Read: {
      std::vector<uint8_t> got(static_cast<size_t>(Step.Value)), want(got.size());
      got.resize(static_cast<size_t>(Real.Read(got.data(), Step.Value)));
      want.resize(static_cast<size_t>(Model.Read(want.data(), Step.Value)));
      EXPECT_EQ(got, want);
      break;
    }
    case TStep::Seek:
      EXPECT_EQ(Real.Seek(Step.Value, Step.Origin), Model.Seek(Step.Value, Step.Origin));
      break;
    case TStep::Write: {
      const std::vector<uint8_t> bytes = Pattern(static_cast<size_t>(Step.Value), ++Seed);
      Real.WriteBuffer(bytes);
      Model.WriteBuffer(bytes);
      written = Step.Value;
      break;
    }
    case TStep::Size:
      EXPECT_EQ(Real.Size(), Model.Size());
      break;
    case TStep::SetSize:
      Real.SetSize(Step.Value);
      Model.SetSize(Step.Value);
      break;
    case TStep::Grow: {
      const std::vector<uint8_t> bytes = Pattern(static_cast<size_t>(Step.Value), ++Seed);
      const int fd = ::open(FileName.c_str(), O_WRONLY | O_APPEND);
      EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(fd);
      const int64_t at = Model.Position();
      Model.Seek(0, TSeekOrigin::soEnd);
      Model.WriteBuffer(bytes);
      Model.SetPosition(at);
      break;
    }
  }
  EXPECT_EQ(Real.Position(), Model.Position());
  return written;
}

}  // namespace colvarin::test
