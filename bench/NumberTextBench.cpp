// Number text against the C library on the same inputs, each pair in one run:
// ParseNumber beside strtof and FormatNumber beside snprintf("%.7g"). The
// figures to compare are ns per number (items_per_second inverted).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "datafiles/NumberText.h"

namespace kelvane {
namespace {

// Numbers in each input set. One pass over a whole set is one benchmark iteration, so the loop's
// own cost is spread over 1024 conversions.
constexpr std::size_t kBatch = 1024;

// Draws bit patterns until one is a finite float, so negative values, zeros and subnormals can
// come up and the exponents are spread evenly. A pattern with all exponent bits set is an infinity
// or a NaN and is drawn again, about one in 256.
float RandomFinite(std::mt19937_64& random) {
  for (;;) {
    const auto bits = static_cast<std::uint32_t>(random());
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) return value;
  }
}

// The colour file's numbers: small whole numbers as the line writer wrote them.
std::vector<std::string> ColourTexts(std::mt19937_64& random) {
  std::vector<std::string> texts;
  // The leading blank is part of the input: texts run from " 0" to " 31", and strtof skips the
  // blank itself.
  for (std::size_t k = 0; k < kBatch; ++k) texts.push_back(" " + std::to_string(random() % 32));
  return texts;
}

// Numbers as FormatNumber writes them: at most seven digits, fixed or exponent form.
std::vector<std::string> WrittenTexts(std::mt19937_64& random) {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < kBatch; ++k) {
    const double digits = static_cast<double>(random() % 10000000);
    // The cast comes before the subtraction because the remainder is unsigned and would wrap below
    // zero. Powers run from -15 to 14: digits 1234567 with a remainder of 12 give 1234567 * 10^-3,
    // about 1234.567. The largest product, near 1e21, is well inside float range.
    const double scale = std::pow(10.0, static_cast<int>(random() % 30) - 15);
    texts.push_back(FormatNumber(static_cast<float>(digits * scale)));
  }
  return texts;
}

// Long significands (more than 17 digits) with exponents anywhere in range.
std::vector<std::string> LongTexts(std::mt19937_64& random) {
  std::vector<std::string> texts;
  for (std::size_t k = 0; k < kBatch; ++k) {
    // The first digit is 1 to 9, so with the 19 that follow every text has 20 significant digits
    // and no leading zero.
    std::string text = std::to_string(random() % 9 + 1) + ".";
    for (int d = 0; d < 19; ++d) text.push_back(static_cast<char>('0' + random() % 10));
    // Exponents run from -44 to 35. The values stay below 1e36, so none overflows a float, and the
    // smallest, about 1e-44, are still non-zero subnormals.
    text += "E" + std::to_string(static_cast<int>(random() % 80) - 44);
    texts.push_back(text);
  }
  return texts;
}

// The same range as ColourTexts, 0 to 31, which a float holds exactly.
std::vector<float> WholeValues(std::mt19937_64& random) {
  std::vector<float> values;
  for (std::size_t k = 0; k < kBatch; ++k) values.push_back(static_cast<float>(random() % 32));
  return values;
}

std::vector<float> AnyValues(std::mt19937_64& random) {
  std::vector<float> values;
  for (std::size_t k = 0; k < kBatch; ++k) values.push_back(RandomFinite(random));
  return values;
}

void ParseWithParseNumber(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& text : texts) benchmark::DoNotOptimize(ParseNumber(text));
  }
  // Counts numbers, not passes: a pass of 51200 ns over 1024 texts comes out as 50 ns per number.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void ParseWithStrtof(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& text : texts)
      benchmark::DoNotOptimize(std::strtof(text.c_str(), nullptr));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void FormatWithFormatNumber(benchmark::State& state, const std::vector<float>& values) {
  for (auto _ : state) {
    for (float value : values) benchmark::DoNotOptimize(FormatNumber(value));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

void FormatWithSnprintf(benchmark::State& state, const std::vector<float>& values) {
  for (auto _ : state) {
    for (float value : values) {
      char text[32];
      benchmark::DoNotOptimize(
          std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value)));
      // The returned length alone would not keep the characters alive; this makes the written
      // buffer count as used too.
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}

}  // namespace
}  // namespace kelvane

int main(int argc, char** argv) {
  using namespace kelvane;
  // A fixed seed gives the same inputs on every run. The sets draw from this one generator in the
  // order listed, so adding or resizing a set changes those after it.
  std::mt19937_64 random(1994);
  static const std::vector<std::pair<const char*, std::vector<std::string>>> textSets = {
      {"colour", ColourTexts(random)},
      {"written", WrittenTexts(random)},
      {"long", LongTexts(random)},
  };
  static const std::vector<std::pair<const char*, std::vector<float>>> valueSets = {
      {"whole", WholeValues(random)},
      {"any", AnyValues(random)},
  };
  for (const auto& [name, texts] : textSets) {
    // Both parsers get the same texts under a shared prefix, such as Parse/colour/, so a name
    // filter can select the pair.
    benchmark::RegisterBenchmark((std::string("Parse/") + name + "/ParseNumber").c_str(),
                                 ParseWithParseNumber, texts);
    benchmark::RegisterBenchmark((std::string("Parse/") + name + "/strtof").c_str(),
                                 ParseWithStrtof, texts);
  }
  for (const auto& [name, values] : valueSets) {
    benchmark::RegisterBenchmark((std::string("Format/") + name + "/FormatNumber").c_str(),
                                 FormatWithFormatNumber, values);
    benchmark::RegisterBenchmark((std::string("Format/") + name + "/snprintf%.7g").c_str(),
                                 FormatWithSnprintf, values);
  }
  // Takes the library's own options, such as the filter, out of argv before the registered
  // benchmarks run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
