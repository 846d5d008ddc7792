#pragma once

#include <functional>
#include <string>

#include "foundation/platform.h"

namespace mirvo::testing {

// A started command as a fake platform hands it out: it runs until the test ends it by hand.
class FakeWatch : public CommandWatch {
 public:
  bool Ended() const override { return ended; }
  int ExitStatus() const override { return exitStatus; }
  std::string ErrorOutput() const override { return errorOutput; }
  std::string Caveat() const override { return caveat; }
  void StopCapturing() override { capturing = false; }
  void OnEnded(std::function<void()> tell) override { onEnded = std::move(tell); }
  Status Stop() override {
    ++stops;
    if (!stopError.empty()) return Error{stopError};
    return Status::Ok();
  }
  bool Gone() const override { return ended && !leftBehind; }

  // Ends the command and tells its end, as the platform's event would.
  void End(int status) {
    ended = true;
    exitStatus = status;
    std::function<void()> tell = std::move(onEnded);
    onEnded = nullptr;
    if (tell) tell();
  }

  bool ended = false;
  int exitStatus = 0;
  std::string errorOutput;
  std::string caveat;
  bool capturing = true;          // false once the caller said it needs no more error output
  std::function<void()> onEnded;  // what the caller asked to be told at the end, until told
  int stops = 0;                  // how often Stop() was asked for
  std::string stopError;          // when set, Stop() fails with it
  bool leftBehind = false;        // a process the command started runs on after its end
};

}  // namespace mirvo::testing
