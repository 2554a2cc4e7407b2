#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/posix/processes/LpPrinter.h"
#include "console/posix/signals/Signals.h"
#include "support/ErrorOf.h"
#include "support/StandInLp.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;
using testing::ErrorOf;
using testing::StandInLp;

// Broken pipes must come back as failed writes, as they do in the program.
class PrintJob : public ::testing::Test {
 protected:
  void SetUp() override { InstallSignalHandlers(); }
};

TEST_F(PrintJob, EachJobReachesTheSpoolerWholeWithItsLinesEndedInCrLf) {
  const StandInLp lp(StandInLp::Behaviour::kRecords);
  LpPrinter printer(lp.Program().string());
  std::string everyByte;
  std::string everyByteAsSent;
  for (int byte = 0; byte < 256; ++byte) {
    everyByte += static_cast<char>(byte);
    everyByteAsSent += static_cast<char>(byte);
    // Only the carriage return (13) gains a byte, so the 256 values are expected as 257 bytes; a
    // NUL or a lone line feed goes through unchanged.
    if (byte == '\r') everyByteAsSent += '\n';
  }
  printer.StartJob();
  printer.Print("Hello\r");
  printer.Print(everyByte);
  printer.EndJob();
  printer.StartJob();
  printer.Print("second\r\rthird");
  printer.EndJob();
  EXPECT_EQ(lp.Jobs(),
            (std::vector<std::string>{"Hello\r\n" + everyByteAsSent, "second\r\n\r\nthird"}));
}

TEST_F(PrintJob, AJobWithoutAByteNeverReachesTheSpooler) {
  // lp refuses a job with no bytes, as this stand-in refuses every job.
  const StandInLp lp(StandInLp::Behaviour::kRefusesAtEnd);
  LpPrinter printer(lp.Program().string());
  printer.StartJob();
  // An empty print does not count as a first byte, so it must not start the spooler.
  printer.Print("");
  EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), 0);
  EXPECT_FALSE(lp.Started());
}

TEST_F(PrintJob, ALargeJobWaitsForTheSpoolerWithoutLosingBytes) {
  const StandInLp lp(StandInLp::Behaviour::kRecords);
  LpPrinter printer(lp.Program().string());
  std::string large;
  // 300000 bytes are more than a Linux pipe holds by default (64 KiB), so Print has to go on as
  // the spooler reads. No carriage return is among them, so the job must arrive exactly as
  // printed.
  for (int index = 0; index < 300000; ++index) large += static_cast<char>('a' + index % 26);
  printer.StartJob();
  printer.Print(large);
  printer.EndJob();
  ASSERT_EQ(lp.Jobs().size(), 1u);
  EXPECT_EQ(lp.Jobs().front(), large);
}

TEST_F(PrintJob, ASpoolerThatCannotStartIsATimeoutAtTheFirstByte) {
  const StandInLp lp(StandInLp::Behaviour::kRecords);
  LpPrinter printer((lp.Directory() / "no-such-lp").string());
  printer.StartJob();
  EXPECT_EQ(ErrorOf([&] { printer.Print("x"); }), errors::kDeviceTimeout);
  // The failed Print has ended the job, so its error is not reported a second time.
  EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), 0);
  // A job that printed nothing cannot fail.
  printer.StartJob();
  EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), 0);
}

TEST_F(PrintJob, ASpoolerThatGoesAwayIsADeviceFaultAtTheNextByte) {
  const StandInLp lp(StandInLp::Behaviour::kExitsAtOnce);
  LpPrinter printer(lp.Program().string());
  printer.StartJob();
  MessageKey error = 0;
  // A print may still succeed while the spooler is on its way out, so printing is repeated until
  // one fails. Without the limit a missing error would hang the test.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (error == 0 && std::chrono::steady_clock::now() < deadline) {
    error = ErrorOf([&] { printer.Print("x"); });
    if (error == 0) std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(error, errors::kDeviceFault);
  EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), 0) << "the job is over already";
}

TEST_F(PrintJob, ASpoolerThatRefusesTheJobIsADeviceFaultAtItsEnd) {
  const StandInLp lp(StandInLp::Behaviour::kRefusesAtEnd);
  LpPrinter printer(lp.Program().string());
  printer.StartJob();
  printer.Print("job");
  EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), errors::kDeviceFault);
}

TEST_F(PrintJob, ASpoolerThatTakesNothingIsATimeout) {
  const StandInLp lp(StandInLp::Behaviour::kNeverReads);
  {
    LpPrinter printer(lp.Program().string(), 200ms);
    printer.StartJob();
    // 1 MiB overfills the pipe, so Print itself runs into the 200 ms limit; "small" below fits, so
    // there the wait comes in EndJob.
    const std::string large(1 << 20, 'x');
    EXPECT_EQ(ErrorOf([&] { printer.Print(large); }), errors::kDeviceTimeout);
  }
  {
    LpPrinter printer(lp.Program().string(), 200ms);
    printer.StartJob();
    printer.Print("small");
    EXPECT_EQ(ErrorOf([&] { printer.EndJob(); }), errors::kDeviceTimeout);
  }
}

}  // namespace
}  // namespace kelvane
