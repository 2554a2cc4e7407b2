/*
 * Checks the permission bits that a file should get when its access control list is not carried
 * over. AccessList builds the raw attribute bytes from a list of entries, and
 * ModeWithoutAccessList combines them with a mode. Bytes of another version or of a broken length
 * must leave the mode as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datafiles/FileAttributes.h"

namespace kelvane {
namespace {

// One list entry: eight bytes in the attribute, copied field by field in the order 2, 2 and 4
// bytes.
struct Entry {
  std::uint16_t tag;
  std::uint16_t permissions;
  std::uint32_t id;
};

// The bytes of system.posix_acl_access: version 2, then the entries.
std::string AccessList(const std::vector<Entry>& entries, std::uint32_t version = 2) {
  // Four bytes of room, which the version then fills.
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &version, sizeof version);
  for (const Entry& entry : entries) {
    char raw[8];
    std::memcpy(raw, &entry.tag, 2);
    std::memcpy(raw + 2, &entry.permissions, 2);
    std::memcpy(raw + 4, &entry.id, 4);
    bytes.append(raw, sizeof raw);
  }
  return bytes;
}

constexpr std::uint16_t kOwner = 0x01, kUser = 0x02, kGroup = 0x04, kNamedGroup = 0x08,
                        kMask = 0x10, kOthers = 0x20;
// The id of entries that name no particular user or group.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// A copy that goes without the list gives the owning group no more than its
// own entry did, whatever the mask in the group bits let named entries have.
TEST(ModeWithoutAccessList, GivesTheOwningGroupWhatItsEntryGaveWithinTheMask) {
  // The expected group bits are the group's entry combined with the mask: 4 & 6 gives 4, so 0660
  // becomes 0640; 0 & 7 gives 0, so 02775 becomes 02705 and keeps its set-group-ID bit; 6 & 4
  // gives 4, so 0640 stays. The cut list has 9 of its 12 bytes, which ends inside the entry.
  const struct {
    const char* name;
    mode_t mode;
    std::string acl;
    mode_t expected;
  } cases[] = {
      {"a named user with rw, the group r", 0660,
       AccessList({{kOwner, 6, kNone},
                   {kUser, 6, 65534},
                   {kGroup, 4, kNone},
                   {kMask, 6, kNone},
                   {kOthers, 0, kNone}}),
       0640},
      {"a named group with rwx, the group none", 02775,
       AccessList({{kOwner, 7, kNone},
                   {kGroup, 0, kNone},
                   {kNamedGroup, 7, 100},
                   {kMask, 7, kNone},
                   {kOthers, 5, kNone}}),
       02705},
      {"the group's entry beyond a narrower mask", 0640,
       AccessList({{kOwner, 6, kNone},
                   {kUser, 4, 65534},
                   {kGroup, 6, kNone},
                   {kMask, 4, kNone},
                   {kOthers, 0, kNone}}),
       0640},
      {"another version", 0660, AccessList({{kGroup, 0, kNone}}, 1), 0660},
      {"cut short", 0660, AccessList({{kGroup, 0, kNone}}).substr(0, 9), 0660},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    EXPECT_EQ(ModeWithoutAccessList(test.mode, test.acl), test.expected);
  }
}

}  // namespace
}  // namespace kelvane
