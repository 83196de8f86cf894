#pragma once
// Frames that draw: the frame system on a 1024 x 768 UI over the null
// graphics device, with a 4 x 4 built-in material for quads. What the draw
// list hands the device is recorded from the device's model-list entry.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/GrGeo.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/Model/GrModel.h"
#include "Engine/Gr/Scene/GrScene.h"
#include "tests/Engine/Frame/FrameTestSupport.h"
#include "tests/Engine/Gr/GrTestSupport.h"

// One model list the device was asked to draw, with the viewport in force.
struct FrameDrawn {
    std::vector<GrModel*> models;
    uint32_t flags;
};
inline std::vector<FrameDrawn> g_frameDrawn;

// What each frame adds on FRAME_MSG_CONTENT: a list of (layer, rect) quads.
struct FrameQuad {
    uint32_t layer;
    Rect2f rect;
    uint32_t color = 0xFFFFFFFF;
};
inline std::map<uint32_t, std::vector<FrameQuad>> g_frameQuads;

class FrameContentTest : public GrDeviceTest {
protected:
    void SetUp() override {
        GrDeviceTest::SetUp();
        Dx9ShaderStartup();
        GrMaterialStartup();
        GrSceneStartup();
        ASSERT_TRUE(Create(DDI_OPEN_NO_RENDER_THREAD, GR_MODE_HIDDEN, 1024, 768));
        m_material = GrMaterialCreateBuiltin(Texture(4, 4), 0, 0);
        GrRenderHooks hooks{};
        hooks.renderModelList = [](uint32_t count, GrModel* const* models, GrCamera*, uint32_t flags) {
            g_frameDrawn.push_back(FrameDrawn{std::vector<GrModel*>(models, models + count), flags});
        };
        GrDeviceSetRenderHooks(hooks);
        g_frameDrawn.clear();
        g_frameQuads.clear();
        g_frameLog.clear();
        for (FrameProc& base : g_frameBase)
            base = nullptr;
        g_frameNative.clear();
        g_frameHook = [this](const FrameMsgHeader* hdr, void* in, void* out, int cls) {
            if (hdr->msgId == FRAME_MSG_CONTENT && cls == 0)
                for (const FrameQuad& quad : g_frameQuads[hdr->frameId])
                    AddQuad(hdr->frameId, quad);
            return m_hook && m_hook(hdr, in, out, cls);
        };
        FrameStartForClient(1024, 768);
    }
    void TearDown() override {
        g_frameHook = nullptr;
        m_hook = nullptr;
        FrameShutdown();
        if (m_material)
            m_material->Release();
        GrMaterialPurgeShaders(true);
        GrDeviceTest::TearDown();
    }

    void AddQuad(uint32_t frameId, const FrameQuad& quad) {
        FrameContentParams params;
        params.SetLayer(quad.layer);
        params.SetMaterialDefault(m_material);
        params.SetModelRect(quad.rect);
        params.SetColor(quad.color);
        FrameAddContentModel(frameId, params);
    }

    // A child at (x, y) of size (w, h) from its parent's lower-left corner
    // (parent 0: the root).
    static uint32_t MakeAt(uint32_t parent, float x, float y, float w, float h, uint32_t styles = 0) {
        const uint32_t id = FrameCreate(parent ? parent : FrameGetRootId(), styles, 0, TestFrameProc<0>, nullptr);
        FrameSetPosSize(id, Coord2f{x, y}, Coord2f{w, h});
        return id;
    }

    // Two updates: the first places new frames, the second draws their
    // new size.
    static void Settle() {
        FrameUpdate(0.016f, 0, 0);
        FrameUpdate(0.016f, 0, 0);
    }

    static uint32_t ModelCount(uint32_t frameId, uint32_t layer) {
        GrModel* const* models = nullptr;
        return FrameGetContentModels(frameId, layer, &models);
    }

    // The frames that got msgId, in order.
    static std::vector<uint32_t> Got(uint32_t msgId) {
        std::vector<uint32_t> out;
        for (const FrameLogEntry& e : g_frameLog)
            if (e.msgId == msgId)
                out.push_back(e.frameId);
        return out;
    }

    static std::vector<FrameDrawCommand> Commands() {
        const FrameDrawList list = FrameDrawListGet();
        return std::vector<FrameDrawCommand>(list.commands, list.commands + list.commandCount);
    }

    static std::vector<uint32_t> Listed() {
        uint32_t count = 0;
        const uint32_t* ids = FrameDrawListGetFrames(&count);
        return std::vector<uint32_t>(ids, ids + count);
    }

    GrMaterial* m_material = nullptr;
    FrameHook m_hook;
};
