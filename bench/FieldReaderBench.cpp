// What the field reader costs beyond reading the file: a 10 MB file of short
// fields read field by field as the program reads its files (an end test, then
// one read statement with one text read), against a bare loop of 512-byte
// `read` calls over the same file. The two take turns in rounds, each going
// first in every other round, and the figures are the medians of the rounds.
// Goal: the field reader within 2x of the bare loop. A minimal splitter over
// the same blocks is timed too, as the floor that no field reader gets under.
//
// The bench also counts the `read` calls the field reader makes on the file:
// this program defines `read` itself, so the file layer's calls come here (the
// C library's own internal reads do not) and go on to the system call. Goal:
// exactly one call per 512-byte block, plus the one that finds the end. The
// kernel's count of read system calls for the process (/proc/self/io, syscr)
// is shown beside it as a cross-check.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "datafiles/FileChannels.h"

namespace {
// Read calls on every descriptor, counted by the interposed read below (the
// standard library's file streams come here too, so nothing else may read
// while the field reader's calls are counted).
long readCalls = 0;
}  // namespace

extern "C" ssize_t read(int handle, void* buffer, std::size_t count) {
  ++readCalls;
  return syscall(SYS_read, handle, buffer, count);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 10 * 1024 * 1024;
constexpr std::size_t kBlockSize = 512;
constexpr int kRounds = 9;

struct FileKind {
  const char* what;
  std::vector<const char*> fields;
  std::size_t fieldsPerLine;
};

// Short fields, a few bytes each, in every form: plain, quoted with a comma,
// with blanks around, one byte, empty.
const FileKind kShortFields = {
    "short fields", {"alpha", "\"b,c\"", "  delta ", "7", "", "echo", "foxtrot"}, 3};
// One field a line, as the program's own files hold them: utility command
// lines, settings, colour numbers, a title.
const FileKind kConfigurationLines = {
    "configuration lines",
    {"c:\\utils\\backup.bat", "YES", "-n1", "c:\\bbs\\maint.bat /q", " 14 ", " 1 ", "Night Owl BBS",
     "edit c:\\bbs\\kelvane.cnf"},
    1};

void MakeFile(const std::string& path, const FileKind& kind) {
  std::string data;
  std::size_t index = 0;
  while (data.size() < kFileSize) {
    data += kind.fields[index % kind.fields.size()];
    data += (++index % kind.fieldsPerLine == 0) ? "\r\n" : ",";
  }
  data.resize(kFileSize);
  std::ofstream(path, std::ios::binary)
      .write(data.data(), static_cast<std::streamsize>(data.size()));
}

// Milliseconds of one pass.
template <typename Pass>
double Time(const Pass& pass) {
  const auto start = Clock::now();
  pass();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long SystemReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == "syscr:") return value;
  }
  return -1;
}

std::size_t volatile sink = 0;

void BareLoop(const std::string& path) {
  const int handle = open(path.c_str(), O_RDONLY);
  unsigned char buffer[kBlockSize];
  std::size_t total = 0;
  ssize_t count;
  while ((count = read(handle, buffer, sizeof buffer)) > 0) total += buffer[count - 1];
  close(handle);
  sink = total;
}

// The least any field reader can do over the same blocks: cut at commas and
// CRs, drop LFs and store each field; no quotes, clean-up, end tests or
// statements. Shown as the floor under the field reader's figure.
std::size_t MinimalSplitter(const std::string& path) {
  const int handle = open(path.c_str(), O_RDONLY);
  unsigned char buffer[kBlockSize];
  char piece[kBlockSize];
  std::size_t pieceLength = 0;
  std::string field;
  std::size_t fields = 0;
  ssize_t count;
  while ((count = read(handle, buffer, sizeof buffer)) > 0) {
    for (ssize_t i = 0; i < count; ++i) {
      const unsigned char byte = buffer[i];
      if (byte == ',' || byte == '\r') {
        field.assign(piece, pieceLength);
        pieceLength = 0;
        ++fields;
      } else if (byte != '\n' && pieceLength < sizeof piece) {
        piece[pieceLength++] = static_cast<char>(byte);
      }
    }
  }
  close(handle);
  sink = field.size();
  return fields;
}

std::size_t FieldReader(const std::string& name) {
  kelvane::FileChannels files;
  files.OpenFile("I", 1, name);
  std::string field;
  std::size_t fields = 0;
  while (files.AtEndOfFile(1) == 0) {
    files.SelectInput(1);
    files.ReadTextField(field);
    files.EndInput();
    ++fields;
  }
  files.CloseChannels({1});
  return fields;
}

// Times one kind of file and prints its figures.
void Measure(const std::string& path, const FileKind& kind) {
  MakeFile(path, kind);
  BareLoop(path);
  std::size_t fields = FieldReader("FIELDS.TXT");
  std::vector<double> bare;
  std::vector<double> minimal;
  std::vector<double> reader;
  for (int round = 0; round < kRounds; ++round) {
    if (round % 2 == 0) {
      bare.push_back(Time([&] { BareLoop(path); }));
      minimal.push_back(Time([&] { MinimalSplitter(path); }));
      reader.push_back(Time([&] { fields = FieldReader("FIELDS.TXT"); }));
    } else {
      reader.push_back(Time([&] { fields = FieldReader("FIELDS.TXT"); }));
      minimal.push_back(Time([&] { MinimalSplitter(path); }));
      bare.push_back(Time([&] { BareLoop(path); }));
    }
  }

  const long systemBefore = SystemReadCalls();
  const long callsBefore = readCalls;
  FieldReader("FIELDS.TXT");
  const long calls = readCalls - callsBefore;
  // The count of /proc/self/io itself takes reads; they are not the file's.
  const long systemCalls = SystemReadCalls() - systemBefore;
  const std::size_t blocks = (kFileSize + kBlockSize - 1) / kBlockSize;

  const double bareMs = Median(bare);
  const double readerMs = Median(reader);
  const double minimalMs = Median(minimal);
  std::printf("%s: %zu bytes, %zu blocks of %zu, %zu fields of %.1f bytes on average\n", kind.what,
              kFileSize, blocks, kBlockSize, fields,
              static_cast<double>(kFileSize) / static_cast<double>(fields));
  std::printf("  %-26s %10.2f ms  %8.1f MB/s\n", "bare 512-byte read loop", bareMs,
              kFileSize / 1e3 / bareMs);
  std::printf("  %-26s %10.2f ms  %8.1f MB/s  (%.2f of bare)\n", "minimal splitter", minimalMs,
              kFileSize / 1e3 / minimalMs, minimalMs / bareMs);
  std::printf("  %-26s %10.2f ms  %8.1f MB/s\n", "field reader", readerMs,
              kFileSize / 1e3 / readerMs);
  std::printf("  ratio field reader / bare: %.2f (goal at most 2.00)\n", readerMs / bareMs);
  std::printf(
      "  read calls by the field reader: %ld for %zu blocks, %.4f per block "
      "(goal one per block plus one at the end: %zu)\n",
      calls, blocks, static_cast<double>(calls) / static_cast<double>(blocks), blocks + 1);
  std::printf("  read system calls of the process meanwhile (syscr): %ld\n", systemCalls);
}

}  // namespace

int main() {
  char directory[] = "/tmp/kelvane-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr || chdir(directory) != 0) return 1;
  const std::string path = std::string(directory) + "/fields.txt";
  Measure(path, kShortFields);
  Measure(path, kConfigurationLines);
  unlink(path.c_str());
  rmdir(directory);
  return 0;
}
