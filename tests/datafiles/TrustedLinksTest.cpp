#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLogFile.h"
#include "datafiles/ChannelTestSupport.h"
#include "datafiles/FileChannels.h"
#include "datafiles/TrustedLinks.h"
#include "support/TempDirectory.h"
#include "support/WithoutRoot.h"

namespace kelvane {
namespace {

using testing::EntriesOf;
using testing::kNobody;
using testing::RaisedError;
using testing::ReadText;
using testing::RunAsNobody;
using testing::TempDirectory;

namespace fs = std::filesystem;

// Users that are neither root nor nobody: one who owns a directory, and one
// who may only write into other people's directories.
constexpr uid_t kDirectoryOwner = 23456;
constexpr uid_t kOtherUser = 12345;

const std::string kTargetText = "target\r\n";

struct LinkCase {
  std::string name;  // the name opened, a link or through one
  bool followed;
};

// A tree of directories of several owners and modes, each holding links to
// one target file, for the user `runner` to open:
//   shared/   0777 root      others may write
//   sticky/   1777 root      others may write (the kernel's own case)
//   group/    0775 root      the group may write
//   owned/    0777 kDirectoryOwner
//   private/  0755 root      only root may write
//   real/     0755 runner    holds TARGET.CHG
void BuildTree(uid_t runner) {
  const struct {
    const char* name;
    mode_t mode;
    uid_t owner;
  } directories[] = {
      {"shared", 0777, 0},  {"sticky", 01777, 0},
      {"group", 0775, 0},   {"owned", 0777, kDirectoryOwner},
      {"private", 0755, 0}, {"real", 0755, runner},
  };
  for (const auto& directory : directories) {
    fs::create_directory(directory.name);
    ASSERT_EQ(chown(directory.name, directory.owner, 0), 0);
    ASSERT_EQ(chmod(directory.name, directory.mode), 0);
  }
  const auto link = [&](const char* to, const char* at, uid_t owner) {
    fs::create_symlink(to, at);
    ASSERT_EQ(lchown(at, owner, 0), 0);
  };
  link("../real/TARGET.CHG", "shared/PLANTED.CHG", kOtherUser);
  link("../real/TARGET.CHG", "sticky/PLANTED.CHG", kOtherUser);
  link("../real/TARGET.CHG", "group/PLANTED.CHG", kOtherUser);
  link("../real/TARGET.CHG", "owned/PLANTED.CHG", kOtherUser);
  link("../real/TARGET.CHG", "private/OTHERS.CHG", kOtherUser);
  link("../real/TARGET.CHG", "shared/MINE.CHG", runner);
  link("../real/TARGET.CHG", "owned/OWNERS.CHG", kDirectoryOwner);
  // A link that may be followed, to one that may not.
  link("../shared/PLANTED.CHG", "private/CHAIN.CHG", kOtherUser);
  // Directories reached through links.
  link("../real", "shared/PLANTED", kOtherUser);
  link("../real", "shared/MINE", runner);
}

const LinkCase kCases[] = {
    {"shared/PLANTED.CHG", false}, {"sticky/PLANTED.CHG", false},
    {"group/PLANTED.CHG", false},  {"owned/PLANTED.CHG", false},
    {"private/CHAIN.CHG", false},  {"shared/PLANTED/TARGET.CHG", false},
    {"private/OTHERS.CHG", true},  {"shared/MINE.CHG", true},
    {"owned/OWNERS.CHG", true},    {"shared/MINE/TARGET.CHG", true},
};

// Reading and writing through each link, and a log (--log) named by it: a
// link that may be followed leads to the target, one that may not is error 75
// (the log: refused with the reason) with every file left as it was.
void OpenEveryLink(TempDirectory& directory) {
  for (const LinkCase& test : kCases) {
    SCOPED_TRACE(test.name);
    directory.WriteFile("real/TARGET.CHG", kTargetText);
    const fs::path link = test.name;
    const std::vector<std::string> entries = EntriesOf(link.parent_path());
    FileChannels files;
    if (test.followed) {
      files.OpenFile("I", 1, test.name);
      EXPECT_EQ(ReadText(files, 1), "target");
      files.CloseChannels({1});
      files.OpenFile("O", 2, test.name);
      files.SelectOutput(2);
      files.WriteNumberLine(1);
      files.CloseChannels({2});
      EXPECT_EQ(directory.ReadFile("real/TARGET.CHG"), " 1 \r\n");
    } else {
      EXPECT_EQ(RaisedError([&] { files.OpenFile("I", 1, test.name); }),
                errors::kPathFileAccessError);
      EXPECT_EQ(RaisedError([&] { files.OpenFile("O", 2, test.name); }),
                errors::kPathFileAccessError);
      EXPECT_EQ(directory.ReadFile("real/TARGET.CHG"), kTargetText);
    }
    // The log of --log by the same rule.
    directory.WriteFile("real/TARGET.CHG", kTargetText);
    std::string whyNot;
    std::unique_ptr<CommandLog> log = OpenCommandLog(test.name, whyNot);
    if (test.followed) {
      ASSERT_TRUE(log) << whyNot;
      CommandRun run;
      run.command.commandLine = "logged";
      log->Note(run);
      log.reset();
      const std::string text = directory.ReadFile("real/TARGET.CHG");
      EXPECT_TRUE(text.starts_with(kTargetText) && text.ends_with(": logged\n")) << text;
    } else {
      EXPECT_FALSE(log);
      EXPECT_NE(whyNot.find("link on the way belongs to another user"), std::string::npos)
          << whyNot;
      EXPECT_EQ(directory.ReadFile("real/TARGET.CHG"), kTargetText);
    }
    EXPECT_EQ(EntriesOf(link.parent_path()), entries);
    EXPECT_EQ(EntriesOf("real"), std::vector<std::string>{"TARGET.CHG"});
  }
}

TEST(FollowLinks, InADirectoryOthersCanWriteFollowsOnlyTheLinksOfTheUserOrTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "links owned by other users can only be made as root";
  {
    SCOPED_TRACE("as root");
    TempDirectory directory;
    BuildTree(0);
    OpenEveryLink(directory);
  }
  {
    SCOPED_TRACE("as nobody");
    TempDirectory directory;
    ASSERT_EQ(chmod(directory.Path().c_str(), 0755), 0);
    BuildTree(kNobody);
    directory.WriteFile("real/TARGET.CHG", kTargetText);
    ASSERT_EQ(chown("real/TARGET.CHG", kNobody, kNobody), 0);
    RunAsNobody([&] { OpenEveryLink(directory); });
  }
}

TEST(FollowLinks, GivesThePathWithEveryLinkFollowed) {
  TempDirectory directory;
  fs::create_directories("a/b");
  directory.WriteFile("a/b/file", "");
  fs::create_symlink("a/b", "toB");
  fs::create_symlink("../b/file", "a/b/sibling");
  fs::create_symlink(directory.Path() / "toB" / "sibling", "absolute");
  fs::create_symlink("loop", "loop");
  fs::create_symlink("nowhere/file", "dangling");
  const std::string here = directory.Path().string();
  EXPECT_EQ(FollowLinks(here, "toB"), here + "/a/b");
  EXPECT_EQ(FollowLinks(here, "absolute"), here + "/a/b/file");
  EXPECT_EQ(FollowLinks(here, "dangling"), here + "/nowhere/file");
  EXPECT_EQ(FollowLinks(here, "missing"), here + "/missing");
  EXPECT_EQ(RaisedError([&] { FollowLinks(here, "loop"); }), errors::kPathNotFound);
}

}  // namespace
}  // namespace kelvane
