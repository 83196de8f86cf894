#pragma once
// Frames under test: the frame system started on a 1024 x 768 UI, and frame
// classes that record every message they get. A test gives each class its
// base class and a hook that may handle a message (and so keep it from the
// classes below).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInt.h"
#include "tests/Engine/Frame/FrameFontSupport.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPlatform.h"

struct FrameLogEntry {
    uint32_t frameId;
    uint32_t msgId;
    int cls;
    uintptr_t in;
    uint32_t reserved;
};

using FrameHook = std::function<bool(const FrameMsgHeader* hdr, void* in, void* out, int cls)>;

inline std::vector<FrameLogEntry> g_frameLog;
inline FrameHook g_frameHook;
inline FrameProc g_frameBase[8];
inline std::map<uint32_t, Coord2f> g_frameNative;  // answers to message 56

template <int N>
void TestFrameProc(const FrameMsgHeader* hdr, void* in, void* out) {
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        *static_cast<FrameClassQuery*>(in)->baseProc = g_frameBase[N];
        return;
    }
    g_frameLog.push_back({hdr->frameId, hdr->msgId, N, reinterpret_cast<uintptr_t>(in), hdr->reserved});
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        const auto found = g_frameNative.find(hdr->frameId);
        if (found != g_frameNative.end())
            *static_cast<FrameMeasureRecord*>(in)->nativeSize = found->second;
    }
    if (g_frameHook && g_frameHook(hdr, in, out, N))
        return;
    FrameDefaultProc(hdr, in, out);
}

class FrameTest : public TestPlatformFixture {
protected:
    void SetUp() override {
        TestPlatformFixture::SetUp();
        g_frameLog.clear();
        g_frameHook = nullptr;
        for (FrameProc& base : g_frameBase)
            base = nullptr;
        g_frameNative.clear();
        FrameTestLoadFonts();
        FrameStartForClient(1024, 768);
    }
    void TearDown() override {
        g_frameHook = nullptr;  // it may hold the finished test's locals
        FrameShutdown();
        TestPlatformFixture::TearDown();
    }

    // The (frame, class) pairs that got msgId, in order.
    static std::vector<std::pair<uint32_t, int>> Got(uint32_t msgId) {
        std::vector<std::pair<uint32_t, int>> out;
        for (const FrameLogEntry& e : g_frameLog)
            if (e.msgId == msgId)
                out.emplace_back(e.frameId, e.cls);
        return out;
    }
    // The frames that got msgId with the value v in the in pointer.
    static std::vector<uint32_t> GotValue(uint32_t msgId, uintptr_t v) {
        std::vector<uint32_t> out;
        for (const FrameLogEntry& e : g_frameLog)
            if (e.msgId == msgId && e.in == v)
                out.push_back(e.frameId);
        return out;
    }
    static uint32_t Make(uint32_t parent, uint32_t styles = 0, uint32_t code = 0) {
        return FrameCreate(parent, styles, code, TestFrameProc<0>, nullptr);
    }
};
