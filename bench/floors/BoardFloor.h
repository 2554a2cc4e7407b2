/* The floor that Kelvane's figures are measured against: a board session in
 * plain C that does what the program must do for it and nothing more, with
 * redirected standard input and output. The prompt floor (PromptFloor.c)
 * holds the start, the prompt and the end; the spawn floor (SpawnFloor.c) the
 * utility menu and the running of a command. */
#ifndef KELVANE_BENCH_BOARD_FLOOR_H
#define KELVANE_BENCH_BOARD_FLOOR_H

#include <stddef.h>

enum { kUtilityCount = 10, kLineSize = 256 };

struct Board {
  char utilities[kUtilityCount + 1][kLineSize];
  const char* interpreter;
};

/* Output, gathered in blocks of 4096 bytes as the program's standard output is. */
void Put(const char* bytes, size_t count);
void PutText(const char* text);
void FlushOutput(void);

/* The next reply from standard input (read in blocks of 4096 bytes), echoed
 * with its line ending; 0 when the input has ended. */
int ReadReply(char* reply, size_t size);
/* Sets standard input's offset back to just after the last byte taken. */
void GiveBackInput(void);

/* The program's own handlers, which a command's child must not run. */
extern const int kHandledSignals[];
extern const size_t kHandledSignalCount;

/* The utility menu, from its first listing until its reply 0. Returns 0 when
 * the input ended in it. */
int UtilityMenu(const struct Board* board);

#endif
