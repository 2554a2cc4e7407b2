// kelvane --check on boards broken one way each: the exact problem lines it
// prints and its status, and, on the same board, what a run of kelvane does:
// the check and the run must agree.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "harness/PtyProgram.h"
#include "support/BoardFixture.h"
#include "support/RunRedirected.h"
#include "support/TempDirectory.h"

namespace kelvane::testing {
namespace {

// Stand-ins for the BBS's go and the editor, so that a sound board finds the
// programs of all its commands on PATH.
void AddProgram(const BoardFixture& board, const std::string& name) {
  // A lone interpreter line makes a script that does nothing and ends with status 0, so a run that
  // really starts it goes on as if the program had succeeded.
  board.WriteFile(name, "#!/bin/sh\n");
  // The file needs its execute bit to count as a program on PATH. The mode is replaced, not added
  // to: the owner gets read, write and execute, and nobody else gets anything.
  std::filesystem::permissions(board.Path() / name, std::filesystem::perms::owner_all);
}

// Writes the two programs into the board's directory as a side effect and puts that directory
// first on PATH, so that these are found before a go or an edit of the machine. The two system
// directories stay behind it for echo and the like. It can be called again for the same board: the
// files are simply written once more.
std::vector<std::string> BoardEnvironment(const BoardFixture& board) {
  AddProgram(board, "go");
  AddProgram(board, "edit");
  return board.Environment({"PATH=" + board.Path().string() + ":/usr/bin:/bin"});
}

// One run of the program in the board's directory with its standard streams redirected. No
// arguments means an ordinary run fed by the input; "--check" means the report. Tests that need
// another environment, another directory or a time limit call RunRedirected themselves.
RedirectedRun Kelvane(const BoardFixture& board, const std::vector<std::string>& arguments,
                      std::string_view input = "") {
  std::vector<std::string> command{KELVANE_BINARY};
  command.insert(command.end(), arguments.begin(), arguments.end());
  // The environment is built anew here, which also puts go and edit into the board's directory
  // before the program starts. The callback has nothing to do in these tests.
  return RunRedirected(command, input, board.Path(), BoardEnvironment(board), [](pid_t) {});
}

// The report's problem lines and its closing line.
std::vector<std::string> ProblemsAndSummary(const std::string& report) {
  const std::size_t start = report.find("Problems:\n");
  // A report without the section gives one odd line that matches no expectation, so that the
  // failed comparison prints the whole report instead of an empty list.
  if (start == std::string::npos) return {"no problems section in:\n" + report};
  std::vector<std::string> lines;
  // 10 is the length of "Problems:\n", nine characters and the line end, so reading starts at the
  // first problem line. With no problems that line is "  none", its two blanks kept, and the
  // summary follows as the last entry.
  std::size_t at = start + 10;
  while (at < report.size()) {
    const std::size_t end = report.find('\n', at);
    lines.push_back(report.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// One row of the table below. Its parts are used in this order: files edits the default contents,
// the fixture writes them, after changes the directory, the check runs, kelvane runs, afterRun
// looks at what is left.
struct BrokenBoard {
  std::string name;
  // Called without a test for emptiness, so a row that changes no contents still has to give a
  // lambda with an empty body. The two functions that take the fixture may be left as {}.
  std::function<void(BoardFiles&)> files;
  std::function<void(const BoardFixture&)> after;  // a change the files cannot make
  // Compared as a whole list, so order and number count: a warning that is new, missing or moved
  // makes the row fail.
  std::vector<std::string> problems;               // the problem lines, then the summary
  // 0 where the check has nothing but warnings, 1 where it foresees a stop, even a stop that comes
  // only when a certain command is run.
  int checkStatus;
  // Each reply ends with CR, as the Enter key sends it: "e\r0\rq\r" opens the utility menu, leaves
  // it with 0 and quits. Where the run should stop at its start, the "q\r" is there so that a run
  // that wrongly goes on ends by itself and shows its status.
  std::string runInput;  // what the run is given to reach the stop
  // For a run stopped by an error this is the error's number, so 53 here goes with "error 53" in
  // the problem line. The unrecognised colour switch ends with 1, a normal end with 0.
  int runStatus;
  // Looked for anywhere in the output, not compared with all of it, because the prompt holds the
  // time and the date. ":Night Owl>q" shows that the main prompt came up and that the reply was
  // echoed behind it.
  std::string runShows;                               // a piece of the run's output
  std::function<void(const BoardFixture&)> afterRun;  // what the run left
};

const std::string kKelvaneTail = "COM1\r\n38400\r\nNIGHTOWL\r\nANSI\r\necho after\r\n";

TEST(BoardCheck, NamesEachProblemWhereItIsAndAgreesWithARun) {
  // 5 characters of "echo " and 120 of x make 125, one more than a command line may have. Two rows
  // capture this string by reference, so it has to be declared before the table and live as long
  // as it.
  const std::string longCommand = "echo " + std::string(120, 'x');
  const BrokenBoard boards[] = {
      {"extfiles.cnf missing",
       [](BoardFiles&) {},
       [](const BoardFixture& board) { board.RemoveFile("extfiles.cnf"); },
       {"extfiles.cnf: the file is missing; a run stops here: error 53 \"File not found\"",
        "A run stops at extfiles.cnf (exit status 53)."},
       1,
       "q\r",
       53,
       "File not found in module KELVANE",
       {}},
      {"extfiles.cnf unreadable (a directory)",
       [](BoardFiles&) {},
       [](const BoardFixture& board) {
         // The regular file has to go first, since a directory cannot be made under a name that a
         // file already holds.
         board.RemoveFile("extfiles.cnf");
         std::filesystem::create_directory(board.Path() / "extfiles.cnf");
       },
       {"extfiles.cnf: the file cannot be read; a run stops here: error 75 \"Path/File access "
        "error\"",
        "A run stops at extfiles.cnf (exit status 75)."},
       1,
       "q\r",
       75,
       "Path/File access error in module KELVANE",
       {}},
      {"COLORS.CHG and colors.chg both present",
       [](BoardFiles&) {},
       [](const BoardFixture& board) { board.WriteFile("colors.chg", " 99 \r\n 99 \r\n"); },
       {"COLORS.CHG: warning: 2 files answer to this name (COLORS.CHG, colors.chg); a run reads "
        "COLORS.CHG and saves the colours there; remove the others",
        "A run starts without a stop."},
       0,
       "c\rs\rq\r",
       0,
       ":Night Owl>q",
       // The save went where the check said: the other file is as it was.
       [](const BoardFixture& board) {
         // 99 is above the 31 that the screen takes for the prompt colour, so a run that read this
         // file instead of COLORS.CHG would stop with error 5. The row thus shows both which file
         // is read and which is written.
         EXPECT_EQ(board.ReadFile("colors.chg"), " 99 \r\n 99 \r\n");
       }},
      {"extfiles.cnf and EXTFILES.CNF both present",
       [](BoardFiles&) {},
       [](const BoardFixture& board) { board.WriteFile("EXTFILES.CNF", "echo upper\r\n"); },
       {"extfiles.cnf: warning: 2 files answer to this name (EXTFILES.CNF, extfiles.cnf); a run "
        "reads EXTFILES.CNF; remove the others",
        "A run starts without a stop."},
       0,
       "e\r0\rq\r",
       0,
       "1:echo upper\r\n2:\r\n",
       {}},
      {"first settings line neither YES nor NO",
       [](BoardFiles& files) { files.kelvane = "yes\r\n" + kKelvaneTail + "edit UTILS.CNF\r\n"; },
       {},
       {"kelvane.cnf:1: the colour switch is \"yes\", neither YES nor NO; a run stops here: "
        "\"Line 1 (Color config) is unrecognizable!\" \"Please do-over!\", status 1",
        "A run stops at kelvane.cnf:1 (exit status 1)."},
       1,
       "q\r",
       1,
       "Line 1 (Color config) is unrecognizable!\r\nPlease do-over!\r\n",
       {}},
      {"a border the screen does not take",
       [](BoardFiles& files) { files.colors = " 14 \r\n 15 \r\n 7 \r\n 16 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:4: the border is outside the 0 to 15 that the screen takes, at every start; a "
        "run stops here: error 5 \"Illegal function call\"",
        "A run stops at COLORS.CHG:4 (exit status 5)."},
       1,
       "q\r",
       5,
       "Illegal function call in module KELVANE  at address 0004:0001",
       {}},
      {"a prompt colour the screen does not take",
       [](BoardFiles& files) { files.colors = " 40 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:1: the prompt colour is outside the 0 to 31 that the screen takes, at every "
        "start; a run stops here: error 5 \"Illegal function call\"",
        "A run stops at COLORS.CHG:1 (exit status 5)."},
       1,
       "q\r",
       5,
       "Illegal function call in module KELVANE  at address 0005:0005",
       {}},
      {"a colour too large for a number",
       [](BoardFiles& files) { files.colors = " 14 \r\n 1E39 \r\n 7 \r\n 1 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:2: the number here is too large; a run stops here: error 6 \"Overflow\"",
        "A run stops at COLORS.CHG:2 (exit status 6)."},
       1,
       "q\r",
       6,
       "Overflow in module KELVANE",
       {}},
      {"settings lines ending with LF alone",
       [](BoardFiles& files) {
         files.kelvane = "YES\nCOM1\n38400\nNIGHTOWL\nANSI\necho after\nedit UTILS.CNF\n";
       },
       {},
       {"kelvane.cnf:1: warning: this line ends with LF alone, not CR LF (7 lines do); a run does "
        "not end a line there and reads on into the next one",
        "kelvane.cnf:7: the file ends after 1 of its 7 settings; a run stops here: error 62 "
        "\"Input past end of file\"",
        "A run stops at kelvane.cnf:7 (exit status 62)."},
       1,
       "q\r",
       62,
       "Input past end of file in module KELVANE  at address 0001:000F",
       {}},
      {"too few settings",
       [](BoardFiles& files) { files.kelvane = "YES\r\nCOM1\r\n38400\r\nNIGHTOWL\r\n"; },
       {},
       {"kelvane.cnf:4: the file ends after 4 of its 7 settings; a run stops here: error 62 "
        "\"Input past end of file\"",
        "A run stops at kelvane.cnf:4 (exit status 62)."},
       1,
       "q\r",
       62,
       "Input past end of file in module KELVANE  at address 0001:0012",
       {}},
      {"blanks after the utility list's last line end",
       [](BoardFiles& files) { files.extfiles = "echo one\r\n  "; },
       {},
       {"extfiles.cnf:2: only blanks follow the last line end: the end test finds more to read, "
        "the read finds no utility; a run stops here: error 62 \"Input past end of file\"",
        "A run stops at extfiles.cnf:2 (exit status 62)."},
       1,
       "q\r",
       62,
       "Input past end of file in module KELVANE  at address 0001:0005",
       {}},
      {"an empty title file",
       [](BoardFiles& files) { files.utils = ""; },
       {},
       {"UTILS.CNF: the file holds no title; a run stops here: error 62 \"Input past end of "
        "file\"",
        "A run stops at UTILS.CNF (exit status 62)."},
       1,
       "q\r",
       62,
       "Input past end of file in module KELVANE  at address 0005:0002",
       {}},
      {"a comma cutting a utility in two",
       [](BoardFiles& files) { files.extfiles = "echo one,two\r\necho three\r\n"; },
       {},
       {"extfiles.cnf:1: warning: a comma outside double quotes cuts this line: utility 1 ends at "
        "the comma and the rest is read as utility 2; put the line in double quotes to keep it "
        "whole",
        "extfiles.cnf:1: warning: \"two\", the program of utility 2, is not found on PATH; the "
        "interpreter may still run it",
        "A run starts without a stop."},
       0,
       "e\r0\rq\r",
       0,
       "1:echo one\r\n2:two\r\n3:echo three\r\n",
       {}},
      {"a comma on a later line of utility lines ending with LF alone",
       [](BoardFiles& files) { files.extfiles = "echo one\necho two,three\r\necho four\r\n"; },
       {},
       {"extfiles.cnf:1: warning: this line ends with LF alone, not CR LF; a run does not end a "
        "line there and reads on into the next one",
        "extfiles.cnf:2: warning: a comma outside double quotes cuts this line: utility 1 ends at "
        "the comma and the rest is read as utility 2; put the line in double quotes to keep it "
        "whole",
        "extfiles.cnf:2: warning: \"three\", the program of utility 2, is not found on PATH; the "
        "interpreter may still run it",
        "A run starts without a stop."},
       0,
       "e\r0\rq\r",
       0,
       "1:echo oneecho two\r\n2:three\r\n3:echo four\r\n",
       {}},
      {"a utility over the 124 characters of a command line",
       [&](BoardFiles& files) { files.extfiles = "echo one\r\n" + longCommand + "\r\n"; },
       {},
       {"extfiles.cnf:2: utility 2 is 125 characters, over the 124 of a command line; a run stops "
        "when it runs it: error 5 \"Illegal function call\"",
        "A run starts, and stops when it runs the command of extfiles.cnf:2 (exit status 5)."},
       1,
       "e\r2\r",
       5,
       "Illegal function call in module KELVANE  at address 0012:0001",
       {}},
      {"an editor over 124 characters, run at the start",
       [&](BoardFiles& files) { files.kelvane = "NO\r\n" + kKelvaneTail + longCommand + "\r\n"; },
       {},
       {"kelvane.cnf:7: the editor command is 125 characters, over the 124 of a command line; a "
        "run stops here: error 5 \"Illegal function call\"",
        "A run stops at kelvane.cnf:7 (exit status 5)."},
       1,
       "q\r",
       5,
       "Illegal function call in module KELVANE  at address 0007:0001",
       {}},
      {"an editor that is not on PATH",
       [](BoardFiles& files) { files.kelvane = "YES\r\n" + kKelvaneTail + "nosuchedit x\r\n"; },
       {},
       {"kelvane.cnf:7: warning: \"nosuchedit\", the program of the editor command, is not found "
        "on PATH; the interpreter may still run it",
        "A run starts without a stop."},
       0,
       "q\r",
       0,
       ":Night Owl>q",
       {}},
      {"a title too long for the prompt line",
       [](BoardFiles& files) { files.utils = std::string(32748, 'T'); },
       {},
       {"UTILS.CNF:1: the title is 32748 bytes: with the time and the date before it, the prompt "
        "line passes the 32767 bytes of a text; a run stops here: error 5 \"Illegal function "
        "call\"",
        "A run stops at UTILS.CNF:1 (exit status 5)."},
       1,
       "q\r",
       5,
       "Illegal function call in module KELVANE  at address 0005:0004",
       {}},
      {"a title as long as the prompt line allows",
       [](BoardFiles& files) { files.utils = std::string(32747, 'T'); },
       {},
       {"UTILS.CNF:1: warning: the title is 32747 characters: with the time and the date before "
        "it the prompt and its reply take 32769 columns, more than the 80 of a usual screen, and "
        "run on into the rows below",
        "A run starts without a stop."},
       0,
       "q\r",
       0,
       "TTTT\r\n>q",
       {}},
      {"a border out of range before a background too large for a number",
       [](BoardFiles& files) { files.colors = " 14 \r\n 15 \r\n 7 \r\n 16 \r\n 40000 \r\n"; },
       {},
       {"COLORS.CHG:5: the background is too large a number for a colour, at every start; a run "
        "stops here: error 6 \"Overflow\"",
        "A run stops at COLORS.CHG:5 (exit status 6)."},
       1,
       "q\r",
       6,
       "Overflow in module KELVANE  at address 0004:0001",
       {}},
      {"a text colour out of range before a border too large for a number",
       [](BoardFiles& files) { files.colors = " 14 \r\n 15 \r\n-1 \r\n 40000 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:4: the border is too large a number for a colour, at every start; a run "
        "stops here: error 6 \"Overflow\"",
        "A run stops at COLORS.CHG:4 (exit status 6)."},
       1,
       "q\r",
       6,
       "Overflow in module KELVANE  at address 0004:0001",
       {}},
      {"a colour past the first MiB",
       [](BoardFiles& files) {
         files.colors = std::string(1'100'000, ' ') + " 14 \r\n 15 \r\n 7 \r\n 16 \r\n 1 \r\n";
       },
       {},
       {"COLORS.CHG:4: the border is outside the 0 to 15 that the screen takes, at every start; a "
        "run stops here: error 5 \"Illegal function call\"",
        "A run stops at COLORS.CHG:4 (exit status 5)."},
       1,
       "q\r",
       5,
       "Illegal function call in module KELVANE  at address 0004:0001",
       {}},
      {"a title file that is a link to /dev/null",
       [](BoardFiles&) {},
       [](const BoardFixture& board) {
         // A link cannot be made under a name that exists, so the fixture's own file is removed
         // first.
         board.RemoveFile("UTILS.CNF");
         // Reading the device gives the end of the file at once, so the run stops just as it does
         // for the empty title file above, with the same status and address. The check adds a
         // warning that says why the file is empty.
         std::filesystem::create_symlink("/dev/null", board.Path() / "UTILS.CNF");
       },
       {"UTILS.CNF: warning: the file is a device that ends at once; a run reads it as an empty "
        "file",
        "UTILS.CNF: the file holds no title; a run stops here: error 62 \"Input past end of "
        "file\"",
        "A run stops at UTILS.CNF (exit status 62)."},
       1,
       "q\r",
       62,
       "Input past end of file in module KELVANE  at address 0005:0002",
       {}},
      {"a utility list that is a link to /dev/null",
       [](BoardFiles&) {},
       [](const BoardFixture& board) {
         // The same replacement for the utility list has another outcome: a list without utilities
         // is allowed, while a title is required. The check gives only its warning and the run
         // reaches the prompt.
         board.RemoveFile("extfiles.cnf");
         std::filesystem::create_symlink("/dev/null", board.Path() / "extfiles.cnf");
       },
       {"extfiles.cnf: warning: the file is a device that ends at once; a run reads it as an "
        "empty file",
        "A run starts without a stop."},
       0,
       "q\r",
       0,
       ":Night Owl>q",
       {}},
      {"settings made CR LF twice",
       [](BoardFiles& files) {
         // Each CR LF ends a line and the extra CR LF pair leaves an empty one behind it. A run
         // therefore reads YES, empty, COM1, empty, 38400, empty, NIGHTOWL as its seven settings
         // and leaves the rest of the file unread.
         files.kelvane =
             "YES\r\r\nCOM1\r\r\n38400\r\r\nNIGHTOWL\r\r\nANSI\r\r\necho after\r\r\n"
             "edit UTILS.CNF\r\r\n";
       },
       {},
       {"kelvane.cnf:1: warning: this line ends with CR CR LF, not CR LF (7 lines do); a run "
        "reads an empty line after it, and every line below moves down one (a CR LF was added to "
        "a line that had one: see kelvane(5))",
        "kelvane.cnf:7: warning: \"NIGHTOWL\", the program of the editor command, is not found "
        "on PATH; the interpreter may still run it",
        "A run starts without a stop."},
       0,
       "t\rq\r",
       0,
       ":Night Owl>q",
       // The editor command is the seventh line a run reads: NIGHTOWL.
       [](const BoardFixture& board) {
         // T runs the editor command, and the fixture's interpreter records the arguments it was
         // started with. The whole record is compared, so a second command, or one run at the
         // start, would fail here too.
         EXPECT_EQ(board.RecordedCalls(),
                   (std::vector<std::vector<std::string>>{{"-c", "NIGHTOWL"}}));
       }},
      {"a prompt colour that a save would write out of range",
       [](BoardFiles& files) { files.colors = " 31.499998 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:1: warning: the prompt colour would be saved as 31.5, which reads back outside "
        "the 0 to 31 that the screen takes; the colour editor refuses to save while it stands",
        "A run starts without a stop."},
       0,
       "c\rs\r",
       5,
       "Illegal function call in module KELVANE  at address 0010:0001",
       [](const BoardFixture& board) {
         // The screen rounds 31.499998 to 31, which it takes. Written as 31.5 it would come back
         // as 32, one above the limit, so the save stops with error 5. The bytes must be the old
         // ones, which shows that the file was not touched before the refusal.
         EXPECT_EQ(board.ReadFile("COLORS.CHG"), " 31.499998 \r\n 15 \r\n 7 \r\n 1 \r\n 1 \r\n");
       }},
      // What ran under DOS and will not run here passes the check with a word.
      {"a DOS command line",
       [](BoardFiles& files) { files.extfiles = "echo one\r\nC:\\PKZIP\\PKZIP.EXE -v\r\n"; },
       {},
       {"extfiles.cnf:2: warning: utility 2 names the DOS drive C: (\"C:\\PKZIP\\PKZIP.EXE\"); there "
        "are no drive letters here: name the path from /",
        "extfiles.cnf:2: warning: utility 2 has a DOS path with backslashes "
        "(\"C:\\PKZIP\\PKZIP.EXE\"); the shell takes a backslash as an escape and drops it: "
        "separate the parts of a path with /",
        "extfiles.cnf:2: warning: utility 2 runs \"C:\\PKZIP\\PKZIP.EXE\", a DOS program (.EXE), "
        "which does not run here: name a program of this machine",
        "A run starts without a stop."},
       0,
       "e\r2\r0\rq\r",
       0,
       "2:C:\\PKZIP\\PKZIP.EXE -v",
       [](const BoardFixture& board) {
         // The interpreter gets the line as it stands in the file, backslashes included; dropping
         // them is left to a real shell. The recording interpreter does not care that the program
         // cannot run, so the run goes on, takes the 0 and the q, and ends normally.
         EXPECT_EQ(board.RecordedCalls(),
                   (std::vector<std::vector<std::string>>{{"-c", "C:\\PKZIP\\PKZIP.EXE -v"}}));
       }},
      {"a title that takes the prompt past 80 columns",
       [](BoardFiles& files) { files.utils = std::string(59, 'T') + "\r\n"; },
       {},
       {"UTILS.CNF:1: warning: the title is 59 characters: with the time and the date before it "
        "the prompt and its reply take 81 columns, more than the 80 of a usual screen, and run on "
        "into the rows below",
        "A run starts without a stop."},
       0,
       "q\r",
       0,
       std::string(59, 'T') + ">",
       {}},
      {"a colour that is not a number",
       [](BoardFiles& files) { files.colors = " 14 \r\n 15 \r\n abc \r\n 1 \r\n 1 \r\n"; },
       {},
       {"COLORS.CHG:3: warning: the text colour is \"abc\", not a number; a run reads it as 0, "
        "black, without a word",
        "A run starts without a stop."},
       0,
       "q\r",
       0,
       ":Night Owl>q",
       {}},
  };
  // Check and run share one board, in this order. The check must leave the directory as it found
  // it, or the run would be judged on a different board from the one reported.
  for (const BrokenBoard& test : boards) {
    SCOPED_TRACE(test.name);
    // Starts from the default contents in each row, so a row has to set only the file it breaks
    // and no change carries over to the next one.
    BoardFiles files;
    test.files(files);
    const BoardFixture board(files);
    // Must come after the fixture has written its files, since these changes remove, replace or
    // add to them, and before the check, which has to see them.
    if (test.after) test.after(board);

    const RedirectedRun check = Kelvane(board, {"--check"});
    EXPECT_EQ(ProblemsAndSummary(check.output), test.problems) << check.output;
    // Problems belong to the report on standard output. Standard error stays empty even when the
    // status is 1.
    EXPECT_EQ(check.errors, "");
    EXPECT_EQ(check.exitStatus, test.checkStatus);
    // Has to be asked before the run below, which may add calls of its own to the same record.
    EXPECT_TRUE(board.RecordedCalls().empty()) << "the check ran a command";

    const RedirectedRun run = Kelvane(board, {}, test.runInput);
    EXPECT_EQ(run.exitStatus, test.runStatus) << run.output;
    EXPECT_NE(run.output.find(test.runShows), std::string::npos) << run.output;
    if (test.afterRun) test.afterRun(board);
  }
}

// A FIFO or a device in place of a board file: a run may wait at it, or read
// it, until it is stopped from outside; the check does not read it. A FIFO
// that nothing writes is read as an empty file.
TEST(BoardCheck, NamesAFileThatARunWouldNotGetPast) {
  // Each case puts something other than a regular file in the place of a board file. The what is
  // the middle of the problem line; the file name before it and the warning about waiting after it
  // are the same for both cases and are added in the loop.
  const struct {
    std::string file;
    // Returns nothing because ASSERT_EQ may be used only in a function returning void. When it
    // fails it leaves this function alone; the test itself goes on.
    std::function<void(const std::filesystem::path&)> make;
    std::string what;
    int runStatus;  // -1: still running when stopped
  } cases[] = {
      {"UTILS.CNF",
       [](const std::filesystem::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "the file is a FIFO, not a regular file: a run reads what a writer sends through it "
       "(with none, an empty file) and waits while the writer sends nothing",
       62},
      {"kelvane.cnf",
       [](const std::filesystem::path& path) {
         // This device gives zero bytes for ever and never a line end, so reading the first
         // setting does not come to an end. This is the case that has to be stopped from outside.
         std::filesystem::create_symlink("/dev/zero", path);
       },
       "the file is a device, not a regular file", -1},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.file);
    const BoardFixture board;
    // mkfifo and create_symlink both fail when the name is taken, so the default file has to go
    // before make is called.
    board.RemoveFile(test.file);
    test.make(board.Path() / test.file);
    const RedirectedRun check = Kelvane(board, {"--check"});
    // Exactly two lines: the problem and a summary that says "may", because the check, which does
    // not read the file, cannot tell how the run will go. The status is 1 all the same.
    EXPECT_EQ(ProblemsAndSummary(check.output),
              (std::vector<std::string>{
                  test.file + ": " + test.what + "; a run may wait or read here without end",
                  "A run may get no further than " + test.file + "."}));
    EXPECT_EQ(check.exitStatus, 1);

    // Calls RunRedirected directly because the helper above has no parameter for the time limit
    // that the endless device needs.
    std::vector<std::string> command{KELVANE_BINARY};
    // Two seconds bound the run. With the FIFO it ends by itself within them, with 62, as for an
    // empty title file; with the device it is still reading when they are over, which the result
    // shows as -1.
    const RedirectedRun run = RunRedirected(
        command, "q\r", board.Path(), BoardEnvironment(board), [](pid_t) {},
        std::chrono::seconds(2));
    EXPECT_EQ(run.exitStatus, test.runStatus) << "the run ended: " << run.output;
  }
}

TEST(BoardCheck, ReportsWhatARunDoesWithEachFile) {
  BoardFiles files;
  // The double quotes keep the comma from cutting the second line, so the menu shows "echo a, b"
  // as utility 2, without its quotes. The eight places left of the ten are shown empty.
  files.extfiles = "echo one\r\n\"echo a, b\"\r\n";
  files.kelvane = "NO\r\n" + kKelvaneTail + "edit UTILS.CNF\r\n";
  // 20 is 16 for blinking and 4 for red. 7.5 is rounded to 8, dark grey. 9 is a bright colour that
  // a background cannot show, so it appears as 9 less 8, which is 1, blue.
  files.colors = " 20 \r\n 7.5 \r\n 7 \r\n 1 \r\n 9 \r\n";
  const BoardFixture board(files);
  const RedirectedRun check = Kelvane(board, {"--check"});
  // The whole report is compared, so any change in its wording, order or blanks has to be made
  // here too. Only the interpreter's path is filled in from the fixture, since it differs from
  // board to board.
  EXPECT_EQ(check.output,
            "extfiles.cnf: the utility menu, as E shows and runs it\n"
            "  1:echo one\n"
            "  2:echo a, b\n"
            "  3:\n  4:\n  5:\n  6:\n  7:\n  8:\n  9:\n  10:\n"
            "kelvane.cnf: the settings\n"
            "  line 1, the colour switch: NO\n"
            "  line 2, setting 2: COM1 (not used)\n"
            "  line 3, setting 3: 38400 (not used)\n"
            "  line 4, the BBS argument: NIGHTOWL\n"
            "  line 5, setting 5: ANSI (not used)\n"
            "  line 6, the after-BBS command: echo after\n"
            "  line 7, the editor command: edit UTILS.CNF\n"
            "  at the start: the editor command, then the main screen\n"
            "  B runs: \"go NIGHTOWL\", then \"echo after\", then \"go kelvane\"\n"
            "  T runs: \"edit UTILS.CNF\"\n"
            "COLORS.CHG: the colours, as the screen takes them\n"
            "  line 1, prompt: 20, red, blinking\n"
            "  line 2, input: 7.5, taken as 8, dark grey\n"
            "  line 3, text: 7, light grey\n"
            "  line 4, border: 1, blue (a terminal has no border)\n"
            "  line 5, background: 9, light blue, shown as blue\n"
            "UTILS.CNF: the title\n"
            "  line 1: Night Owl (the prompt: hh:mm:ss:mm-dd-yyyy:Night Owl>)\n"
            "Commands run through the interpreter " +
                board.InterpreterPath().string() +
                "\n"
                "Problems:\n"
                "  none\n"
                "A run starts without a stop.\n");
  EXPECT_EQ(check.exitStatus, 0);
  // With NO a run starts the editor at once; the check runs nothing.
  EXPECT_TRUE(board.RecordedCalls().empty());
}

// The environment with COMSPEC and SHELL as given ("" leaves the entry out).
std::vector<std::string> WithInterpreter(std::vector<std::string> environment,
                                         const std::string& comspec, const std::string& shell) {
  // The old entries are taken out before the new ones are added. Otherwise a case meant to have no
  // COMSPEC would keep an inherited one, and a name could stand in the environment twice.
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with("COMSPEC=") || entry.starts_with("SHELL=");
  });
  // An empty value leaves the variable unset rather than set to nothing, so that SHELL gets its
  // turn in the cases that give no COMSPEC.
  if (!comspec.empty()) environment.push_back("COMSPEC=" + comspec);
  if (!shell.empty()) environment.push_back("SHELL=" + shell);
  return environment;
}

// Every command runs through the interpreter that COMSPEC, else SHELL names,
// a name without a slash looked up on PATH: the check says which one a run
// uses, and one that cannot be started stops a run at its first command,
// whichever that is (at the start when the editor runs first).
TEST(BoardCheck, SaysWhichInterpreterARunUsesAndAgreesWithARun) {
  // A name without a slash, so it has to be looked up on PATH. The loop puts a copy of the
  // fixture's recording interpreter under this name in the board's directory, which is the first
  // place on PATH.
  const std::string recorder = "kelvane-test-interpreter";
  // 5 and 120 characters make 125, one over the limit, so that this utility is a problem of its
  // own beside the interpreter that cannot be started.
  const std::string overLong = "echo " + std::string(120, 'x');
  const struct {
    std::string name;
    // The colour switch also decides when the first command runs: with NO the editor is started at
    // once, so a bad interpreter stops the run before any input is read; with YES it stops when
    // the input asks for a command.
    std::string firstLine;
    std::string extfiles;
    std::string comspec;  // "" for none
    std::string shell;
    // The board's directory does not exist until the fixture has been made inside the loop, so the
    // table can only hold a placeholder for it.
    std::string interpreterLine;  // "{board}" stands for the board's directory
    std::vector<std::string> problems;
    int checkStatus;
    std::string runInput;
    int runStatus;
    std::string runShows;
    // Empty where no interpreter could be started, and also in the last case: there /bin/sh runs
    // the command for real, which leaves no record but prints "one".
    std::vector<std::vector<std::string>> recorded;
  } cases[] = {
      {"a missing COMSPEC",
       "YES",
       "echo one\r\n",
       "/no/such/shell",
       "",
       "Commands run through the interpreter /no/such/shell",
       {"kelvane: the command interpreter \"/no/such/shell\" is no program that can be started; a "
        "run stops when it runs a command: error 5 \"Illegal function call\"",
        "A run starts, and stops at its first command (exit status 5)."},
       1,
       "e\r1\r",
       5,
       "Illegal function call in module KELVANE  at address 0012:0001",
       {}},
      {"a missing COMSPEC with the editor first",
       "NO",
       "echo one\r\n",
       "/no/such/shell",
       "",
       "Commands run through the interpreter /no/such/shell",
       {"kelvane: the command interpreter \"/no/such/shell\" is no program that can be started; a "
        "run stops here: error 5 \"Illegal function call\"",
        "A run stops at its first command (exit status 5)."},
       1,
       "",
       5,
       "Illegal function call in module KELVANE  at address 0007:0001",
       {}},
      // The interpreter stops the first command, whichever it is, before the
      // length of utility 3 matters.
      {"a missing COMSPEC and a utility over 124 characters",
       "YES",
       "echo one\r\necho two\r\n" + overLong + "\r\n",
       "/nonexistent/sh",
       "",
       "Commands run through the interpreter /nonexistent/sh",
       {"kelvane: the command interpreter \"/nonexistent/sh\" is no program that can be started; a "
        "run stops when it runs a command: error 5 \"Illegal function call\"",
        "extfiles.cnf:3: utility 3 is 125 characters, over the 124 of a command line; a run stops "
        "when it runs it: error 5 \"Illegal function call\"",
        "A run starts, and stops at its first command (exit status 5)."},
       1,
       "e\r1\r",
       5,
       "Illegal function call in module KELVANE  at address 0012:0001",
       {}},
      {"a COMSPEC without a slash that is nowhere",
       "YES",
       "echo one\r\n",
       "nosuchcmd",
       "/bin/sh",
       "Commands run through the interpreter nosuchcmd (named \"nosuchcmd\" by COMSPEC, not found "
       "on PATH: taken from the board directory)",
       {"kelvane: the command interpreter \"nosuchcmd\" is no program that can be started; a run "
        "stops when it runs a command: error 5 \"Illegal function call\"",
        "A run starts, and stops at its first command (exit status 5)."},
       1,
       "b\r",
       5,
       "Illegal function call in module KELVANE  at address 0006:0001",
       {}},
      // GNU screen's `shell bash` sets SHELL to a bare name.
      {"a bare SHELL found on PATH",
       "YES",
       "echo one\r\n",
       "",
       recorder,
       "Commands run through the interpreter {board}/" + recorder + " (named \"" + recorder +
           "\", found on PATH)",
       {"  none", "A run starts without a stop."},
       0,
       "e\r1\r0\rq\r",
       0,
       "Enter external utility : 0",
       {{"-c", "echo one"}}},
      {"a bare SHELL that is nowhere",
       "YES",
       "echo one\r\n",
       "",
       "nosuchsh",
       "Commands run through the interpreter /bin/sh (SHELL names \"nosuchsh\", which is not "
       "found on PATH)",
       {"  none", "A run starts without a stop."},
       0,
       "e\r1\r0\rq\r",
       0,
       "Enter external utility : 1\r\none\n",
       {}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    BoardFiles files;
    files.extfiles = test.extfiles;
    files.kelvane = test.firstLine + "\r\n" + kKelvaneTail + "edit UTILS.CNF\r\n";
    const BoardFixture board(files);
    // Copying takes the file's mode along, so the copy can be started like the original, and it
    // writes to the record that the fixture reads. It is made in each case but is reached only
    // where SHELL names it.
    std::filesystem::copy_file(board.InterpreterPath(), board.Path() / recorder);
    // Built once and given to both the check and the run: they can agree only when they see the
    // same COMSPEC, SHELL and PATH. BoardEnvironment also puts go and edit in place.
    const std::vector<std::string> environment =
        WithInterpreter(BoardEnvironment(board), test.comspec, test.shell);
    const RedirectedRun check =
        RunRedirected({KELVANE_BINARY, "--check"}, "", board.Path(), environment, [](pid_t) {});
    std::string interpreterLine = test.interpreterLine;
    if (const std::size_t at = interpreterLine.find("{board}"); at != std::string::npos) {
      // 7 is the length of "{board}". The replacement is made in a copy because the table is
      // constant.
      interpreterLine.replace(at, 7, board.Path().string());
    }
    // The line ends on both sides make this a match of a whole line. Without them "interpreter
    // /no/such/shell" would also be found when the check added a remark in brackets behind the
    // path.
    EXPECT_NE(check.output.find("\n" + interpreterLine + "\n"), std::string::npos) << check.output;
    EXPECT_EQ(ProblemsAndSummary(check.output), test.problems);
    EXPECT_EQ(check.exitStatus, test.checkStatus);
    const RedirectedRun run =
        RunRedirected({KELVANE_BINARY}, test.runInput, board.Path(), environment, [](pid_t) {});
    EXPECT_EQ(run.exitStatus, test.runStatus) << run.output;
    EXPECT_NE(run.output.find(test.runShows), std::string::npos) << run.output;
    // Read after both programs have run, so the list has to hold the run's calls and no others: a
    // command started by the check would show up here as an extra entry.
    EXPECT_EQ(board.RecordedCalls(), test.recorded);
  }
}

// Board text is reported in the glyphs the terminal would get.
TEST(BoardCheck, ShowsTheBoardsTextAsTheScreenWould) {
  BoardFiles files;
  // Two bytes outside plain ASCII text. As UTF-8 they come out as a full block and a smiling face.
  // With ascii the block becomes # and the face ?. With cp437 the block's byte goes out unchanged,
  // but 01, a control code to a terminal, becomes ?.
  files.utils = "\xDB\x01 Night Owl\r\n";
  const BoardFixture board(files);
  const struct {
    std::vector<std::string> arguments;
    std::string title;
  } cases[] = {
      {{"--check"}, "\u2588\u263A Night Owl"},
      {{"--check", "--charset=ascii"}, "#? Night Owl"},
      {{"--check", "--charset=cp437"}, "\xDB? Night Owl"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.arguments.back());
    std::vector<std::string> environment = BoardEnvironment(board);
    // LC_ALL and LC_CTYPE take precedence over LANG, so both must go for the LANG set below to
    // decide. The first case names no character set and gets its UTF-8 glyphs from the locale
    // alone.
    std::erase_if(environment, [](const std::string& entry) {
      return entry.starts_with("LANG=") || entry.starts_with("LC_ALL=") ||
             entry.starts_with("LC_CTYPE=");
    });
    environment.push_back("LANG=C.UTF-8");
    std::vector<std::string> command{KELVANE_BINARY};
    command.insert(command.end(), test.arguments.begin(), test.arguments.end());
    const RedirectedRun check = RunRedirected(command, "", board.Path(), environment, [](pid_t) {});
    // The text before and after encloses the title, so a stray or missing byte at either end of it
    // is noticed too.
    EXPECT_NE(check.output.find("  line 1: " + test.title + " (the prompt"), std::string::npos)
        << check.output;
  }
}

TEST(BoardCheck, ChecksTheBoardInTheDirectoryGiven) {
  const BoardFixture board;
  // An empty directory to start in. If the argument were ignored, the check would look here, find
  // no board files and report them missing instead of "none".
  const TempDirectory elsewhere;
  std::vector<std::string> command{KELVANE_BINARY, "--check", board.Path().string()};
  const RedirectedRun check =
      RunRedirected(command, "", elsewhere.Path(), BoardEnvironment(board), [](pid_t) {});
  EXPECT_EQ(ProblemsAndSummary(check.output),
            (std::vector<std::string>{"  none", "A run starts without a stop."}));
  EXPECT_EQ(check.exitStatus, 0);

  // Replaces the directory argument by a name that does not exist below the empty directory; the
  // rest of the command stays.
  command[2] = (elsewhere.Path() / "none").string();
  const RedirectedRun missing =
      RunRedirected(command, "", elsewhere.Path(), BoardEnvironment(board), [](pid_t) {});
  // A directory that cannot be entered is no finding about a board: the message goes to standard
  // error and the status is 2, apart from the 1 of a board with a problem.
  EXPECT_EQ(missing.errors, "kelvane: cannot enter the board directory '" + command[2] +
                                "': No such file or directory\n");
  EXPECT_EQ(missing.exitStatus, 2);
}

// On a terminal the check writes its report and nothing else: no control
// sequence, the settings as they were.
TEST(BoardCheck, LeavesTheTerminalUntouched) {
  BoardFiles files;
  // "maybe" is neither YES nor NO, so the report has a problem line and the status is 1. The
  // terminal is thus watched on a check that finds something.
  files.kelvane = "maybe\r\n" + kKelvaneTail + "edit UTILS.CNF\r\n";
  const BoardFixture board(files);
  // Gives the text to expect on the terminal. It also has to come before the terminal run because
  // it writes go and edit into the board's directory, and without them the second report would
  // hold warnings that the first does not.
  const RedirectedRun redirected = Kelvane(board, {"--check"});

  PtyOptions options;
  options.arguments = {KELVANE_BINARY, "--check"};
  options.workingDirectory = board.Path();
  // The same PATH and interpreter as in the redirected run. Both show in the report, so a
  // difference here would look like a difference made by the terminal.
  options.environment["PATH"] = board.Path().string() + ":/usr/bin:/bin";
  options.environment["COMSPEC"] = board.InterpreterPath().string();
  PtyProgram program(options);
  const std::optional<ExitStatus> status = program.WaitForExit();
  // Stops the test when the program has not ended, since the next line reads the status, which
  // would then be empty.
  ASSERT_TRUE(status) << program.Describe();
  EXPECT_EQ(*status, ExitStatus::Code(1));
  std::string expected;
  // The terminal itself turns each LF written to it into CR LF, so the redirected report is
  // changed the same way: "none\n" is expected as "none\r\n".
  for (const char byte : redirected.output)
    expected += byte == '\n' ? "\r\n" : std::string(1, byte);
  // Compared byte for byte, so a single escape sequence, a cleared screen or a changed cursor
  // would make it fail.
  EXPECT_EQ(program.Output(), expected);
  // Catches a change of mode that writes nothing, such as raw mode entered and not left again,
  // which the output alone would not show.
  EXPECT_EQ(program.TerminalSettings(), program.InitialTerminalSettings());
}

}  // namespace
}  // namespace kelvane::testing
