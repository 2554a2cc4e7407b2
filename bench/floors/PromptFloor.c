/* The prompt floor: the start (the four board files found with one directory
 * read, the banner, a pause of one second as one timed wait on the signal
 * pipe), the prompt round trip (title read, clock read once, prompt printed,
 * reply read) and the end. */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>
#include <unistd.h>

#include "BoardFloor.h"

enum { kBlock = 4096 };

static char output[kBlock];
static size_t outputLength;
static char input[kBlock];
/* The unread input is input[inputNext] up to input[inputEnd - 1]; equal indexes mean that the
   block is used up. */
static size_t inputNext;
static size_t inputEnd;
static int signalPipe[2];
/* Number of the last ending signal, 0 until one arrives; Pause returns early once it is set. */
static volatile sig_atomic_t terminated;

/* A short write goes on from the first unsent byte; an error ends the process at once with status
   2. */
void FlushOutput(void) {
  size_t done = 0;
  while (done < outputLength) {
    const ssize_t count = write(1, output + done, outputLength - done);
    if (count <= 0) _exit(2);
    done += (size_t)count;
  }
  outputLength = 0;
}

void Put(const char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    output[outputLength++] = bytes[i];
    /* Flushing as soon as the block is full keeps outputLength below kBlock, so the next byte has
       room. */
    if (outputLength == kBlock) FlushOutput();
  }
}

void PutText(const char* text) { Put(text, strlen(text)); }

static int NextByte(void) {
  if (inputNext == inputEnd) {
    const ssize_t count = read(0, input, kBlock);
    if (count <= 0) return -1;
    inputNext = 0;
    inputEnd = (size_t)count;
  }
  /* The cast keeps byte 0xFF at 255, apart from the -1 that means end of input or a read error. */
  return (unsigned char)input[inputNext++];
}

/* Only CR ends a reply. For "q\r\n" the LF stays unread and the next call skips it. Bytes past
   size - 1 are read but dropped, and text cut off by the end of input is not returned as a reply. */
int ReadReply(char* reply, size_t size) {
  size_t length = 0;
  for (;;) {
    const int byte = NextByte();
    if (byte < 0) return 0;
    if (byte == '\r') break;
    if (byte == '\n') continue;
    if (length + 1 < size) reply[length++] = (char)byte;
  }
  reply[length] = '\0';
  Put(reply, length);
  Put("\r\n", 2);
  return 1;
}

void GiveBackInput(void) {
  /* If 100 bytes were read and 40 taken, the offset moves back by 60. Emptying the block makes the
     next NextByte read again from there. */
  if (inputEnd > inputNext) lseek(0, -(off_t)(inputEnd - inputNext), SEEK_CUR);
  inputNext = inputEnd = 0;
}

/* Every handled signal puts a byte in the pipe to wake Pause; those not named in the test also
   count as ending. */
static void OnSignal(int signalNumber) {
  const char byte = 1;
  if (signalNumber != SIGINT && signalNumber != SIGWINCH && signalNumber != SIGIO &&
      signalNumber != SIGTSTP && signalNumber != SIGCONT) {
    terminated = signalNumber;
  }
  if (write(signalPipe[1], &byte, 1) < 0) return;
}

#define ENDING                                                                              \
  SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, \
      SIGTRAP, SIGSTKFLT, SIGPWR
/* A signal added here outside ENDING must also be named in OnSignal's test, or it will count as
   ending the program. */
const int kHandledSignals[] = {ENDING, SIGINT, SIGWINCH, SIGIO, SIGTSTP, SIGCONT};
const size_t kHandledSignalCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

/* The same handlers as the program has: every signal that would end it, the
 * real-time ones among them, the break, the resize, the input and job control. */
static void InstallHandlers(void) {
  /* The pipe comes before the handlers, which write to it. Being non-blocking, it cannot stall a
     handler when full, and it lets Pause's draining loop stop when empty. */
  if (pipe2(signalPipe, O_NONBLOCK | O_CLOEXEC) != 0) _exit(2);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kHandledSignalCount; ++i) sigaction(kHandledSignals[i], &action, NULL);
  for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) {
    sigaction(signalNumber, &action, NULL);
  }
  /* With these two ignored, a write to a closed pipe or past the file size limit fails with an
     error, which FlushOutput handles, instead of killing the process. */
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, NULL);
  sigaction(SIGXFSZ, &action, NULL);
}

/* The entries that the four names mean, from one read of the directory: the
 * spelling in upper case where there is one, else the first in byte order. */
static void FindBoardFiles(const char* const names[4], char found[4][kLineSize]) {
  /* A name without a match, or an unreadable directory, leaves the spelling given here. */
  for (int i = 0; i < 4; ++i) strcpy(found[i], names[i]);
  DIR* directory = opendir(".");
  if (directory == NULL) return;
  int exact[4] = {0, 0, 0, 0};
  int any[4] = {0, 0, 0, 0};
  for (const struct dirent* entry; (entry = readdir(directory)) != NULL;) {
    for (int i = 0; i < 4; ++i) {
      if (exact[i] || strcasecmp(entry->d_name, names[i]) != 0) continue;
      char upper[kLineSize];
      size_t n = 0;
      for (; names[i][n] != '\0'; ++n) {
        upper[n] =
            (char)(names[i][n] >= 'a' && names[i][n] <= 'z' ? names[i][n] - 32 : names[i][n]);
      }
      upper[n] = '\0';
      exact[i] = strcmp(entry->d_name, upper) == 0;
      /* The any test lets the first match replace the default whatever its order: a lone
         "colors.chg" sorts after "COLORS.CHG" and would otherwise be passed over. */
      if (exact[i] || !any[i] || strcmp(entry->d_name, found[i]) < 0) {
        strcpy(found[i], entry->d_name);
      }
      any[i] = 1;
    }
  }
  closedir(directory);
}

