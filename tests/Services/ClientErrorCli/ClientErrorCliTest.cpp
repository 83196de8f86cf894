#include "Services/ClientErrorCli/ClientErrorCli.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/Peers/TcpPeer.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestPlatform.h"

namespace {

class ClientErrorCliTest : public TestPlatformFixture {
protected:
    void TearDown() override {
        ClientErrorSetReportHost(u"", 0);
        TestPlatformFixture::TearDown();
    }
};

std::string Request(const NetErrorInfo& info, const char16_t* host) {
    char buffer[512];
    const unsigned length = ClientErrorFormatRequest(info, host, sizeof buffer, buffer);
    return std::string(buffer, length);
}

}  // namespace

// In the second row 0xFFFF is written as -1 in the first and last fields but as 65535 in the
// third. The host's trailing dot is left out of the Host header.
TEST(ClientErrorCli, TheFourNumbersGoInThePath) {
    struct Case {
        NetErrorInfo info;
        const char* path;
    } cases[] = {
        {{7, 12, 3, 250}, "/clienterror/post/7/12/3/250/"},
        {{0xFFFF, 11, 0xFFFF, 0xFFFF}, "/clienterror/post/-1/11/65535/-1/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Request(c.info, u"clienterror.111.example.org."),
                  std::string("POST ") + c.path +
                      " HTTP/1.1\r\nHost: clienterror.111.example.org\r\nContent-Length: 0\r\n\r\n");
    }
}

TEST_F(ClientErrorCliTest, AReportIsPostedAndItsConnectionCloses) {
    CTcpPeerListener listener;
    ClientErrorSetReportHost(u"127.0.0.1", listener.Port());
    ClientErrorPost({7, 12, 3, 250});
    CTcpPeerConn server = listener.Accept();
    const std::string expected = Request({7, 12, 3, 250}, u"127.0.0.1");
    EXPECT_EQ(server.Receive(expected.size()), expected);
    server.Send("HTTP/1.1 204 No Content\r\n\r\n");
    // Once answered, the client lets the connection go.
    int error = -1;
    server.ReceiveAll(&error);
    // An orderly close and a reset both count. Starting error at -1 makes the check fail if
    // ReceiveAll leaves it unset.
    EXPECT_TRUE(error == 0 || error == ECONNRESET) << error;
}

TEST_F(ClientErrorCliTest, AnUnknownHostIsLoggedAndNothingConnects) {
    CLogCapture log;
    ClientErrorSetReportHost(u"nohost.invalid", 0);
    ClientErrorPost({1, 2, 3, 4});
    // Polled, because the message need not be logged yet when ClientErrorPost returns.
    ASSERT_TRUE(TestWaitUntil([&] {
        for (const std::string& line : CLogCapture::Take())
            if (line == "Debug:Couldn't find address for nohost.invalid")
                return true;
        return false;
    }));
}
