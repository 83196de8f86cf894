/*
 * Feeds "[Tcpip]" port lines to the port settings and reads the resulting rows back. Each load
 * goes through a Config that is destroyed at once, and the lookups come afterwards, so they depend
 * on what the settings kept. The table outlives a single test, which is why the fixture resets it.
 */
#include "Services/StsLib/StsPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Services/Config/Config.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"
#include "tests/Support/TestText.h"

namespace {

using Strings = std::vector<std::string>;

// Flattens the settings into one list, so that a whole row is compared in a single expectation;
// the order here is the order of the expected rows.
std::vector<uint32_t> PortRow(uint32_t port) {
    StsPortSettings s;
    StsPortGetSettings(&s, port);
    return {s.port, s.listenBuffer1, s.listenBuffer2, s.listenNagling, s.outBuffer1, s.outBuffer2, s.outNagling};
}

void PortLoad(const char* text) {
    Config* config = ConfigCreate(u"StServer.ini", TestWide(text).c_str());
    StsPortOnConfig(config);
    ConfigDestroy(config);
}

class StsPortTest : public testing::Test {
protected:
    void SetUp() override { TestPlatformStartup(); }
    void TearDown() override { StsPortReset(); }
};

}  // namespace

TEST_F(StsPortTest, PortLinesOverrideTheBuiltInRowsValueByValue) {
    EXPECT_EQ(PortRow(6112), (std::vector<uint32_t>{6112, 0, 0, 0, 0, 0, 0}));  // no table yet
    CLogCapture log;
    PortLoad("[Tcpip]\n"
         "Port = 6112, 8192\n"
         "Port = 7000\n"
         "Port = 7001, 0x4000, 040000, 1, 1048576, 0, 0\n"
         "Port = 7002, , , 2, 1048577, x\n"
         "Port = 0, 16384\n"
         "Port = 70000\n"
         "Port = 80, , , 1\n");
    EXPECT_EQ(log.Take(), (Strings{"Error:StsPort: Tcpip buffer on line 2 arg 2 not in range [16384..1048576]",
                                   "Error:StsPort: Tcpip nagling on line 5 arg 4 not in range [0..1]",
                                   "Error:StsPort: Tcpip buffer on line 5 arg 5 not in range [16384..1048576]",
                                   "Error:StsPort: Tcpip buffer on line 5 arg 6 not in range [16384..1048576]",
                                   "Error:StsPort: invalid port value in section 'Tcpip' line 6",
                                   "Error:StsPort: invalid port value in section 'Tcpip' line 7"}));
    // A refused or blank value leaves the built-in one: 6112 keeps 65535 despite its 8192, and
    // port 80 changes its nagling alone. Ports without a built-in row start from zeros. For 7001,
    // 0x4000 and octal 040000 are both 16384, the lowest buffer size accepted besides 0.
    const struct {
        uint32_t port;
        std::vector<uint32_t> row;
    } cases[] = {
        {6112, {6112, 65535, 0, 0, 65535, 0, 0}},
        {7000, {7000, 0, 0, 0, 0, 0, 0}},
        {7001, {7001, 16384, 16384, 1, 1048576, 0, 0}},
        {7002, {7002, 0, 0, 0, 0, 0, 0}},
        {80, {80, 65535, 0, 1, 65535, 0, 0}},
        {6124, {6124, 262140, 262140, 1, 262140, 262140, 1}},
        {9999, {9999, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortRow(c.port), c.row) << c.port;
}
