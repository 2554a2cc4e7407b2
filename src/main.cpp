#include <unistd.h>

#include <string_view>

// The control program is not wired in yet; this build only carries the services.
int main() {
  constexpr std::string_view kNotice = "kelvane: this build has no control program yet\n";
  [[maybe_unused]] const auto written = write(2, kNotice.data(), kNotice.size());
  return 1;
}
