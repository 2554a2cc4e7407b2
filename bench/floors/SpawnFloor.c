/* The spawn floor: the utility menu, and a command run as `interpreter -c
 * line` by a vfork with every signal blocked, whose child resets the
 * program's own handlers and the signals it ignores before it restores the
 * mask and execs; SIGINT and SIGQUIT are ignored while the command runs. */
#define _GNU_SOURCE
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "BoardFloor.h"

extern char** environ;

static void RunCommand(const char* interpreter, const char* line) {
  FlushOutput();
  GiveBackInput();
  struct sigaction ignore;
  struct sigaction interrupt;
  struct sigaction quit;
  memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &interrupt);
  sigaction(SIGQUIT, &ignore, &quit);
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &before);
  char* argv[] = {(char*)interpreter, (char*)"-c", (char*)line, NULL};
  const pid_t child = vfork();
  if (child == 0) {
    struct sigaction standard;
    memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    for (size_t i = 0; i < kHandledSignalCount; ++i) {
      sigaction(kHandledSignals[i], &standard, NULL);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
      sigaction(signalNumber, &standard, NULL);
    }
    sigaction(SIGPIPE, &standard, NULL);
    sigaction(SIGXFSZ, &standard, NULL);
    sigprocmask(SIG_SETMASK, &before, NULL);
    execve(interpreter, argv, environ);
    _exit(127);
  }
  sigprocmask(SIG_SETMASK, &before, NULL);
  int status = 0;
  while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  sigaction(SIGQUIT, &quit, NULL);
  sigaction(SIGINT, &interrupt, NULL);
}

int UtilityMenu(const struct Board* board) {
  char reply[kLineSize];
  for (;;) {
    for (int number = 1; number <= kUtilityCount; ++number) {
      char label[8];
      snprintf(label, sizeof label, "%d:", number);
      PutText(label);
      PutText(board->utilities[number]);
      Put("\r\n", 2);
    }
    PutText("0:Exit to MAIN\r\nEnter external utility : ");
    if (!ReadReply(reply, sizeof reply)) return 0;
    if (strcmp(reply, "0") == 0) return 1;
    for (int number = 1; number <= kUtilityCount; ++number) {
      char label[8];
      snprintf(label, sizeof label, "%d", number);
      if (strcmp(reply, label) == 0) RunCommand(board->interpreter, board->utilities[number]);
    }
  }
}
