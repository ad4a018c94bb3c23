/*
 * Checks that COM names, in either case, map to the legacy device numbered one lower, while other
 * names, COM0 among them, come back unchanged.
 */
#include "platform/serial_port_registry.h"

#include <gtest/gtest.h>

TEST(SerialPortNamesTest, ComPortNamesMapToLegacyPorts)
{
    const std::pair<const char*, const char*> cases[] = {
        {"COM1", "/dev/ttyS0"}, {"com12", "/dev/ttyS11"}, {"ttyUSB0", "ttyUSB0"},
        {"/dev/pts/4", "/dev/pts/4"}, {"COM0", "COM0"}, {"COMX", "COMX"}};
    for (const auto& [port, device] : cases)
        EXPECT_EQ(platform::serialPortSystemName(QString::fromLatin1(port)), QString::fromLatin1(device)) << port;
}