/* The lines of a small file, each up to CR LF. */
static int ReadLines(const char* name, char lines[][kLineSize], int most) {
  char bytes[512];
  /* A file that cannot be opened, or a symbolic link as the last part of the name, gives -1; an
     empty file gives 0. */
  const int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return -1;
  const ssize_t count = read(fd, bytes, sizeof bytes);
  close(fd);
  int line = 0;
  size_t length = 0;
  for (ssize_t i = 0; i < count && line < most; ++i) {
    /* A lone CR or LF ends a line too, and CR LF counts as one ending. Text after the last ending
       is not counted as a line. */
    if (bytes[i] == '\r' || bytes[i] == '\n') {
      if (bytes[i] == '\r' && i + 1 < count && bytes[i + 1] == '\n') ++i;
      lines[line++][length] = '\0';
      length = 0;
    } else if (length + 1 < kLineSize) {
      lines[line][length++] = bytes[i];
    }
  }
  return line;
}

/* Waits one second on the monotonic clock, so setting the system time does not change it. A signal
   that is not an ending one wakes the poll, but the loop then waits for what is left. */
static void Pause(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long end = now.tv_sec * 1000000000LL + now.tv_nsec + 1000000000LL;
  for (;;) {
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left = end - (now.tv_sec * 1000000000LL + now.tv_nsec);
    if (left <= 0 || terminated) return;
    struct pollfd wake = {signalPipe[0], POLLIN, 0};
    /* Rounds up to whole milliseconds: 500000 ns left gives 1, where rounding down would give 0
       and spin until the end. */
    if (poll(&wake, 1, (int)((left + 999999) / 1000000)) > 0) {
      char bytes[64];
      while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
      }
    }
  }
}

/* Fills from the right with leading zeros, so 7 in width 2 becomes "07"; no terminator is written. */
static void Digits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = (char)('0' + value % 10);
}

static void PrintPrompt(const char* utilitiesName) {
  char title[1][kLineSize];
  if (ReadLines(utilitiesName, title, 1) < 1) _exit(53);
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  /* Rounds to the nearest second and carries upward, so 10:59:59.7 prints as 11:00:00. */
  int second = local.tm_sec + (now.tv_nsec >= 500000000 ? 1 : 0);
  int minute = local.tm_min;
  int hour = local.tm_hour;
  if (second >= 60) second -= 60, ++minute;
  if (minute >= 60) minute -= 60, ++hour;
  char clock[21] = "00:00:00:00-00-0000:";
  Digits(clock, hour, 2);
  Digits(clock + 3, minute, 2);
  Digits(clock + 6, second, 2);
  Digits(clock + 9, local.tm_mon + 1, 2);
  Digits(clock + 12, local.tm_mday, 2);
  Digits(clock + 15, local.tm_year + 1900, 4);
  Put(clock, 20);
  PutText(title[0]);
  Put(">", 1);
}

/* Output still in the block would be lost without the flush, and unread input goes back for
   whoever shares standard input. */
static int Finish(int status) {
  FlushOutput();
  GiveBackInput();
  return status;
}

int main(void) {
  InstallHandlers();
  /* The order matters: below, index 0 is the utility list, 1 the settings, 2 the colours and 3 the
     file with the prompt's title. */
  static const char* const kNames[4] = {"extfiles.cnf", "kelvane.cnf", "COLORS.CHG", "UTILS.CNF"};
  char names[4][kLineSize];
  FindBoardFiles(kNames, names);

  static struct Board board;
  const char* comspec = getenv("COMSPEC");
  const char* shell = getenv("SHELL");
  board.interpreter = comspec != NULL ? comspec : shell != NULL ? shell : "/bin/sh";
  /* Lines fill entries 1 to 10; entry 0 and missing ones stay empty because board is static. Only
     a failed open ends the run, before the banner. */
  if (ReadLines(names[0], board.utilities + 1, kUtilityCount) < 0) return Finish(53);
  PutText("Kelvane " KELVANE_VERSION
          "\r\nControl your BBS system with style!\r\n"
          "Make sure you run the config program first!\r\n");
  /* Sends the banner before the wait instead of leaving it in the block. */
  FlushOutput();
  Pause();
  char settings[7][kLineSize];
  if (ReadLines(names[1], settings, 7) < 7 || strcmp(settings[0], "YES") != 0) return Finish(1);
  char colors[5][kLineSize];
  if (ReadLines(names[2], colors, 5) < 5) return Finish(62);
  for (int i = 0; i < 5; ++i) {
    /* Text that is not a number reads as 0 and passes; only a negative value ends the run. */
    if (strtol(colors[i], NULL, 10) < 0) return Finish(5);
  }

  char reply[kLineSize];
  for (;;) {
    PrintPrompt(names[3]);
    if (!ReadReply(reply, sizeof reply)) return Finish(62);
    if (strcasecmp(reply, "q") == 0) return Finish(0);
    /* UtilityMenu returns 0 only when the input ended inside it; after any other outcome or an
       unknown reply, the prompt is printed again. */
    if (strcasecmp(reply, "e") == 0 && !UtilityMenu(&board)) return Finish(62);
  }
}
