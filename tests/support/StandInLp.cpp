/*
 * Builds a shell script that plays one chosen kind of lp, then reads back what it did. Script and
 * test share only files in the directory: started, and job1, job2 and so on for what was received.
 */
#include "support/StandInLp.h"

#include <sys/stat.h>

#include <cstdlib>

namespace kelvane::testing {
namespace {

std::string ScriptFor(StandInLp::Behaviour behaviour, const std::string& directory) {
  std::string script = "#!/bin/sh\ntouch '" + directory + "/started'\n";
  switch (behaviour) {
    case StandInLp::Behaviour::kRecords:
      script += "n=1\nwhile [ -e '" + directory + "/job'$n ]; do n=$((n + 1)); done\n";
      // The rename gives a job its final name only after cat has succeeded, so Jobs() does not
      // pick up a half-written one.
      script += "cat > '" + directory + "/part'$n && mv '" + directory + "/part'$n '" + directory +
                "/job'$n\n";
      break;
    case StandInLp::Behaviour::kExitsAtOnce:
      script += "exit 1\n";
      break;
    case StandInLp::Behaviour::kRefusesAtEnd:
      script += "cat > /dev/null\nexit 1\n";
      break;
    case StandInLp::Behaviour::kNeverReads:
      // exec replaces the shell, so a signal to the started process reaches sleep itself.
      script += "exec sleep 60\n";
      break;
  }
  return script;
}

}  // namespace

StandInLp::StandInLp(Behaviour behaviour) {
  directory.WriteFile("lp", ScriptFor(behaviour, Directory().string()));
  chmod(Program().c_str(), 0755);
}

std::string StandInLp::SearchPath() const {
  const char* path = std::getenv("PATH");
  return Directory().string() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

std::vector<std::string> StandInLp::Jobs() const {
  std::vector<std::string> jobs;
  // The script numbers jobs from 1 without gaps, so the first missing number ends the list.
  for (int number = 1; std::filesystem::exists(Directory() / ("job" + std::to_string(number)));
       ++number) {
    jobs.push_back(directory.ReadFile("job" + std::to_string(number)));
  }
  return jobs;
}

bool StandInLp::Started() const { return std::filesystem::exists(Directory() / "started"); }

}  // namespace kelvane::testing
