// The client's diagnostic road end to end: Vl2 -diag, without a display,
// with its hosts set to loopback peers, writes NetworkDiag.log with every
// section and its closing lines.

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Core/Platform/Common/Process.h"
#include "tests/Peers/TcpPeer.h"
#include "tests/Support/TestDisplay.h"
#include "tests/Support/TestTempFolder.h"

namespace {

// Answers a request for a page with a body holding an address; closes
// connections that send nothing at once.
class CEchoPeer {
public:
    // The thread starts inside the initialiser list and uses the listener and the stop flag at
    // once, so both must be built before it. It serves one connection at a time.
    CEchoPeer()
        : m_thread([this] {
              while (!m_stop.load()) {
                  CTcpPeerConn conn = m_listener.Accept();
                  // The stop flag is read again after Accept because the connection that ends the
                  // wait may be the destructor's own, which must not be served.
                  if (!conn.Valid() || m_stop.load())
                      break;
                  pollfd entry = {conn.Fd(), POLLIN, 0};
                  // A silent connection holds up the next one for at most 300 ms. When the other
                  // end closes without sending, poll also returns 1, but recv then gives 0 and no
                  // page is sent.
                  if (poll(&entry, 1, 300) == 1) {
                      char request[1024];
                      if (recv(conn.Fd(), request, sizeof request, 0) > 0)
                          conn.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<html><body>203.0.113.9</body></html>");
                  }
              }
          }) {}
    ~CEchoPeer() {
        // The flag is set before the connection is made, so the thread woken from Accept sees it
        // and leaves the loop. Without that connection the join could wait forever on a blocked
        // Accept.
        m_stop.store(true);
        TcpPeerConnect(m_listener.Port());
        m_thread.join();
    }
    uint16_t Port() const { return m_listener.Port(); }

private:
    CTcpPeerListener m_listener;
    std::atomic<bool> m_stop{false};
    // Declared last so that it is initialised after the listener and the flag, whatever order the
    // constructor lists them in.
    std::thread m_thread;
};

bool HasDiagLog(const std::string& root) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename() == "NetworkDiag.log")
            return true;
    }
    return false;
}

TEST(MainDiag, TheExitFlagEndsTheStartBeforeTheDiagnosticRoad) {
    CTestTempFolder folder;
    CTestNoDisplay noDisplay;
    CTestEnvironment env;
    env.Set("XDG_DATA_HOME", folder.Path().c_str());
    const char* const argv[] = {VL2_PROGRAM, "/DIAG", "-exit", nullptr};
    CProcess child;
    ASSERT_TRUE(ProcessSpawn(VL2_PROGRAM, argv, nullptr, 0, &child));
    int code = -1;
    ASSERT_TRUE(child.Wait(60000, &code));
    EXPECT_EQ(code, 0);
    // The exit code is 0 in the full run too, so the missing log is what shows that the diagnostic
    // was not run.
    EXPECT_FALSE(HasDiagLog(folder.Path()));
}

TEST(MainDiag, DiagWritesTheLogWithEverySectionAgainstLoopbackPeers) {
    CTestTempFolder folder;
    CEchoPeer peer;
    CTestNoDisplay noDisplay;
    CTestEnvironment env;
    const std::string port = std::to_string(peer.Port());
    env.Set("XDG_DATA_HOME", folder.Path().c_str());
    for (const char* name : {"VL_DIAG_HOST", "VL_DIAG_TRACE_HOST", "VL_DIAG_ECHO_HOST", "VL_DIAG_SERVICE_HOST"})
        env.Set(name, "127.0.0.1");
    // Both ports lead to the one peer, so its listener takes the page request as well as the plain
    // connection checks.
    env.Set("VL_DIAG_HTTP_PORT", port.c_str());
    env.Set("VL_DIAG_GAME_PORT", port.c_str());
    const char* const argv[] = {VL2_PROGRAM, "-diag", nullptr};
    CProcess child;
    ASSERT_TRUE(ProcessSpawn(VL2_PROGRAM, argv, nullptr, 0, &child));
    int code = -1;
    ASSERT_TRUE(child.Wait(240000, &code));
    EXPECT_EQ(code, 0);

    std::string path;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
        if (entry.path().filename() == "NetworkDiag.log")
            path = entry.path();
    }
    ASSERT_FALSE(path.empty());
    // Binary mode keeps the carriage returns as written, which the line-end checks below depend
    // on.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    for (const char* expected :
         {"Tolmerin diagnostic utility [", "= Gathering adapter settings", "= Detecting network connections",
          "= Discovering external address", "203.0.113.9", "= Checking server connectivity",
          "connect succeeded", "= Tracing network paths (about 10 mins)", "= Running DirectX diagnostic",
          "= Result\r\n"})
        EXPECT_NE(log.find(expected), std::string::npos) << expected << "\n" << log;
    size_t sections = 0;
    // Stepping one character past each match keeps find from returning the same place again.
    for (size_t at = 0; (at = log.find("Section completed in ", at)) != std::string::npos; ++at)
        ++sections;
    EXPECT_EQ(sections, 12u);
    const std::string end = "Test complete\r\n<EOF>\r\n";
    // This must stop the test on a shorter log: the unsigned subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(log.size(), end.size());
    EXPECT_EQ(log.substr(log.size() - end.size()), end);
    // Both directions are checked, so line feeds and carriage returns occur only as pairs. The
    // index tests come first, so a line feed at 0 or a carriage return at the very end fails
    // without reading outside the text.
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\n') {
            ASSERT_TRUE(i > 0 && log[i - 1] == '\r') << "bare line feed at " << i;
        }
        if (log[i] == '\r') {
            ASSERT_TRUE(i + 1 < log.size() && log[i + 1] == '\n') << "lone carriage return at " << i;
        }
    }
}

}  // namespace
