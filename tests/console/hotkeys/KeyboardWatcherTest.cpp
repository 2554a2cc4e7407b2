/*
 * Tests the rules that decide, key by key, whether a stroke is withheld and which request it
 * leaves behind. WatchKeyStroke changes only the WatcherState it is given: it appends requests for
 * others to carry out and reads the same list to learn whether a pause lies ahead. A pause can
 * therefore be in force in two ways, already acted on or merely requested, and the cases start
 * from both as well as from the running state.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/hotkeys/KeyboardWatcher.h"
#include "support/KeyText.h"

namespace kelvane {
namespace {

using Request = HotKeyRequest;

constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.ctrl = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kCtrlAlt{.ctrl = true, .alt = true};

const Key kCtrlNumLock = NamedKey(KeyName::kNumLock, kCtrl);
const Key kPauseKey = NamedKey(KeyName::kPause);
const Key kCtrlPrtSc = NamedKey(KeyName::kPrintScreen, kCtrl);
const Key kCtrlBreak = NamedKey(KeyName::kBreak, kCtrl);
// SIGINT from outside: the break key with no key stroke behind it.
const Key kBreakRequest = NamedKey(KeyName::kBreak);

// kPauseNoted is the time between the pause key and the moment its request is carried out; keys
// arriving then must already be treated as in a pause.
enum class Before { kRunning, kPaused, kPauseNoted };

// The last field is the whole request list after the stroke, including what StateFor put there,
// not only what the stroke added.
struct StrokeCase {
  std::string what;
  Before before;
  Key key;
  bool withheld;
  std::vector<Request> noted;
};

WatcherState StateFor(Before before) {
  WatcherState state;
  if (before == Before::kPaused) state.paused = true;
  // Sets the list directly and leaves requestNoted as it was, so the test can see whether the
  // stroke itself raises that flag.
  if (before == Before::kPauseNoted) state.requests = {Request::kPause};
  return state;
}

TEST(WatchKeyStroke, HotKeysAndThePauseRules) {
  const std::vector<StrokeCase> cases = {
      {"Ctrl+Num Lock pauses", Before::kRunning, kCtrlNumLock, true, {Request::kPause}},
      {"Pause is Ctrl+Num Lock", Before::kRunning, kPauseKey, true, {Request::kPause}},
      {"Shift+Pause pauses",
       Before::kRunning,
       NamedKey(KeyName::kPause, kShift),
       true,
       {Request::kPause}},
      {"Ctrl+Alt+Num Lock is only withheld",
       Before::kRunning,
       NamedKey(KeyName::kNumLock, kCtrlAlt),
       true,
       {}},
      {"Alt+Pause is only withheld", Before::kRunning, NamedKey(KeyName::kPause, kAlt), true, {}},
      {"Ctrl+Alt+Scroll Lock is only withheld",
       Before::kRunning,
       NamedKey(KeyName::kBreak, kCtrlAlt),
       true,
       {}},
      {"Num Lock alone passes", Before::kRunning, NamedKey(KeyName::kNumLock), false, {}},
      {"Ctrl+PrtSc passes and switches the echo",
       Before::kRunning,
       kCtrlPrtSc,
       false,
       {Request::kPrinterEcho}},
      {"PrtSc alone passes", Before::kRunning, NamedKey(KeyName::kPrintScreen), false, {}},
      {"Ctrl+Break passes", Before::kRunning, kCtrlBreak, false, {}},
      {"a letter passes", Before::kRunning, ByteKey('a'), false, {}},
      {"Ins passes", Before::kRunning, NamedKey(KeyName::kInsert), false, {}},

      {"a letter ends the pause", Before::kPaused, ByteKey('a'), true, {Request::kEndPause}},
      {"Enter ends the pause", Before::kPaused, ByteKey(13), true, {Request::kEndPause}},
      {"Ctrl-C ends the pause", Before::kPaused, ByteKey(3), true, {Request::kEndPause}},
      {"F1 ends the pause", Before::kPaused, FunctionKey(1), true, {Request::kEndPause}},
      {"Ins changes nothing", Before::kPaused, NamedKey(KeyName::kInsert), true, {}},
      {"Caps Lock changes nothing", Before::kPaused, NamedKey(KeyName::kCapsLock), true, {}},
      {"Num Lock changes nothing", Before::kPaused, NamedKey(KeyName::kNumLock), true, {}},
      {"Scroll Lock changes nothing", Before::kPaused, NamedKey(KeyName::kScrollLock), true, {}},
      {"Ctrl+Break changes nothing", Before::kPaused, kCtrlBreak, true, {}},
      {"a second pause key changes nothing", Before::kPaused, kCtrlNumLock, true, {}},
      {"Ctrl+PrtSc switches the echo, the pause holds",
       Before::kPaused,
       kCtrlPrtSc,
       true,
       {Request::kPrinterEcho}},
      {"a break request passes, the pause holds", Before::kPaused, kBreakRequest, false, {}},

      {"the key after the pause key ends it",
       Before::kPauseNoted,
       ByteKey('x'),
       true,
       {Request::kPause, Request::kEndPause}},
      {"a second pause key right after the first",
       Before::kPauseNoted,
       kPauseKey,
       true,
       {Request::kPause}},
  };
  for (const StrokeCase& c : cases) {
    SCOPED_TRACE(c.what);
    WatcherState state = StateFor(c.before);
    const bool before = state.requestNoted;
    EXPECT_EQ(WatchKeyStroke(state, c.key), c.withheld);
    EXPECT_EQ(std::vector<Request>(state.requests.begin(), state.requests.end()), c.noted);
    // A longer list than at the start means that the stroke noted something. From kPauseNoted the
    // list starts with 1 request: x makes it 2 and has to raise the flag, while a second pause key
    // leaves it at 1 and must not.
    const bool notedNow = c.noted.size() > StateFor(c.before).requests.size();
    EXPECT_EQ(state.requestNoted, before || notedNow);
  }
}

// Sends all the strokes through one state with nobody carrying out the requests, so the watcher
// has to work out from the list alone whether a pause holds.
TEST(WatchKeyStroke, AnEndedPauseIsNotInForceForTheNextKey) {
  WatcherState state;
  EXPECT_TRUE(WatchKeyStroke(state, kPauseKey));
  EXPECT_TRUE(WatchKeyStroke(state, ByteKey('x')));
  // Requests held in order; an echo request between them does not count as
  // the pause's end or start.
  EXPECT_TRUE(WatchKeyStroke(state, kPauseKey));
  // Withheld because a pause lies ahead; outside a pause the same key passes.
  EXPECT_TRUE(WatchKeyStroke(state, kCtrlPrtSc));
  EXPECT_TRUE(WatchKeyStroke(state, ByteKey('y')));
  // The y closed the second pause, so z is typed input again.
  EXPECT_FALSE(WatchKeyStroke(state, ByteKey('z')));
  EXPECT_EQ(std::vector<Request>(state.requests.begin(), state.requests.end()),
            (std::vector<Request>{Request::kPause, Request::kEndPause, Request::kPause,
                                  Request::kPrinterEcho, Request::kEndPause}));
  // The last pause request has its end behind it in the list, so none is left open.
  EXPECT_FALSE(PauseAhead(state));
}

}  // namespace
}  // namespace kelvane
