#include "console/posix/signals/CrashHandler.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>

#include "common/MessageTable.h"
#include "console/posix/WriteFully.h"
#include "console/posix/signals/Signals.h"

namespace kelvane {
namespace {

constexpr MessageKey kIllegalNearPointerUse = 0x9A0C;
constexpr MessageKey kIllegalFarPointerUse = 0x9A0D;
constexpr MessageKey kUnexpectedInterrupt = 0x9A0F;

struct FatalSignal {
  int signalNumber;
  MessageKey fault;
};
constexpr std::array<FatalSignal, 5> kFatalSignals = {{
    {SIGFPE, messages::kIntegerDivideByZero},
    {SIGSEGV, kIllegalNearPointerUse},
    {SIGBUS, kIllegalFarPointerUse},
    {SIGILL, kUnexpectedInterrupt},
    {SIGABRT, kUnexpectedInterrupt},
}};

std::atomic<const PosixTerminal*> crashTerminal{nullptr};
std::atomic<const RedirectedKeyboard*> crashInput{nullptr};
std::array<std::string, kFatalSignals.size()> reports;
std::array<struct sigaction, kFatalSignals.size()> previousActions;
bool installed = false;
// Room to run on when the fault is the stack running out.
alignas(16) std::array<char, 64 * 1024> handlerStack;

void OnFatalSignal(int signalNumber) {
  // A terminal or standard output that takes nothing must not hold the end
  // up: noted as a termination, with its kicks, each write below gives up
  // once its reader has taken nothing for a while.
  NoteHostTermination(signalNumber);
  if (const PosixTerminal* terminal = crashTerminal.load()) {
    terminal->RestoreSettingsFromSignalHandler();
  }
  if (const RedirectedKeyboard* input = crashInput.load()) {
    input->GiveBackReadAheadFromSignalHandler();
  }
  for (std::size_t index = 0; index < kFatalSignals.size(); ++index) {
    if (kFatalSignals[index].signalNumber == signalNumber) WriteFully(1, reports[index]);
  }
  _exit(255);
}

}  // namespace

void InstallCrashHandler(const PosixTerminal* terminal, const RedirectedKeyboard* standardInput) {
  crashTerminal.store(terminal);
  crashInput.store(standardInput);
  if (installed) return;
  stack_t alternate{};
  alternate.ss_sp = handlerStack.data();
  alternate.ss_size = handlerStack.size();
  sigaltstack(&alternate, nullptr);

  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (const FatalSignal& fatal : kFatalSignals) sigaddset(&action.sa_mask, fatal.signalNumber);
  // A fault inside the handler itself ends the process at once.
  action.sa_flags = SA_ONSTACK | SA_RESETHAND;
  for (std::size_t index = 0; index < kFatalSignals.size(); ++index) {
    reports[index] =
        MessageText(messages::kRunTimeErrorHeading) + MessageText(kFatalSignals[index].fault);
    NoteHandledSignal(kFatalSignals[index].signalNumber);
    sigaction(kFatalSignals[index].signalNumber, &action, &previousActions[index]);
  }
  installed = true;
}

void RemoveCrashHandler() {
  if (!installed) return;
  for (std::size_t index = 0; index < kFatalSignals.size(); ++index) {
    sigaction(kFatalSignals[index].signalNumber, &previousActions[index], nullptr);
  }
  crashTerminal.store(nullptr);
  crashInput.store(nullptr);
  installed = false;
}

}  // namespace kelvane
