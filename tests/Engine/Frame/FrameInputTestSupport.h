#pragma once
// Input for frames under test: event records as the client context hands
// them to the frame system's handlers, on a 1024 x 768 UI whose window is as
// big, so that UI units and window pixels agree.

#include <cmath>
#include <cstring>
#include <string>

#include "Engine/Event/Evt.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Frame/FrameTestSupport.h"
#include "tests/Engine/Gr/GrTestSupport.h"

inline bool g_frameCaptureAllowed = true;
inline int g_frameCaptureReleases = 0;

class FrameInputTest : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // A modal frame's dimming quad needs a device for its texture: the
        // null device, whose modules end with the test.
        m_exits.Take();
        TimerStartup();
        ImgStartup();
        GrIdStartup();
        GrPerfStartup();
        D3d9SelectBackEnd("null");
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        D3d9NullSetSettings(settings);
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        const uint32_t size[2] = {1024, 768};
        uint32_t error = 0;
        m_device = GrDeviceCreate(0, 0, GR_MODE_HIDDEN, &error, DDI_OPEN_NO_RENDER_THREAD, size);
        ASSERT_TRUE(m_device);
        g_frameCaptureAllowed = true;
        g_frameCaptureReleases = 0;
        static const FramePointerHooks hooks{[] { return g_frameCaptureAllowed; }, [] { ++g_frameCaptureReleases; }};
        FrameSetPointerHooks(&hooks);
        m_mouse.clear();
        Hook(nullptr);
    }
    void TearDown() override {
        FrameTest::TearDown();
        FrameSetPointerHooks(nullptr);
        GrMaterialPurgeShaders(true);
        if (m_device)
            GrDeviceRelease(m_device);
        D3d9SelectBackEnd("gl");
        m_exits.Run();
    }

    TestExitMark m_exits;
    CGrDevice* m_device = nullptr;

    // A frame at (x, y) (lower-left corner, UI units) of the given size.
    static uint32_t Box(uint32_t parent, float x, float y, float w, float h, uint32_t mask = FRAME_MOUSE_ALL,
                        uint32_t styles = 0) {
        const uint32_t id = Make(parent ? parent : FrameGetRootId(), styles);
        FrameSetPosSize(id, Coord2f{x, y}, Coord2f{w, h});
        FrameSetMouseInput(id, mask);
        return id;
    }
    static void Update() { FrameUpdate(0, 0, 0); }

    void Mouse(unsigned eventId, uint32_t button, float x, float y, uint32_t doubleClick = 0) {
        FrameMouseEvent e{button, doubleClick, x / 1024.0f, y / 768.0f, m_held, 0};
        FrameDispatchInput(eventId, &e, sizeof(e));
    }
    void Down(uint32_t button, float x, float y) {
        m_held |= button < 32 ? 1u << button : 0u;
        Mouse(EVENT_MOUSE_DOWN, button, x, y);
    }
    void Up(uint32_t button, float x, float y) {
        m_held &= button < 32 ? ~(1u << button) : ~0u;
        Mouse(EVENT_MOUSE_UP, button, x, y);
    }
    void MoveTo(float x, float y) { Mouse(EVENT_MOUSE_MOVE, 20, x, y); }
    void Click(float x, float y) {
        Down(0, x, y);
        Up(0, x, y);
    }
    static void Key(unsigned eventId, uint32_t code, uint32_t modifiers = 0, uint32_t repeat = 0) {
        FrameKeyRecord key{code, repeat, 0, modifiers};
        FrameDispatchInput(eventId, &key, sizeof(key));
    }
    static void Press(uint32_t code, uint32_t modifiers = 0) {
        Key(EVENT_KEY_DOWN, code, modifiers);
        Key(EVENT_KEY_UP, code, modifiers);
    }

    struct MouseGot {
        uint32_t frameId, msgId;
        FrameMouseRecord record;
    };
    // The mouse records frameId got with msgId, in order.
    std::vector<FrameMouseRecord> MouseRecords(uint32_t frameId, uint32_t msgId) const {
        std::vector<FrameMouseRecord> out;
        for (const MouseGot& g : m_mouse)
            if (g.frameId == frameId && g.msgId == msgId)
                out.push_back(g.record);
        return out;
    }
    // Installs the test's own hook after the one that keeps mouse records.
    void Hook(FrameHook hook) {
        m_hook = std::move(hook);
        g_frameHook = [this](const FrameMsgHeader* hdr, void* in, void* out, int cls) {
            const uint32_t m = hdr->msgId;
            const bool mouse = m == FRAME_MSG_MOUSE_DOWN || m == FRAME_MSG_MOUSE_UP || m == FRAME_MSG_MOUSE_MOVE ||
                               m == FRAME_MSG_MOUSE_RAW_MOVE || m == FRAME_MSG_MOUSE_WHEEL;
            if (cls == 0 && in && mouse)
                m_mouse.push_back({hdr->frameId, m, *static_cast<FrameMouseRecord*>(in)});
            return m_hook ? m_hook(hdr, in, out, cls) : false;
        };
    }
    static unsigned Count(uint32_t frameId, uint32_t msgId) {
        unsigned n = 0;
        for (const FrameLogEntry& e : g_frameLog)
            n += e.frameId == frameId && e.msgId == msgId && e.cls == 0;
        return n;
    }

    uint32_t m_held = 0;
    std::vector<MouseGot> m_mouse;
    FrameHook m_hook;
};
