/*
 * Lets tests run a view context with every outside effect caught in one Record. RecordingServices
 * fills a table of callbacks that reach the record through the global s_record, and CViewFixture
 * hands that table to each context it makes. Answers are read from the record at the moment of the
 * call, so a test may change a field while the context lives. The pointer must be set before a
 * context is made and stay set until the context is destroyed.
 */
#pragma once
// A view context over recording services: what it broadcasts, queues,
// reports and asks for is kept as text lines in order, and the answers it
// gets (logged in, controlled character, hidden flags, frame limit...) are
// the fixture's fields.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Vara/View/ViewContext.h"
#include "tests/Support/TestDataHome.h"

namespace ViewTest {

// The defaults describe a logged-in player with a controlled character and no special roads, so a
// test sets only what departs from that.
struct Record {
    std::vector<std::string> lines;
    std::vector<View::ViewChangedMsg> changes;
    std::vector<uint32_t> broadcasts;
    std::vector<std::vector<uint32_t>> reports;
    bool loggedIn = true;
    bool controlled = true;
    bool testRoad = false;
    bool pending = false;
    bool cinemaPreview = false;
    uint32_t frameLimit = 0;
    uint32_t fps = 0;
    float tileFactor = 4.0f;
    bool hardwareFault = false;
    unsigned fpsSet = 0;
    uint32_t homeWorld = 1004;

    void Line(const std::string& line) { lines.push_back(line); }
    // Matches whole lines, spaces included: "report 9" does not count "report 9 ".
    unsigned Count(const std::string& line) const {
        unsigned n = 0;
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }
    unsigned CountBroadcast(uint32_t id) const {
        unsigned n = 0;
        for (uint32_t b : broadcasts)
            n += b == id;
        return n;
    }
};

// The service lambdas capture nothing and find the running test's record here. It is null outside
// a test, so no service may be called then.
inline Record* s_record = nullptr;

// Null gives an empty string. Each unit is cut down to a char, so only ASCII text comes through
// unchanged.
inline std::string Narrow(const char16_t* text) {
    std::string s;
    for (; text && *text; ++text)
        s += static_cast<char>(*text);
    return s;
}

inline View::ViewServices RecordingServices() {
    View::ViewServices s = {};
    s.eventsOff = true;
    // The payload is read for the view change alone and copied at once; for other ids only the
    // number is kept.
    s.broadcast = [](uint32_t id, void* payload) {
        s_record->broadcasts.push_back(id);
        if (id == View::VARA_MSG_VIEW_CHANGED)
            s_record->changes.push_back(*static_cast<View::ViewChangedMsg*>(payload));
    };
    s.hiddenFlag = [](uint32_t flag) { return flag == View::VIEW_HIDDEN_TEST_ROAD && s_record->testRoad; };
    s.relaunch = [] { s_record->Line("relaunch"); };
    s.quit = [] { s_record->Line("quit"); };
    s.loginReportError = [](const View::ViewError& e, uint32_t, const char16_t* text) {
        s_record->Line("report " + std::to_string(e.error) + " " + Narrow(text));
    };
    s.loginLogOut = [] { s_record->Line("log out"); };
    s.accountIsLoggedIn = [] { return s_record->loggedIn; };
    s.accountHomeWorld = [] { return s_record->homeWorld; };
    // The second text is dropped from the line. Code 0x80000015 with "Ana" and 0 becomes "queue
    // 80000015 Ana 0"; snprintf cuts anything beyond 63 characters.
    s.queueTransaction = [](uint32_t code, const char16_t* a, const char16_t*, uint32_t value) {
        char text[64];
        snprintf(text, sizeof text, "queue %08x %s %u", code, Narrow(a).c_str(), value);
        s_record->Line(text);
    };
    s.missionRequestPending = [] { return s_record->pending; };
    s.missionMapLoaded = [] { s_record->Line("map loaded"); };
    s.hasControlledCharacter = [] { return s_record->controlled; };
    s.charPortalArrived = [] { s_record->Line("portal arrived"); };
    s.cinemaHasPreview = [] { return s_record->cinemaPreview; };
    s.sendMapLoadReport = [](const uint32_t (&values)[View::MAP_LOAD_REPORT_VALUES]) {
        s_record->reports.emplace_back(values, values + View::MAP_LOAD_REPORT_VALUES);
    };
    s.hardwareSelfTest = [] { return s_record->hardwareFault; };
    s.endProcess = [](int code) { s_record->Line("end " + std::to_string(code)); };
    s.messageBox = [](uint32_t caption, uint32_t body, uint32_t button, uint32_t kind) {
        s_record->Line("message " + std::to_string(caption) + " " + std::to_string(body) + " " +
                       std::to_string(button) + " " + std::to_string(kind));
    };
    s.presentFrame = [] { s_record->Line("present"); };
    s.clearDepth = [] { s_record->Line("clear depth"); };
    s.frameRender = [] { s_record->Line("frame render"); };
    s.cinemaRender = [](uint32_t pass) { s_record->Line("cinema " + std::to_string(pass)); };
    s.frameSetExcludedVisible = [](bool visible) { s_record->Line(visible ? "excluded shown" : "excluded hidden"); };
    // Keeps only the latest rate and adds no line, unlike the drawing services above.
    s.setFrameRate = [](unsigned fps) { s_record->fpsSet = fps; };
    s.frameLimit = [] { return s_record->frameLimit; };
    s.fpsValue = [] { return s_record->fps; };
    s.screenshotTileFactor = [] { return s_record->tileFactor; };
    return s;
}

// A view context made for the test, with its services recording into m_record.
class CViewFixture : public TestDataHome {
protected:
    // The record pointer comes first, and slots and the hardware check are reset so that nothing
    // carries over from an earlier test.
    void SetUp() override {
        TestDataHome::SetUp();
        s_record = &m_record;
        View::ViewClearSlots();
        View::ViewResetHardwareCheck();
        m_services = RecordingServices();
    }
    // The context goes first: its end may still call services, and these need s_record.
    void TearDown() override {
        View::ViewContextDestroy();
        View::ViewClearSlots();
        s_record = nullptr;
        TestDataHome::TearDown();
    }
    // The reference is good until ViewContextDestroy, which TearDown calls; a test that destroys
    // earlier must not use it afterwards.
    View::CContext& Make() { return *View::ViewContextCreate(m_services); }

    Record m_record;
    View::ViewServices m_services = {};
};

}  // namespace ViewTest
