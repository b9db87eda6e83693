// A registry holding exactly the platform's classes for the duration of a test,
// and a stand-in picture class that records what it was asked to read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Graphic.h"
#include "platform/Picture.h"
#include "platform/PlatformRegistration.h"

namespace colvarin::test {

class PlatformRegistry : public ::testing::Test {
protected:
  void SetUp() override { RegisterPlatformOnly(); }
  void TearDown() override { RegisterPlatformOnly(); }
  static void RegisterPlatformOnly() {
    TPicture::ClearRegistrations();
    RegisterPlatformGraphics();
    RegisterJPEGImage();
    RegisterOleGraphic();
  }
};

// Reads the whole stream; refuses content that starts with "bad".
template <int Tag>
class TRecordingGraphic : public TGraphic {
public:
  std::string ClassName() const override { return "TRecordingGraphic" + std::to_string(Tag); }
  std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TRecordingGraphic>(); }
  void Draw(TCanvas&, const TRect&) override {}
  int GetWidth() const override { return Tag; }
  int GetHeight() const override { return Tag; }
  bool GetEmpty() const override { return Bytes.empty(); }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void LoadFromStream(TStream& Stream) override {
    std::vector<uint8_t> bytes(static_cast<size_t>(Stream.Remaining()));
    Stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    if (bytes.size() >= 3 && bytes[0] == 'b' && bytes[1] == 'a' && bytes[2] == 'd') throw EInvalidGraphic("bad");
    Bytes = std::move(bytes);
  }
  void SaveToStream(TStream& Stream) override { Stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size())); }
  std::vector<uint8_t> Bytes;
};

template <int Tag>
TGraphicClass RecordingClass() {
  return GraphicClassOf<TRecordingGraphic<Tag>>("TRecordingGraphic" + std::to_string(Tag));
}

}  // namespace colvarin::test
