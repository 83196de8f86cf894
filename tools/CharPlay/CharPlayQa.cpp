// vl2-charplay's bug-report step over the test HTTP peer.

#include "tools/CharPlay/CharPlayQa.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "Vara/World/Qa/QaCliBugSubmitter.h"
#include "tests/Peers/HttpPeer.h"
#include "tools/CharPlay/CharPlayPrint.h"

namespace {

// Sends one bug report to an HTTP server started in this process and prints what that server
// received. SubmitReport prepares the server's answer, polls the submitter until it is done or 20
// seconds have passed, then lists each request's first line and body size. CharPlayQaCall picks
// the plain or the hostile answer by the step's name and stores the outcome in *ok.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("bug", format, args);
    va_end(args);
}

// One report: n[0] screenshot bytes, n[1] characters of the subject; with
// hostile set the server names an identifier that would change the next
// request line.
bool SubmitReport(const std::vector<uint32_t>& n, bool hostile) {
    CHttpPeer server;
    if (!server.Valid())
        return false;
    unsigned answered = 0;
    // The counter is captured by reference and outlives the server's use of it; plain answers are
    // numbered from "shot-1".
    server.SetAnswerProc([&answered, hostile](const std::string&, const std::string&) {
        HttpPeerRoute route;
        const std::string identifier = hostile ? "shot 1/../admin" : "shot-" + std::to_string(++answered);
        route.headers = {"VL2-Screenshot-Identifier: " + identifier};
        return route;
    });
    const std::string screenshot(n[0], '\x5a');
    const std::u16string subject(n[1], u's');
    const QaClient::BugReportTexts texts{subject.c_str(), u"it fell through the floor", u"", u"account: standard"};
    QaClient::CBugSubmitter submitter(texts, screenshot.data(), n[0], u"127.0.0.1", server.Port());
    submitter.Start();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool done = false;
    // The assignment inside the condition keeps the last result, so done tells afterwards whether
    // the report finished or the time ran out.
    while (!(done = submitter.Advance()) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::vector<std::string> heads = server.Heads();
    const std::vector<std::string> bodies = server.Bodies();
    for (size_t i = 0; i < heads.size(); ++i) {
        const std::string line = heads[i].substr(0, heads[i].find("\r\n"));
        // Prints 0 bytes for a request that has a head but no recorded body.
        Print("request %zu: %s, %zu bytes", i + 1, line.c_str(), i < bodies.size() ? bodies[i].size() : 0);
    }
    Print("report %s, screenshot identifier \"%s\"", done ? "sent" : "not sent", submitter.GetIdentifier());
    server.Release();
    return done;
}

}  // namespace

bool CharPlayQaCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    // *ok is written only when the name and the count match.
    if ((name == "bug-report" || name == "bug-report-hostile") && n.size() == 2)
        *ok = SubmitReport(n, name == "bug-report-hostile");
    else
        return false;
    return true;
}
