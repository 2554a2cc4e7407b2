#pragma once

namespace kelvane {

// One descriptor number held free for the board files while the program takes
// its own descriptors at start (the log, the signal wake-up pipe, the
// terminal). A file of the board is open only within a step, one at a time,
// so that one number is all the board files need; taken by the program's own
// descriptors, it made a start that worked with N free descriptors fail with
// N + 1 (the wake-up pipe, which goes without when it finds only one, took
// the last two). With the number held, each of the program's own descriptors
// either fits beside it or goes without (the log stops the start), and the
// board files always find it once it is released. With no free descriptor at
// all nothing is held, and the first board file is error 53, the file layer's
// rule for an input open with no free handle.
class DescriptorReserve {
 public:
  DescriptorReserve();
  ~DescriptorReserve() { Release(); }
  DescriptorReserve(const DescriptorReserve&) = delete;
  DescriptorReserve& operator=(const DescriptorReserve&) = delete;

  // Once the program's own descriptors are taken; does nothing the second time.
  void Release();

 private:
  int held = -1;
};

}  // namespace kelvane
