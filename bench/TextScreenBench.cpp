// What the screen model costs and how many terminal calls it makes: a screen
// of printed lines, scrolling text, and a reply typed glyph by glyph. The
// terminal here only counts, so the figures are the model's own.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "console/screen/TextScreen.h"

namespace kelvane {
namespace {

class CountingTerminal : public Terminal {
 public:
  ScreenSize Size() override { return {}; }
  std::optional<TerminalChange> TakeChange() override { return std::nullopt; }
  std::optional<ScreenPosition> QueryCursor() override { return ScreenPosition{}; }
  void SetTextWindow(int, int) override { ++calls; }
  void WriteCells(ScreenPosition, std::span<const Cell> written) override {
    ++calls;
    ++writes;
    cells += static_cast<double>(written.size());
  }
  void ClearRows(int, int, std::uint8_t) override { ++calls; }
  void ScrollUp(int, int, std::uint8_t) override { ++calls; }
  void SetCursor(ScreenPosition, CursorShape) override { ++calls; }
  void Bell() override { ++calls; }
  void StateColorsAnew() override { ++calls; }
  void Flush() override { ++calls; }
  void HandOver() override {}
  std::optional<ScreenPosition> TakeBack() override { return std::nullopt; }
  void Release(std::optional<int>) override {}

  double calls = 0;
  double writes = 0;
  double cells = 0;
};

class NullOutput : public OutputStream {
 public:
  void Write(std::string_view) override {}
  void Flush() override {}
};

void Report(benchmark::State& state, const CountingTerminal& terminal) {
  const auto perIteration = benchmark::Counter::kAvgIterations;
  state.counters["calls"] = benchmark::Counter(terminal.calls, perIteration);
  state.counters["WriteCells"] = benchmark::Counter(terminal.writes, perIteration);
  state.counters["cells"] = benchmark::Counter(terminal.cells, perIteration);
}

// 24 lines of 79 characters: one WriteCells per line, one scroll per line.
void PrintLineScreen(benchmark::State& state) {
  CountingTerminal terminal;
  NullOutput output;
  TextScreen screen(terminal, output, true);
  screen.StartScreen();
  const std::string line(79, 'k');
  for (auto _ : state) {
    for (int row = 0; row < 24; ++row) screen.PrintLine(line);
    screen.Flush();
  }
  Report(state, terminal);
}
BENCHMARK(PrintLineScreen);

// A prompt, then a 40-character reply drawn glyph by glyph under a hidden cursor.
void PromptAndReply(benchmark::State& state) {
  CountingTerminal terminal;
  NullOutput output;
  TextScreen screen(terminal, output, true);
  screen.StartScreen();
  for (auto _ : state) {
    screen.PrintText("21:05:07:03-07-1994:Night Owl> ");
    for (int i = 0; i < 40; ++i) screen.PutGlyph(static_cast<std::uint8_t>('a' + i % 26));
    screen.NewLine();
    screen.Flush();
  }
  Report(state, terminal);
}
BENCHMARK(PromptAndReply);

// Clear in colour and fill every cell of the text window.
void ClearAndFill(benchmark::State& state) {
  CountingTerminal terminal;
  NullOutput output;
  TextScreen screen(terminal, output, true);
  screen.StartScreen();
  const std::string text(80 * 24 - 1, '\xDB');
  for (auto _ : state) {
    screen.SetColors(14, 1, 4);
    screen.ClearScreen();
    screen.PrintText(text);
    screen.Flush();
  }
  Report(state, terminal);
}
BENCHMARK(ClearAndFill);

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
