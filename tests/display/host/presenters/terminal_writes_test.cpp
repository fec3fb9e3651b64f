#include "display/host/presenters/terminal_writes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace host {
namespace {

// A terminal that reads slowly: a pipe holding one page, written without blocking, as the
// presenter writes to its terminal.
class SlowTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    readFd_ = ends[0];
    writeFd_ = ends[1];
    ASSERT_EQ(fcntl(writeFd_, F_SETFL, O_NONBLOCK), 0);
    ASSERT_GT(fcntl(writeFd_, F_SETPIPE_SZ, 4096), 0);
    output_.Attach(writeFd_);
  }

  void TearDown() override {
    if (writeFd_ >= 0) {
      close(writeFd_);
    }
    close(readFd_);
  }

  // Everything the terminal is sent from here until the writer shuts.
  std::string ReadUntilShut() {
    close(writeFd_);
    writeFd_ = -1;
    std::string got;
    char buffer[4096];
    ssize_t n;
    while ((n = read(readFd_, buffer, sizeof buffer)) > 0) {
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  }

  static std::string Frame(size_t size) {
    std::string frame = "\x1b_G";
    for (size_t i = 0; frame.size() + 2 < size; ++i) {
      frame += static_cast<char>('A' + i % 26);
    }
    return frame + "\x1b\\";
  }

  int readFd_ = -1;
  int writeFd_ = -1;
  QueuedOutput output_;
};

TEST_F(SlowTerminal, FinishSendsTheRestOfAFrameBegun) {
  const std::string frame = Frame(40'000);
  output_.Queue() = frame;
  output_.Send();
  ASSERT_FALSE(output_.Empty()) << "the pipe took the whole frame at once";
  std::string got;
  std::thread reader([&] {
    char buffer[512];
    pollfd in{readFd_, POLLIN, 0};
    // A second with nothing to read: the rest is not coming.
    while (got.size() < frame.size() && poll(&in, 1, 1000) == 1) {
      const ssize_t n = read(readFd_, buffer, sizeof buffer);
      if (n <= 0) {
        break;
      }
      got.append(buffer, static_cast<size_t>(n));
      usleep(200);
    }
  });
  output_.Finish();
  reader.join();
  EXPECT_TRUE(output_.Empty());
  EXPECT_EQ(got, frame);
  // What follows the frame is read as the next sequence, not as part of it.
  output_.Queue() = "\x1b[H";
  output_.Send();
  EXPECT_EQ(ReadUntilShut(), "\x1b[H");
}

TEST_F(SlowTerminal, FinishSendsNothingOfAFrameNotBegun) {
  output_.Queue() = Frame(100);
  output_.Finish();
  EXPECT_TRUE(output_.Empty());
  EXPECT_EQ(ReadUntilShut(), "");
}

}  // namespace
}  // namespace host
