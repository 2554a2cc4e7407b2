/*
 * Drives the hot keys with scripted keyboards and a recording printer. Keys from the terminal pass
 * through Poll or through the keyboards that HotKeys hands out; on the way pause keys, the printer
 * echo key and break requests take effect, and the remaining keys stay in order for the line
 * editor. The watcher has to be installed before Poll takes keys from the terminal. The first
 * tests use one terminal for hot keys and replies, while the later ones attach the hot keys to a
 * text screen as its printer echo and compare what was printed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/hotkeys/HotKeys.h"
#include "console/reply/LineInput.h"
#include "console/screen/TextScreen.h"
#include "support/ErrorOf.h"
#include "support/RecordingPrinter.h"
#include "support/RecordingTerminal.h"
#include "support/ReplyNumberParser.h"
#include "support/ScriptedKeyboard.h"
#include "support/StringOutputStream.h"

namespace kelvane {
namespace {

using testing::ErrorOf;
using testing::ParseReplyNumber;
using testing::RecordingPrinter;
using testing::RecordingTerminal;
using testing::ScriptedKeyboard;
using testing::StringOutputStream;

constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};
const Key kCtrlNumLock = NamedKey(KeyName::kNumLock, kCtrl);
const Key kPauseKey = NamedKey(KeyName::kPause);
const Key kCtrlPrtSc = NamedKey(KeyName::kPrintScreen, kCtrl);
const Key kBreakRequest = NamedKey(KeyName::kBreak);

// Hot keys on a terminal whose keys are also the replies' keys.
struct HotKeysOnTerminal {
  // The one scripted keyboard is passed twice, as the watched terminal and as the source of
  // replies. Installing the watcher here already calls the first callback, so inputSignal starts
  // with one true.
  HotKeysOnTerminal()
      : hotKeys(&terminal, terminal, printer,
                {[this](bool on) { inputSignal.push_back(on); }, [this] { ++pauseWaits; }}) {
    hotKeys.InstallKeyboardWatcher();
  }

  // Reads until the script has run out, which ReadKey reports as nullopt.
  std::vector<Key> ReadAll() {
    std::vector<Key> keys;
    while (const std::optional<Key> key = hotKeys.LineEditorKeys().ReadKey()) keys.push_back(*key);
    return keys;
  }

  // The hot keys refer to the members above them, and members are built in the order of
  // declaration, so hotKeys has to stay last.
  ScriptedKeyboard terminal;
  RecordingPrinter printer;
  std::vector<bool> inputSignal;
  int pauseWaits = 0;
  HotKeys hotKeys;
};

TEST(HotKeysPoll, QueuesTheArrivedKeysInOrderAndWithholdsTheHotKeys) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({ByteKey('a'), kCtrlPrtSc, ByteKey('b'),
                        NamedKey(KeyName::kNumLock, kCtrlAlt), ByteKey('c')});
  run.hotKeys.Poll();
  EXPECT_EQ(run.terminal.KeysWaiting(), 0u);
  EXPECT_TRUE(run.hotKeys.State().printerEcho);
  EXPECT_TRUE(run.printer.open);
  EXPECT_FALSE(run.hotKeys.State().requestNoted);
  EXPECT_EQ(run.terminal.Waits(), 0) << "nothing arrived waits";
  // Ctrl+PrtSc passes on outside a pause; the line editor makes nothing of it.
  EXPECT_EQ(run.ReadAll(),
            (std::vector<Key>{ByteKey('a'), kCtrlPrtSc, ByteKey('b'), ByteKey('c')}));
}

TEST(HotKeysPoll, ABreakRequestAfterTheQueuedKeysDropsThem) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({ByteKey('a'), ByteKey('b')});
  run.hotKeys.Poll();
  // By now a and b are in the queue, no longer at the terminal, so the break has to reach back
  // into the queue. The c came after it and stays.
  run.terminal.Arrived({kBreakRequest, ByteKey('c')});
  EXPECT_EQ(run.ReadAll(), (std::vector<Key>{kBreakRequest, ByteKey('c')}));
}

TEST(HotKeysPoll, APauseHoldsUntilTheNextKeyStrokeWhichIsWithheld) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({ByteKey('a'), kCtrlNumLock}).Later({ByteKey('x')}).Later({ByteKey('y')});
  bool pausedWhileWaiting = false;
  // Poll returns only when the pause is over, so the paused state can be seen only from inside its
  // wait.
  run.terminal.OnWait([&] { pausedWhileWaiting = run.hotKeys.State().paused; });
  run.hotKeys.Poll();
  EXPECT_TRUE(pausedWhileWaiting);
  EXPECT_EQ(run.terminal.Waits(), 1) << "the poll returned before the key that ends the pause";
  EXPECT_EQ(run.pauseWaits, 1) << "the screen goes out before the pause waits";
  EXPECT_FALSE(run.hotKeys.State().paused);
  // The x ended the pause and was used up by that; y came with a later wait and is an ordinary
  // key.
  EXPECT_EQ(run.ReadAll(), (std::vector<Key>{ByteKey('a'), ByteKey('y')}));
}

TEST(HotKeysPoll, TheKeyThatCameWithThePauseKeyEndsIt) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({kPauseKey, ByteKey('x'), ByteKey('y')});
  run.hotKeys.Poll();
  EXPECT_EQ(run.terminal.Waits(), 0);
  EXPECT_EQ(run.ReadAll(), (std::vector<Key>{ByteKey('y')}));
}

TEST(HotKeysPoll, KeysThatChangeNothingKeepThePauseAndABreakRequestWaitsForTheReply) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({ByteKey('a'), kPauseKey})
      .Later({NamedKey(KeyName::kInsert)})
      .Later({NamedKey(KeyName::kCapsLock)})
      .Later({NamedKey(KeyName::kBreak, kCtrl)})
      .Later({kCtrlPrtSc})
      .Later({kBreakRequest})
      .Later({ByteKey('q')})
      .Later({ByteKey('r')});
  run.hotKeys.Poll();
  // Each wait brings one batch: Insert, Caps Lock, Ctrl+Break, Ctrl+PrtSc and the break request
  // keep the pause, and q as the sixth ends it. The r is not waited for until the keys are read.
  EXPECT_EQ(run.pauseWaits, 6);
  EXPECT_TRUE(run.hotKeys.State().printerEcho) << "Ctrl+PrtSc acts during the pause";
  // The break request dropped the type-ahead before it, as the break key does.
  EXPECT_EQ(run.ReadAll(), (std::vector<Key>{kBreakRequest, ByteKey('r')}));
}

TEST(HotKeysPoll, APauseEndsWhenTheTerminalHasNoMoreKeys) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({kPauseKey});
  run.hotKeys.Poll();
  // Without this end a pause would hold forever once the terminal has closed.
  EXPECT_FALSE(run.hotKeys.State().paused);
  EXPECT_EQ(run.terminal.Waits(), 1);
}

TEST(HotKeysKeyWait, ThePauseHoldsAReplyAndItsEndingKeyIsNotTyped) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({ByteKey('a')})
      .Later({kCtrlNumLock})
      .Later({ByteKey('z')})
      .Later({ByteKey('b')});
  Keyboard& keys = run.hotKeys.LineEditorKeys();
  EXPECT_EQ(keys.ReadKey(), ByteKey('a'));
  // Nothing has arrived yet, since the later batches come only with a wait; asking must not start
  // one.
  EXPECT_FALSE(keys.KeyWaiting());
  EXPECT_EQ(keys.ReadKey(), ByteKey('b'));
  EXPECT_EQ(run.pauseWaits, 1);
  // The waits bring Ctrl+Num Lock, then z, then b. Only the second is made during the pause, hence
  // one pause wait.
  EXPECT_EQ(run.terminal.Waits(), 3);
}

TEST(HotKeysKeyWait, KeyWaitingActsOnHotKeysThatHaveArrived) {
  HotKeysOnTerminal run;
  run.terminal.Arrived({kCtrlPrtSc, ByteKey('a')});
  Keyboard& keys = run.hotKeys.LineEditorKeys();
  EXPECT_TRUE(keys.KeyWaiting());
  // The echo is on before a key is read: asking whether a key waits was enough.
  EXPECT_TRUE(run.printer.open);
  EXPECT_EQ(keys.ReadKey(), kCtrlPrtSc);
  EXPECT_EQ(keys.ReadKey(), ByteKey('a'));
}

TEST(HotKeysKeyWait, TheProcessLayersKeysWithholdHotKeysButDoNotAct) {
  HotKeysOnTerminal run;
  run.terminal.Later({kCtrlPrtSc, NamedKey(KeyName::kNumLock, kCtrlAlt)}).Later({ByteKey('z')});
  EXPECT_EQ(run.hotKeys.ProcessKeys().ReadKey(), kCtrlPrtSc);
  EXPECT_EQ(run.hotKeys.ProcessKeys().ReadKey(), ByteKey('z'));
  EXPECT_FALSE(run.printer.open);
  // The echo request is only noted, for code that may act on it later; the printer stays closed.
  EXPECT_TRUE(run.hotKeys.State().requestNoted);
}

TEST(HotKeysWatcher, InstallAndRemoveSwitchTheInputSignalAndRemovedItReadsNothing) {
  HotKeysOnTerminal run;
  run.hotKeys.RemoveKeyboardWatcher();
  run.terminal.Arrived({kCtrlPrtSc});
  run.hotKeys.Poll();
  EXPECT_EQ(run.terminal.KeysWaiting(), 1u) << "the keys belong to the command";
  run.hotKeys.RemoveKeyboardWatcher();
  run.hotKeys.InstallKeyboardWatcher();
  // The second removal in a row adds no second false, as only a change switches the signal.
  EXPECT_EQ(run.inputSignal, (std::vector<bool>{true, false, true}));
  run.hotKeys.Poll();
  EXPECT_TRUE(run.hotKeys.State().printerEcho);
}

TEST(HotKeysWatcher, WithRedirectedRepliesTheTerminalGivesOnlyHotKeysAndTheBreak) {
  ScriptedKeyboard terminal;
  ScriptedKeyboard replies;
  replies.Type("q");
  RecordingPrinter printer;
  HotKeys hotKeys(&terminal, replies, printer, {});
  hotKeys.InstallKeyboardWatcher();
  terminal.Arrived({ByteKey('a'), kCtrlPrtSc, kBreakRequest, ByteKey('b')});
  Keyboard& keys = hotKeys.LineEditorKeys();
  // The terminal's own a and its Ctrl+PrtSc are not handed out, because replies come from
  // elsewhere. The break request is, and ahead of the q that was already waiting in the replies.
  EXPECT_EQ(keys.ReadKey(), kBreakRequest);
  EXPECT_TRUE(printer.open);
  EXPECT_EQ(keys.ReadKey(), ByteKey('q'));
  EXPECT_EQ(keys.ReadKey(), std::nullopt);
}

// The printer echo: a screen with the hot keys as its echo.
struct EchoedScreen {
  // Hot keys and screen are joined here: the screen hands its text to hotKeys, which passes it to
  // the printer while the echo is on.
  explicit EchoedScreen(bool outputIsConsole = true)
      : hotKeys(&terminalKeys, terminalKeys, printer, {}),
        screen(terminal, output, outputIsConsole) {
    screen.SetPrinterEcho(&hotKeys);
    hotKeys.InstallKeyboardWatcher();
    screen.StartScreen();
  }
  void SwitchEcho() {
    terminalKeys.Arrived({kCtrlPrtSc});
    hotKeys.Poll();
    // Ctrl+PrtSc also passes on as a key, so it is taken out again before a test reads replies.
    hotKeys.LineEditorKeys().DiscardTypeAhead();
  }

  ScriptedKeyboard terminalKeys;
  RecordingPrinter printer;
  HotKeys hotKeys;
  RecordingTerminal terminal;
  StringOutputStream output;
  TextScreen screen;
};

TEST(PrinterEcho, WhatIsPrintedGoesToThePrinterWhileTheEchoIsOnButNeverTheReport) {
  EchoedScreen run;
  run.screen.PrintText("before");
  run.SwitchEcho();
  run.screen.PrintLine("Hello");
  run.screen.PutChar('!');
  run.screen.PutChar(10);
  run.screen.PrintText("");
  run.screen.WriteDirect("\r\nFile not found\r\n");
  run.SwitchEcho();
  run.screen.PrintText("after");
  // Traced: the line ending of Hello is printed as a bare \r, PutChar(10) as \n, the empty text
  // adds nothing, and the text written directly is left out. Switching the echo off closes the
  // job, so all of it is one entry.
  EXPECT_EQ(run.printer.jobs, (std::vector<std::string>{"Hello\r!\n"}));
  EXPECT_EQ(run.printer.starts, 1);
}

TEST(PrinterEcho, NothingIsPrintedFromPutCharWhenStandardOutputIsRedirected) {
  EchoedScreen run(false);
  run.SwitchEcho();
  run.screen.PrintLine("Hello");
  run.screen.PutChar('!');
  EXPECT_EQ(run.output.bytes, "Hello\r\n!");
  EXPECT_EQ(run.printer.current, "");
}

TEST(PrinterEcho, AReplyIsPrintedOnceWhenEnterEndsItNotWhileItIsEdited) {
  struct Case {
    bool inputIsConsole;
    bool outputIsConsole;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {true, true, "ac\r"},
      // The line ending then goes to standard output, which is no drawing.
      {true, false, "ac"},
      {false, true, "ac\r"},
      {false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "input console " << c.inputIsConsole << ", output console "
                                      << c.outputIsConsole);
    EchoedScreen run(c.outputIsConsole);
    run.SwitchEcho();
    ScriptedKeyboard typed;
    // The pauses split the typing, so the screen is redrawn between the keys. The printer must see
    // neither the b nor its erasure, only the final ac.
    typed.Type("ab").Pause().Type("\x08").Pause().Type("c").Pause().Type("\r");
    LineInput input(run.screen, typed, c.inputIsConsole, c.outputIsConsole, ParseReplyNumber);
    EXPECT_EQ(input.ReadTextReply(""), "ac");
    EXPECT_EQ(run.printer.current, c.printed);
  }
}

TEST(PrinterEcho, AFailingPrinterEndsThePrintingCallWithItsError) {
  EchoedScreen run;
  run.SwitchEcho();
  // Set after the echo was switched on, so that opening the job succeeds and the failure meets the
  // printed byte.
  run.printer.failWith = errors::kDeviceFault;
  EXPECT_EQ(ErrorOf([&] { run.screen.PutChar('x'); }), errors::kDeviceFault);
  EXPECT_EQ(run.screen.CellAt({1, 1}).glyph, 'x') << "the byte is on the screen first";
}

TEST(PrinterEcho, TheEndOfTheProgramEndsAnOpenJob) {
  EchoedScreen run;
  // With no job open this must not start one merely to end it.
  run.hotKeys.EndPrinterEcho();
  EXPECT_EQ(run.printer.starts, 0);
  run.SwitchEcho();
  run.screen.PrintText("last");
  run.hotKeys.EndPrinterEcho();
  EXPECT_FALSE(run.hotKeys.State().printerEcho);
  EXPECT_EQ(run.printer.jobs, (std::vector<std::string>{"last"}));
}

}  // namespace
}  // namespace kelvane
