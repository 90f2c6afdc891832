// This computer's name and address as the window's labels show them.
#include <gtest/gtest.h>

#include "support/MachineIdentity.h"

namespace sorvane::testing {
namespace {

TEST(MachineIdentity, NameHasAtMostFifteenCharactersAndAddressesAreDottedIpv4) {
  EXPECT_LE(LocalComputerName().size(), 15u);
  const struct {
    const char* host;
    const char* address;
  } cases[] = {{"127.0.0.1", "127.0.0.1"}, {"localhost", "127.0.0.1"}, {"no-such-host.invalid", ""}};
  for (const auto& c : cases) EXPECT_EQ(LocalIpAddress(c.host), c.address) << c.host;
}

}  // namespace
}  // namespace sorvane::testing
