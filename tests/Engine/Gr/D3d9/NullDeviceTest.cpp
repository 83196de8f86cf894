// The null back end: what it reports, resources with their pools, locks and
// dirty rectangles, reset and loss, copies of real bytes, validated draws
// and shaders, queries, state blocks, the call log and the fault plan.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Core/Platform/Common/Handle.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Gr/D3d9/D3d9Api.h"
#include "Engine/Gr/D3d9/Null/NullControl.h"
#include "Engine/Gr/D3d9/Null/NullD3d9.h"
#include "Engine/Gr/D3d9/Null/NullDevice.h"
#include "Engine/Gr/D3d9/Null/NullInt.h"
#include "Engine/Gr/D3d9/Null/NullRaster.h"
#include "Engine/Gr/D3d9/Tok/TokBuiltin.h"
#include "Engine/Gr/D3d9/Tok/TokText.h"

namespace {

// Fields not set here stay zero. The default 64 x 32 matters to later tests, whose read-back
// surfaces, depth buffers and viewports are sized to match this back buffer.
D3DPRESENT_PARAMETERS Windowed(uint32_t width = 64, uint32_t height = 32) {
    D3DPRESENT_PARAMETERS params{};
    params.backBufferWidth = width;
    params.backBufferHeight = height;
    params.backBufferFormat = D3DFMT_X8R8G8B8;
    params.backBufferCount = 1;
    params.swapEffect = D3DSWAPEFFECT_DISCARD;
    params.windowed = 1;
    params.enableAutoDepthStencil = 1;
    params.autoDepthStencilFormat = D3DFMT_D24S8;
    return params;
}

// Each test starts on a device with the default settings. A test that needs others calls Open
// again, which replaces all three members, so pointers taken from the earlier device or control
// must not be used afterwards.
class NullDevice : public testing::Test {
protected:
    void SetUp() override {
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        Open(settings);
    }

    void Open(const D3d9NullSettings& settings, uint32_t behavior = D3DCREATE_HARDWARE_VERTEXPROCESSING) {
        // The device goes before the object that made it, and both go before the settings change,
        // so the new pair is created wholly under the new settings.
        m_device.Reset();
        m_d3d.Reset();
        D3d9NullSetSettings(settings);
        m_d3d = TRef<IDirect3D9>::Adopt(D3d9NullCreate(D3D_SDK_VERSION));
        ASSERT_TRUE(m_d3d);
        // The control is reached through m_d3d and is a plain pointer without a reference, so it
        // has to be fetched again for each new object.
        m_control = D3d9NullGetControl(m_d3d.Get());
        D3DPRESENT_PARAMETERS params = Windowed();
        IDirect3DDevice9* device = nullptr;
        ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behavior, &params, &device), D3D_OK);
        m_device = TRef<IDirect3DDevice9>::Adopt(device);
    }

    // Returns the whole log, marks included, whereas LogCount starts from the last mark.
    std::string Log() const {
        TString<char> text;
        m_control->LogDump(&text);
        return text.Str();
    }

    // EXPECT is used because the function returns a value. After a failed call the result holds
    // whatever the call left in the pointer, null at the start, and the test goes on.
    TRef<IDirect3DTexture9> Texture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                    D3DFORMAT format, D3DPOOL pool) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(width, height, levels, usage, format, pool, &texture), D3D_OK);
        return TRef<IDirect3DTexture9>::Adopt(texture);
    }

    TRef<IDirect3DVertexBuffer9> VertexBuffer(uint32_t bytes, uint32_t usage, D3DPOOL pool) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_EQ(m_device->CreateVertexBuffer(bytes, usage, 0, pool, &buffer), D3D_OK);
        return TRef<IDirect3DVertexBuffer9>::Adopt(buffer);
    }

    // A position-only declaration on stream 0 and a draw-ready device.
    void PreparePositionDraw() {
        // One FLOAT3 at offset 0 makes a vertex of 12 bytes, which is the stride that the draws
        // after this call pass.
        const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
        IDirect3DVertexDeclaration9* decl = nullptr;
        ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
        ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
        // The draws still use the declaration after this release, so they rely on the reference
        // the device took when it was set.
        decl->Release();
    }

    // Members are destroyed in reverse order, so the device is let go before the object that
    // created it. Keep m_d3d declared first.
    TRef<IDirect3D9> m_d3d;
    TRef<IDirect3DDevice9> m_device;
    CD3d9NullControl* m_control = nullptr;
};

// Assembles shader text for tests that hand raw words to the device. A text that does not assemble
// fails the test here and still returns what there is.
std::vector<uint32_t> Words(const char* text) {
    TArray<uint32_t> words;
    D3d9TokError error;
    EXPECT_TRUE(D3d9TokAssemble(text, &words, &error)) << error.text;
    return std::vector<uint32_t>(words.begin(), words.end());
}

}  // namespace

// What every back end reports, and the format answers, in one table.
TEST_F(NullDevice, ReportsTheSharedCapabilityProfile) {
    D3DCAPS9 caps;
    ASSERT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    // The high half marks the stage, 0xFFFF for pixel and 0xFFFE for vertex shaders, and the low
    // half is the version, 3.0.
    EXPECT_EQ(caps.pixelShaderVersion, 0xFFFF0300u);
    EXPECT_EQ(caps.vertexShaderVersion, 0xFFFE0300u);
    EXPECT_EQ(caps.maxVertexShaderConst, 256u);
    EXPECT_GE(caps.maxUserClipPlanes, 1u);
    EXPECT_EQ(caps.maxTextureBlendStages, 8u);
    EXPECT_TRUE(caps.devCaps & D3DDEVCAPS_HWRASTERIZATION);
    EXPECT_FALSE(caps.caps2 & D3DCAPS2_FULLSCREENGAMMA);
    // The same question about the reference device is refused: the back end answers here for the
    // HAL type.
    EXPECT_EQ(m_d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
    D3DADAPTER_IDENTIFIER9 identifier;
    ASSERT_EQ(m_d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_EQ(identifier.vendorId, 0u);
    EXPECT_EQ(identifier.deviceId, 0u);

    // One question to CheckDeviceFormat with its expected answer. The usage may hold QUERY bits,
    // which ask about a feature of the format and create nothing.
    struct Row {
        uint32_t usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        D3d9Result want;
    };
    // The answer depends on the usage as well as on the format: D3DFMT_NULL is taken as a render
    // target, both as surface and as texture, and refused as a plain texture. The last row is a
    // format code outside the known set, which must be refused too.
    const Row rows[] = {
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_INTZ, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_RAWZ, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_DF24, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_DF16, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE, D3DFMT_D24X8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE, D3DFMT_NULL, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_NULL, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_NULL, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_ATI2, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT5, D3D_OK},
        {0, D3DRTYPE_SURFACE, D3DFMT_ATOC, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_SURFACE, D3DFMT_INST, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
        {D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A16B16G16R16F, D3D_OK},
        {D3DUSAGE_QUERY_FILTER, D3DRTYPE_TEXTURE, D3DFMT_A2B10G10R10, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_G16R16F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_G32R32F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_R32F, D3D_OK},
        {D3DUSAGE_QUERY_VERTEXTEXTURE, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_L8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, static_cast<D3DFORMAT>(0x12345678), D3DERR_NOTAVAILABLE},
    };
    for (const Row& row : rows) {
        // std::hex stays in force for the rest of the stream, so usage and format both print in
        // hexadecimal.
        SCOPED_TRACE(testing::Message() << "usage 0x" << std::hex << row.usage << " format 0x" << row.format);
        EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, row.usage, row.type, row.format),
                  row.want);
    }
    EXPECT_EQ(m_d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_D24S8),
              D3D_OK);
}

TEST_F(NullDevice, SettingsChangeIdentityAndFormatAnswers) {
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    settings.vendorId = 0x10DE;
    // 6 << 30 is 6442450944 bytes, more than 32 bits hold, so this also shows that the size passes
    // through the query unshortened.
    settings.videoMemory = 6ull << 30;
    // The two formats are picked so that each answer is the reverse of the one the default profile
    // gives in the test above.
    settings.addedFormats[0] = D3DFMT_ATOC;
    settings.removedFormats[0] = D3DFMT_INTZ;
    // The settings take hold when an object is created, so the device made by SetUp has to be
    // replaced.
    Open(settings);
    D3DADAPTER_IDENTIFIER9 identifier;
    ASSERT_EQ(m_d3d->GetAdapterIdentifier(0, 0, &identifier), D3D_OK);
    EXPECT_EQ(identifier.vendorId, 0x10DEu);
    uint64_t bytes = 0;
    EXPECT_EQ(m_d3d->QueryVideoMemory(0, &bytes), D3D_OK);
    EXPECT_EQ(bytes, 6ull << 30);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_SURFACE, D3DFMT_ATOC), D3D_OK);
    EXPECT_EQ(m_d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_TEXTURE,
                                       D3DFMT_INTZ),
              D3DERR_NOTAVAILABLE);
}

TEST_F(NullDevice, ManagedLevelZeroReachesDrawsOnlyThroughDirtyRectangles) {
    TRef<IDirect3DTexture9> texture = Texture(8, 8, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    PreparePositionDraw();
    // Three vertices of 12 bytes, all zero. Their positions do not matter here: the draw is made
    // because drawing is what brings a bound texture's dirty bytes up.
    float triangle[9] = {};
    auto draw = [&] {
        ASSERT_EQ(m_device->SetTexture(0, texture.Get()), D3D_OK);
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        ASSERT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3D_OK);
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
    };
    // Writes a whole level of 8 >> level texels a side. Rows are stepped by the pitch the lock
    // returned, and only the texels' own bytes of each row are set.
    auto fill = [&](uint32_t level, uint8_t value, uint32_t flags) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(level, &locked, nullptr, flags), D3D_OK);
        const uint32_t rows = 8 >> level;
        for (uint32_t y = 0; y < rows; ++y)
            std::memset(static_cast<uint8_t*>(locked.bits) + y * locked.pitch, value, rows * 4);
        ASSERT_EQ(texture->UnlockRect(level), D3D_OK);
    };
    // Returns the first byte of one texel from the uploaded copy, whose rows lie without gaps:
    // texel (7, 7) of level 0 is at (7 * 8 + 7) * 4 = 252.
    auto uploaded = [&](uint32_t level, uint32_t x, uint32_t y) {
        TArray<uint8_t> bytes;
        EXPECT_TRUE(D3d9NullReadUploadedLevel(texture.Get(), level, &bytes));
        return bytes[(y * (8 >> level) + x) * 4];
    };
    // A new managed texture is dirty as a whole.
    fill(0, 0x11, 0);
    // The upload happens inside the draw, so the reads that follow must come after it. Before it
    // they would show the state of the previous draw.
    draw();
    EXPECT_EQ(uploaded(0, 7, 7), 0x11);
    // Written without dirty update: draws keep the old bytes.
    fill(0, 0x22, D3DLOCK_NO_DIRTY_UPDATE);
    draw();
    EXPECT_EQ(uploaded(0, 0, 0), 0x11);
    // A dirty rectangle brings up only that rectangle, and level 1 beneath it.
    fill(1, 0x33, D3DLOCK_NO_DIRTY_UPDATE);
    // Right and bottom are exclusive, so the rectangle covers texels 2 and 3 each way. Halved for
    // level 1 it is {1, 1, 2, 2}, the single texel (1, 1).
    const D3d9Rect rect{2, 2, 4, 4};
    ASSERT_EQ(texture->AddDirtyRect(&rect), D3D_OK);
    draw();
    EXPECT_EQ(uploaded(0, 2, 2), 0x22);
    EXPECT_EQ(uploaded(0, 3, 3), 0x22);
    EXPECT_EQ(uploaded(0, 4, 4), 0x11);
    EXPECT_EQ(uploaded(1, 1, 1), 0x33);
    // Level 1 was filled whole with 0x33, but only the part beneath the rectangle went up. This
    // texel still shows the zero of the first upload, made before level 1 was written.
    EXPECT_EQ(uploaded(1, 0, 0), 0x00);
    // A locked texture cannot be drawn from; a level cannot be locked twice.
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The refused second lock must leave the first one standing: the one unlock further down
    // succeeds and the next is refused.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    // The scene stays usable after the refused draw, as the EndScene that follows shows.
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, 12), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
}

TEST_F(NullDevice, LockRulesFollowPoolsAndUsages) {
    TRef<IDirect3DTexture9> target = Texture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    TRef<IDirect3DTexture9> plain = Texture(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    TRef<IDirect3DTexture9> dynamic = Texture(16, 16, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    TRef<IDirect3DTexture9> dxt = Texture(16, 16, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked;
    // A default-pool texture can be locked here when it is dynamic. The render target and the
    // plain one are refused with the same flags.
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(plain->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dynamic->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD), D3D_OK);
    // 16 texels of 4 bytes.
    EXPECT_EQ(locked.pitch, 64);
    EXPECT_EQ(dynamic->UnlockRect(0), D3D_OK);
    // DXT1 stores blocks of 4 x 4 texels. The first rectangle starts at x = 1, inside a block; the
    // second sits on a block corner and is taken; the third ends at 17 on a level 16 wide.
    const D3d9Rect unaligned{1, 0, 5, 4}, aligned{4, 4, 8, 8}, outside{0, 0, 17, 4};
    EXPECT_EQ(dxt->LockRect(0, &locked, &unaligned, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(dxt->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(dxt->LockRect(0, &locked, &aligned, 0), D3D_OK);
    EXPECT_EQ(locked.pitch, 32);  // four blocks of 8 bytes
    EXPECT_EQ(dxt->UnlockRect(0), D3D_OK);
    IDirect3DTexture9* bad = nullptr;
    // A 16 x 16 texture has five levels: 16, 8, 4, 2 and 1. Six is one too many.
    EXPECT_EQ(m_device->CreateTexture(16, 16, 6, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bad),
              D3DERR_INVALIDCALL);
    // Both refused creations must leave the out pointer null, so that a caller cannot take it for
    // an object.
    EXPECT_EQ(bad, nullptr);
}

TEST_F(NullDevice, DiscardRenamesAndNoOverwriteOverDrawnBytesIsCaught) {
    TRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(1200, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    TRef<IDirect3DVertexBuffer9> fixed = VertexBuffer(1200, D3DUSAGE_WRITEONLY, D3DPOOL_MANAGED);
    PreparePositionDraw();
    void* data = nullptr;
    // A discard needs a dynamic buffer, and this one is managed and without that usage.
    EXPECT_EQ(fixed->Lock(0, 0, &data, D3DLOCK_DISCARD), D3DERR_INVALIDCALL);
    // 360 bytes are 30 vertices of 12 bytes, exactly what the draw below reads.
    ASSERT_EQ(buffer->Lock(0, 360, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memset(data, 0x42, 360);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer.Get(), 0, 12), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 10), D3D_OK);  // bytes [0, 360)
    // Appending behind the drawn bytes keeps the promise and the old bytes.
    ASSERT_EQ(buffer->Lock(360, 360, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    // Looks one byte in front of the locked range, at offset 359. It holds the earlier 0x42
    // because a no-overwrite lock points into the same storage that was drawn.
    EXPECT_EQ(static_cast<uint8_t*>(data)[-1], 0x42);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(m_control->GetOverwriteViolations(), 0u);
    // Writing over them breaks it.
    ASSERT_EQ(buffer->Lock(120, 12, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(m_control->GetOverwriteViolations(), 1u);
    // A discard hands back a fresh buffer: what was there is gone.
    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    // Fresh storage is filled with 0xCD, so a program that relies on its old bytes after a discard
    // sees this pattern in their place.
    EXPECT_EQ(static_cast<uint8_t*>(data)[0], 0xCD);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // The same offsets were drawn before, but from the storage the discard put aside, so the
    // counter stays at 1.
    ASSERT_EQ(buffer->Lock(0, 12, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(m_control->GetOverwriteViolations(), 1u);
    // Vertices past the buffer's end are refused.
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 90, 4), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
}

// Whatever earlier locks wrote, anywhere in the buffer, a discard hands back
// no byte of it: the first discard of a new buffer, appends after a discard
// and a write that ends at the buffer's end.
TEST_F(NullDevice, ADiscardLeavesNoByteAnyEarlierLockWrote) {
    TRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(1200, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    // Discards the whole buffer and checks all 1200 bytes for the fill value. Unlock stands on the
    // left of && so that it runs whatever the bytes were, or a failed check would leave the buffer
    // locked for the next step.
    const auto discardedWhole = [&] {
        void* data = nullptr;
        if (buffer->Lock(0, 0, &data, D3DLOCK_DISCARD) != D3D_OK)
            return false;
        const auto* bytes = static_cast<const uint8_t*>(data);
        const bool filled = std::all_of(bytes, bytes + 1200, [](uint8_t byte) { return byte == 0xCD; });
        return buffer->Unlock() == D3D_OK && filled;
    };
    const auto write = [&](uint32_t offset, uint32_t size, uint32_t flags, uint8_t value) {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(offset, size, &data, flags), D3D_OK);
        // A size of 0 locks the whole buffer, so the fill then has to cover all 1200 bytes.
        std::memset(data, value, size ? size : 1200);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    write(0, 0, 0, 0x41);
    EXPECT_TRUE(discardedWhole());
    write(0, 360, D3DLOCK_DISCARD, 0x42);
    write(360, 120, D3DLOCK_NOOVERWRITE, 0x43);
    // 1188 + 12 = 1200, the last vertex. The gap from 480 to 1188 is left unwritten, so the
    // written parts do not form one run.
    write(1188, 12, D3DLOCK_NOOVERWRITE, 0x44);
    EXPECT_TRUE(discardedWhole());
    write(600, 12, D3DLOCK_NOOVERWRITE, 0x45);
    EXPECT_TRUE(discardedWhole());
    // A second discard with no write in between must give the same fill again.
    EXPECT_TRUE(discardedWhole());
}

// A buffer filled once and drawn every frame (a map's ground) keeps what
// the no-overwrite check reads, the ranges of the last three frames, and no
// more: a lock over its bytes in the frame after the last draws' frame is
// still caught, one a frame later is not.
TEST_F(NullDevice, ABufferDrawnEveryFrameKeepsOnlyTheRangesTheOverwriteCheckReads) {
    TRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(1200, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, D3DPOOL_DEFAULT);
    PreparePositionDraw();
    void* data = nullptr;
    // 720 bytes are 60 vertices, split between the two draws of a frame at 30 each.
    ASSERT_EQ(buffer->Lock(0, 720, &data, D3DLOCK_DISCARD), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer.Get(), 0, 12), D3D_OK);
    // One frame is a scene followed by Present. The flag lets a frame pass without touching the
    // buffer, so that the drawn ranges grow older.
    const auto frame = [this](bool draw) {
        ASSERT_EQ(m_device->BeginScene(), D3D_OK);
        if (draw) {
            ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 10), D3D_OK);   // bytes [0, 360)
            ASSERT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 30, 10), D3D_OK);  // bytes [360, 720)
        }
        ASSERT_EQ(m_device->EndScene(), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    };
    // 500 frames of two draws make 1000 drawn ranges, enough to show a list that grows with every
    // draw or every frame.
    for (int i = 0; i < 500; ++i)
        frame(true);
    // Reaches into the back end's own buffer class, as the list of drawn ranges has no public
    // view.
    const auto* drawn = &static_cast<CNullVertexBuffer*>(buffer.Get())->m_drawn;
    EXPECT_LE(drawn->Count(), NULL_DRAWN_FRAMES);
    // The frame after the last draw's and the one after it: the driver may
    // still read the bytes in the first, no longer in the second.
    frame(false);
    // With n as the last frame that drew, its Present began n + 1 and the empty frame's Present
    // began n + 2. Frames n to n + 2 are the three that count, so the lock is caught.
    ASSERT_EQ(buffer->Lock(0, 12, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(m_control->GetOverwriteViolations(), 1u) << "drawn within the last three frames";
    frame(false);
    // Now in frame n + 3, where the draws no longer count. The counter is a running total, so 1
    // means that nothing was added.
    ASSERT_EQ(buffer->Lock(0, 12, &data, D3DLOCK_NOOVERWRITE), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(m_control->GetOverwriteViolations(), 1u) << "last drawn three frames ago";
}

TEST_F(NullDevice, ResetKeepsManagedAndWaitsForDefaultPoolToBeReleased) {
    TRef<IDirect3DTexture9> managed = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // 16 bytes are the first row of four texels. Byte 15, read back after the reset, is the last
    // of them.
    std::memset(locked.bits, 0x5A, 16);
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    TRef<IDirect3DTexture9> target = Texture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    // The log must be on before the refused reset, because the reasons for the refusal are counted
    // from it.
    m_control->LogEnable(true);
    D3DPRESENT_PARAMETERS params = Windowed(128, 64);
    EXPECT_EQ(m_device->Reset(&params), D3DERR_INVALIDCALL);
    // One line for the render target and one for the back buffer. The managed texture is held as
    // well and is not counted, since a reset leaves it alone.
    EXPECT_EQ(m_control->LogCountText("is still held"), 2u);
    target.Reset();
    // The second of the two references that block the reset. Both have to go before the same call
    // can succeed.
    backBuffer->Release();
    ASSERT_EQ(m_device->Reset(&params), D3D_OK);
    // The managed bytes survive; the swap chain is new and of the new size.
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(locked.bits)[15], 0x5A);
    ASSERT_EQ(managed->UnlockRect(0), D3D_OK);
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(backBuffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.width, 128u);
    backBuffer->Release();
    // All state went back to its defaults.
    uint32_t value = 0;
    ASSERT_EQ(m_device->GetRenderState(D3DRS_CULLMODE, &value), D3D_OK);
    // 3 is D3DCULL_CCW, the Direct3D 9 default for this state.
    EXPECT_EQ(value, 3u);
}

TEST_F(NullDevice, ClearAndCopiesMoveRealBytes) {
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    TRef<IDirect3DSurface9> back = TRef<IDirect3DSurface9>::Adopt(backBuffer);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF336699, 1.0f, 0), D3D_OK);
    // Right and bottom are exclusive: this covers pixels 0 and 1 of row 0 and nothing else.
    const D3DRECT corner{0, 0, 2, 1};
    ASSERT_EQ(m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);
    // A block of rows away from the left edge: only its pixels change.
    const D3DRECT block{10, 4, 20, 9};
    ASSERT_EQ(m_device->Clear(1, &block, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    // Read back through a system-memory surface, as screenshots do.
    IDirect3DSurface9* readBack = nullptr;
    ASSERT_EQ(m_device->CreateOffscreenPlainSurface(64, 32, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &readBack), D3D_OK);
    TRef<IDirect3DSurface9> read = TRef<IDirect3DSurface9>::Adopt(readBack);
    ASSERT_EQ(m_device->GetRenderTargetData(back.Get(), read.Get()), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(read->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint32_t* row0 = static_cast<const uint32_t*>(locked.bits);
    EXPECT_EQ(row0[0], 0xFF000001u);
    EXPECT_EQ(row0[1], 0xFF000001u);
    EXPECT_EQ(row0[2], 0xFF336699u);
    // The pitch is in bytes and the pointer steps in pixels of 4 bytes, hence the division. This
    // is the first pixel of row 1, just below the corner.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[locked.pitch / 4 + 0], 0xFF336699u);
    unsigned wrong = 0;
    // Starts at row 1 because row 0 holds the corner checked above. Counting the wrong pixels
    // gives one result for all 1984 of them in place of a message for each.
    for (int32_t y = 1; y < 32; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const bool inside = x >= block.x1 && x < block.x2 && y >= block.y1 && y < block.y2;
            const uint32_t texel = static_cast<const uint32_t*>(locked.bits)[y * (locked.pitch / 4) + x];
            wrong += texel != (inside ? 0xFF00FF00u : 0xFF336699u);
        }
    }
    EXPECT_EQ(wrong, 0u);
    ASSERT_EQ(read->UnlockRect(), D3D_OK);
    // StretchRect scales into a render target; UpdateSurface brings bytes up.
    IDirect3DSurface9* small = nullptr;
    // The last argument makes the target lockable, which the direct reads of its pixels below
    // need.
    ASSERT_EQ(m_device->CreateRenderTarget(32, 16, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, 0, 1, &small), D3D_OK);
    TRef<IDirect3DSurface9> half = TRef<IDirect3DSurface9>::Adopt(small);
    ASSERT_EQ(m_device->StretchRect(back.Get(), nullptr, half.Get(), nullptr, D3DTEXF_POINT), D3D_OK);
    ASSERT_EQ(half->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Each target pixel spans 2 x 2 source pixels. Row 1 of the source already holds 0xFF336699
    // here, so this value can only have come from row 0.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[0], 0xFF000001u);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.bits)[1], 0xFF336699u);
    ASSERT_EQ(half->UnlockRect(), D3D_OK);
    // The rectangle is 2 pixels wide: from x = 30 it ends exactly at the edge, 32. From x = 31,
    // tried next, it would end at 33.
    const D3d9Point at{30, 15};
    const D3d9Rect one{0, 0, 2, 1};
    ASSERT_EQ(m_device->UpdateSurface(read.Get(), &one, half.Get(), &at), D3D_OK);
    const D3d9Point off{31, 15};
    EXPECT_EQ(m_device->UpdateSurface(read.Get(), &one, half.Get(), &off), D3DERR_INVALIDCALL);
    // Copies between formats, and into the system pool, are refused.
    IDirect3DSurface9* other = nullptr;
    ASSERT_EQ(m_device->CreateRenderTarget(32, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, 0, &other), D3D_OK);
    EXPECT_EQ(m_device->StretchRect(back.Get(), nullptr, other, nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->StretchRect(back.Get(), nullptr, read.Get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    other->Release();
    // A stencil clear needs a stencil buffer.
    IDirect3DSurface9* d16 = nullptr;
    ASSERT_EQ(m_device->CreateDepthStencilSurface(64, 32, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, 0, &d16), D3D_OK);
    // D16 has no stencil bits, so the stencil clear is refused while a depth clear of the same
    // surface works.
    ASSERT_EQ(m_device->SetDepthStencilSurface(d16), D3D_OK);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    d16->Release();
}

// A depth texture (INTZ, the readable form of D24S8) copies whole into a
// D24S8 depth buffer of its size (the OpenGL back end's test of the
// character-select stage shows the depth arrive); a D16 buffer or another
// size takes no copy.
TEST_F(NullDevice, ADepthTextureCopiesIntoADepthBufferOfItsKind) {
    TRef<IDirect3DTexture9> texture = Texture(64, 32, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_INTZ, D3DPOOL_DEFAULT);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    TRef<IDirect3DSurface9> depth = TRef<IDirect3DSurface9>::Adopt(level);
    // A depth buffer to create and the answer expected when the depth texture is copied to it.
    struct Case {
        uint32_t width, height;
        D3DFORMAT format;
        D3d9Result result;
    };
    // The refused rows each differ from the accepted one in a single respect, the format in one
    // and the width in the other.
    const Case cases[] = {
        {64, 32, D3DFMT_D24S8, D3D_OK},
        {64, 32, D3DFMT_D16, D3DERR_INVALIDCALL},
        {32, 32, D3DFMT_D24S8, D3DERR_INVALIDCALL},
    };
    for (const Case& c : cases) {
        IDirect3DSurface9* made = nullptr;
        ASSERT_EQ(m_device->CreateDepthStencilSurface(c.width, c.height, c.format, D3DMULTISAMPLE_NONE, 0, 0, &made),
                  D3D_OK);
        TRef<IDirect3DSurface9> buffer = TRef<IDirect3DSurface9>::Adopt(made);
        // Null rectangles mean both surfaces whole, so a difference in size would call for
        // scaling.
        EXPECT_EQ(m_device->StretchRect(depth.Get(), nullptr, buffer.Get(), nullptr, D3DTEXF_NONE), c.result)
            << c.width << " " << c.format;
    }
}

// Clears write each pixel's value over whole runs of pixels of every width:
// a depth clear within a rectangle, a wide float target, a pattern of
// unequal bytes.
TEST_F(NullDevice, ClearsWriteTheirValueOnlyInsideTheirRectangle) {
    IDirect3DSurface9* depth = nullptr;
    // The lockable form of D16 is used because the check reads the depth values through LockRect.
    ASSERT_EQ(m_device->CreateDepthStencilSurface(64, 32, D3DFMT_D16_LOCKABLE, D3DMULTISAMPLE_NONE, 0, 0, &depth),
              D3D_OK);
    TRef<IDirect3DSurface9> d16 = TRef<IDirect3DSurface9>::Adopt(depth);
    ASSERT_EQ(m_device->SetDepthStencilSurface(d16.Get()), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    const D3DRECT inner{3, 2, 40, 30};
    ASSERT_EQ(m_device->Clear(1, &inner, D3DCLEAR_ZBUFFER, 0, 0.5f, 0), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(d16->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    unsigned wrong = 0;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
            const bool inside = x >= inner.x1 && x < inner.x2 && y >= inner.y1 && y < inner.y2;
            const uint16_t value = static_cast<const uint16_t*>(locked.bits)[y * (locked.pitch / 2) + x];
            // Depth is stored as 16 bits: 1.0 gives 65535, and 0.5 gives 32767.5, which rounds up
            // to 32768.
            wrong += value != (inside ? 32768u : 65535u);
        }
    }
    EXPECT_EQ(wrong, 0u);
    ASSERT_EQ(d16->UnlockRect(), D3D_OK);

    // A depth-only clear keeps each pixel's stencil, a stencil-only one its
    // depth, and a depth of 1 sets all 24 depth bits (it once came out as 0);
    // read from the surface's bytes: D24S8 cannot be locked.
    IDirect3DSurface9* d24s8 = nullptr;
    // The odd width of 37 makes rows, and the runs cleared in them, end at uneven pixel counts.
    ASSERT_EQ(m_device->CreateDepthStencilSurface(37, 5, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0, &d24s8), D3D_OK);
    TRef<IDirect3DSurface9> stencilled = TRef<IDirect3DSurface9>::Adopt(d24s8);
    ASSERT_EQ(m_device->SetDepthStencilSurface(stencilled.Get()), D3D_OK);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    const D3DRECT band{1, 1, 36, 4};
    // The stencil argument is 0 here, but without its flag it must be ignored: the 0x5A beneath
    // the band has to survive.
    ASSERT_EQ(m_device->Clear(1, &band, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    // Refers to the surface's own image and does not copy it, so the reads after the later stencil
    // clear see that clear's bytes.
    const NullImage& bits = dynamic_cast<CNullSurface*>(stencilled.Get())->Image();
    // Copies the four bytes into an integer, which needs no assumption about their alignment.
    auto word = [&](int32_t x, int32_t y) {
        uint32_t value;
        std::memcpy(&value, bits.bytes.Data() + bits.Offset(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0), 4);
        return value;
    };
    wrong = 0;
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 37; ++x) {
            const bool inside = x >= band.x1 && x < band.x2 && y >= band.y1 && y < band.y2;
            // Depth is in the upper 24 bits and stencil in the low 8. Depth 1.0 with stencil 0x5A
            // is 0xFFFFFF5A, and depth 0 with the kept stencil is 0x0000005A.
            wrong += word(x, y) != (inside ? 0x0000005Au : 0xFFFFFF5Au);
        }
    EXPECT_EQ(wrong, 0u);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0x11), D3D_OK);
    EXPECT_EQ(word(0, 0), 0xFFFFFF11u);
    // This pixel lies in the band, so its depth of 0 must outlast a stencil clear that was passed
    // a depth of 1.0.
    EXPECT_EQ(word(2, 2), 0x00000011u);

    // A render target format, the colour passed to Clear as ARGB, and the bytes that colour must
    // become in memory.
    struct Case {
        D3DFORMAT format;
        uint32_t color;
        std::vector<uint8_t> pixel;  // the bytes of one cleared pixel
    };
    // Bytes are in memory order, low byte first. 1.0f is 0x3F800000, so 0, 0, 128, 63, here for
    // blue and alpha after red and green. Pure red in R5G6B5 is 0xF800, so 0x00, 0xF8, and the
    // 16-bit row gives red its full 65535 with alpha 0.
    const std::vector<Case> cases = {
        {D3DFMT_A32B32G32R32F, 0xFF0000FF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128, 63, 0, 0, 128, 63}},
        {D3DFMT_A16B16G16R16, 0x00FF0000, {255, 255, 0, 0, 0, 0, 0, 0}},
        {D3DFMT_R5G6B5, 0xFFFF0000, {0x00, 0xF8}},
        {D3DFMT_A8R8G8B8, 0x01020304, {4, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        IDirect3DSurface9* made = nullptr;
        ASSERT_EQ(m_device->CreateRenderTarget(16, 8, c.format, D3DMULTISAMPLE_NONE, 0, 1, &made), D3D_OK);
        TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(made);
        ASSERT_EQ(m_device->SetRenderTarget(0, target.Get()), D3D_OK);
        // Sets every pixel to zero first, so that the bytes outside the rectangle have a known
        // value to be checked against.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
        const D3DRECT part{1, 1, 15, 7};
        ASSERT_EQ(m_device->Clear(1, &part, D3DCLEAR_TARGET, c.color, 1.0f, 0), D3D_OK);
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        const size_t size = c.pixel.size();
        unsigned off = 0;
        for (int32_t y = 0; y < 8; ++y) {
            for (int32_t x = 0; x < 16; ++x) {
                const uint8_t* at = static_cast<const uint8_t*>(locked.bits) + y * locked.pitch + x * size;
                const bool inside = x >= part.x1 && x < part.x2 && y >= part.y1 && y < part.y2;
                const std::vector<uint8_t> zero(size, 0);
                // Compares the pixel's bytes as a whole, which lets one loop serve pixels of 2, 4,
                // 8 and 16 bytes.
                off += std::memcmp(at, inside ? c.pixel.data() : zero.data(), size) != 0;
            }
        }
        EXPECT_EQ(off, 0u);
        ASSERT_EQ(target->UnlockRect(), D3D_OK);
    }
}

// A depth-only clear writes whole pixels while every pixel's stencil is the
// same: each way a stencil comes to differ between pixels (a clear of part
// of the surface, under a smaller viewport or a scissor, a copy of such a
// surface) must make the next depth-only clear keep each pixel's own.
TEST_F(NullDevice, ADepthOnlyClearKeepsEachPixelsStencilHoweverItWasWritten) {
    const D3DRECT part{2, 1, 20, 3};  // inside the 37 x 5 surface
    // Covers the same pixels as the rectangle above: 2 + 18 = 20 and 1 + 2 = 3. One expected
    // picture therefore serves every way.
    const D3DVIEWPORT9 partView{2, 1, 18, 2, 0.0f, 1.0f};
    const D3DVIEWPORT9 whole{0, 0, 37, 5, 0.0f, 1.0f};
    // The ways in which the stencil is made to differ between pixels, each run once on a surface
    // of its own.
    enum Way { RECT, VIEWPORT, SCISSOR, COPY };
    for (const Way way : {RECT, VIEWPORT, SCISSOR, COPY}) {
        SCOPED_TRACE(static_cast<int>(way));
        auto make = [&](IDirect3DSurface9** out) {
            ASSERT_EQ(m_device->CreateDepthStencilSurface(37, 5, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, 0, 0, out),
                      D3D_OK);
        };
        IDirect3DSurface9* made = nullptr;
        make(&made);
        TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(made);
        ASSERT_EQ(m_device->SetDepthStencilSurface(target.Get()), D3D_OK);
        // A clear reaches no further than the viewport, so each round starts with one that covers
        // the whole surface.
        ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
        // Declared outside the branch so that the source surface lives until the copy further
        // down.
        TRef<IDirect3DSurface9> mixed;
        if (way == COPY) {
            make(&made);
            mixed = TRef<IDirect3DSurface9>::Adopt(made);
            // From here the second surface is the bound one, so the partial stencil clear below
            // goes to it. The target keeps its even 0x5A until the copy.
            ASSERT_EQ(m_device->SetDepthStencilSurface(mixed.Get()), D3D_OK);
            ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
        }
        switch (way) {
        case RECT:
        case COPY:
            ASSERT_EQ(m_device->Clear(1, &part, D3DCLEAR_STENCIL, 0, 1.0f, 0x22), D3D_OK);
            break;
        case VIEWPORT:
            ASSERT_EQ(m_device->SetViewport(&partView), D3D_OK);
            // Passes no rectangle: the viewport alone limits the clear to the part.
            ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0x22), D3D_OK);
            // The full viewport has to be back before the depth clears below, which must reach
            // every pixel.
            ASSERT_EQ(m_device->SetViewport(&whole), D3D_OK);
            break;
        case SCISSOR: {
            const D3d9Rect scissor{part.x1, part.y1, part.x2, part.y2};
            ASSERT_EQ(m_device->SetScissorRect(&scissor), D3D_OK);
            ASSERT_EQ(m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, 1), D3D_OK);
            ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0x22), D3D_OK);
            // Left on, the scissor test would cut the depth clears below, and the following round
            // as well, since all rounds share one device.
            ASSERT_EQ(m_device->SetRenderState(D3DRS_SCISSORTESTENABLE, 0), D3D_OK);
            break;
        }
        }
        if (way == COPY) {
            // Brings unequal stencil values into a surface that has only been cleared whole so
            // far. What is known about the surface has to change along with its bytes.
            ASSERT_EQ(m_device->StretchRect(mixed.Get(), nullptr, target.Get(), nullptr, D3DTEXF_NONE), D3D_OK);
            ASSERT_EQ(m_device->SetDepthStencilSurface(target.Get()), D3D_OK);
        }
        // Twice: the first clear must not leave the surface taken for uniform.
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
        const NullImage& bits = dynamic_cast<CNullSurface*>(target.Get())->Image();
        unsigned wrong = 0;
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 37; ++x) {
                const bool inside = x >= part.x1 && x < part.x2 && y >= part.y1 && y < part.y2;
                uint32_t value;
                std::memcpy(&value,
                            bits.bytes.Data() + bits.Offset(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 0), 4);
                // The second clear leaves depth 1.0 in every pixel, so the upper 24 bits are set
                // throughout and only the stencil byte tells the part, 0x22, from the rest, 0x5A.
                wrong += value != (inside ? 0xFFFFFF22u : 0xFFFFFF5Au);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

// A viewport must fit the first render target bound now, not the back buffer.
TEST_F(NullDevice, ViewportsMustFitTheBoundTarget) {
    IDirect3DSurface9* backBuffer = nullptr;
    ASSERT_EQ(m_device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer), D3D_OK);
    TRef<IDirect3DSurface9> back = TRef<IDirect3DSurface9>::Adopt(backBuffer);
    TRef<IDirect3DTexture9> small = Texture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(small->GetSurfaceLevel(0, &level), D3D_OK);
    TRef<IDirect3DSurface9> target = TRef<IDirect3DSurface9>::Adopt(level);
    ASSERT_EQ(m_device->SetRenderTarget(0, target.Get()), D3D_OK);
    // A viewport to set while the small target is bound, and the answer expected.
    struct Case {
        D3DVIEWPORT9 viewport;
        D3d9Result result;
    };
    // The second row ends exactly at the edges, 4 + 12 = 16 and 2 + 6 = 8. With x = 0xFFFFFFFF the
    // sum x + width wraps to 15 in 32 bits, so a plain comparison of that sum with 16 would let it
    // through. The last two rows leave the depth range of 0 to 1.
    const Case onSmall[] = {
        {{0, 0, 16, 8, 0.0f, 1.0f}, D3D_OK},
        {{4, 2, 12, 6, 0.25f, 0.5f}, D3D_OK},
        {{0, 0, 17, 8, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{1, 0, 16, 8, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 9, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0xFFFFFFFFu, 0, 16, 8, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 8, -0.5f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 16, 8, 0.0f, 2.0f}, D3DERR_INVALIDCALL},
    };
    for (const Case& c : onSmall)
        EXPECT_EQ(m_device->SetViewport(&c.viewport), c.result) << c.viewport.x << " " << c.viewport.width;
    EXPECT_EQ(m_device->SetViewport(nullptr), D3DERR_INVALIDCALL);
    const D3DVIEWPORT9 whole{0, 0, 64, 32, 0.0f, 1.0f};
    // The size of the back buffer, refused while the smaller target is bound and accepted once the
    // back buffer is bound again.
    EXPECT_EQ(m_device->SetViewport(&whole), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_device->SetRenderTarget(0, back.Get()), D3D_OK);
    EXPECT_EQ(m_device->SetViewport(&whole), D3D_OK);
    D3DVIEWPORT9 got{};
    ASSERT_EQ(m_device->GetViewport(&got), D3D_OK);
    EXPECT_EQ(got.width, 64u);
    EXPECT_EQ(got.height, 32u);
}

TEST_F(NullDevice, ShadersAreValidatedAndTheSlotLimitCanBeLowered) {
    const D3d9BuiltinEntry& vs = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
    IDirect3DVertexShader9* shader = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vs.words, vs.count, &shader), D3D_OK);
    uint32_t size = 0;
    ASSERT_EQ(shader->GetFunction(nullptr, &size), D3D_OK);
    // With a null buffer GetFunction reports the size alone, in bytes, and a shader word has 4.
    EXPECT_EQ(size, vs.count * 4);
    shader->Release();
    // Too few words for the stream, a pixel shader as a vertex shader, a broken profile.
    EXPECT_EQ(m_device->CreateVertexShader(vs.words, vs.count - 1, &shader), D3DERR_INVALIDCALL);
    const D3d9BuiltinEntry& ps = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_DEPTH_ONLY_PS];
    EXPECT_EQ(m_device->CreateVertexShader(ps.words, ps.count, &shader), D3DERR_INVALIDCALL);
    // vs_2_0 has the temporaries r0 to r11, so r12 is the first one past them.
    const std::vector<uint32_t> r12 = Words("vs_2_0\nmov r12, c0\nmov oPos, r12\n");
    EXPECT_EQ(m_device->CreateVertexShader(r12.data(), static_cast<uint32_t>(r12.size()), &shader),
              D3DERR_INVALIDCALL);
    // The pointer still held the released shader when the refused calls began, so it is null here
    // only because a refused creation clears it.
    EXPECT_EQ(shader, nullptr);
    // The program accepted above needs more than three slots, so it is refused now. A limit of 0,
    // set next, lifts the restriction again.
    m_control->SetShaderSlotLimit(3);
    EXPECT_EQ(m_device->CreateVertexShader(vs.words, vs.count, &shader), D3DERR_INVALIDCALL);
    m_control->SetShaderSlotLimit(0);
    EXPECT_EQ(m_device->CreateVertexShader(vs.words, vs.count, &shader), D3D_OK);
    shader->Release();
}

// Supplies what a draw needs one piece at a time, so each refusal has one cause: first the scene,
// then the vertex layout, then the stream.
TEST_F(NullDevice, DrawsCheckTheirBindings) {
    float vertices[9] = {};
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3DERR_INVALIDCALL);  // no scene
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3DERR_INVALIDCALL);  // no layout
    // XYZ alone describes a vertex of 12 bytes, which matches the stride of the draws.
    ASSERT_EQ(m_device->SetFVF(D3DFVF_XYZ), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
    // Shader model 3 stages go together.
    const D3d9BuiltinEntry& ps2 = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_LINE_PS];
    // Declares its output position as model 3 requires. The pixel shader it is paired with is of a
    // lower model, which is what the draw is refused for.
    const std::vector<uint32_t> vs3 = Words("vs_3_0\ndcl_position v0\ndcl_position o0\nmov o0, v0\n");
    IDirect3DVertexShader9* vs = nullptr;
    IDirect3DPixelShader9* ps = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(vs3.data(), static_cast<uint32_t>(vs3.size()), &vs), D3D_OK);
    ASSERT_EQ(m_device->CreatePixelShader(ps2.words, ps2.count, &ps), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(vs), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(ps), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3DERR_INVALIDCALL);
    // Both shaders are still bound at this point. The device lets go of them when the stages are
    // set to null below.
    vs->Release();
    ps->Release();
    // Indexed draws read inside the index buffer.
    ASSERT_EQ(m_device->SetVertexShader(nullptr), D3D_OK);
    ASSERT_EQ(m_device->SetPixelShader(nullptr), D3D_OK);
    TRef<IDirect3DVertexBuffer9> buffer = VertexBuffer(120, 0, D3DPOOL_MANAGED);
    IDirect3DIndexBuffer9* indices = nullptr;
    // 12 bytes hold six 16-bit indices, enough for two triangles when the draw starts at index 0.
    // Starting at index 1 it would need a seventh.
    ASSERT_EQ(m_device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer.Get(), 0, 12), D3D_OK);
    ASSERT_EQ(m_device->SetIndices(indices), D3D_OK);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 10, 0, 2), D3D_OK);
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 10, 1, 2), D3DERR_INVALIDCALL);
    // The vertex range counts too: base vertex 5 with six vertices ends at 11, and the buffer's
    // 120 bytes hold ten.
    EXPECT_EQ(m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 5, 0, 6, 0, 2), D3DERR_INVALIDCALL);
    indices->Release();
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
}

// Shader inputs link to the declaration by usage and index; an input that
// no element feeds is refused, as the generator and the declarations must agree.
TEST_F(NullDevice, VertexShaderInputsNeedDeclarationElements) {
    PreparePositionDraw();
    float vertices[12] = {};  // three vertices of up to 16 bytes
    const D3d9BuiltinEntry& transform = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_TRANSFORM_VS];
    const D3d9BuiltinEntry& line = D3D9_BUILTIN_TABLE[D3D9_BUILTIN_LINE_VS];
    IDirect3DVertexShader9* positionOnly = nullptr;
    IDirect3DVertexShader9* withColour = nullptr;
    ASSERT_EQ(m_device->CreateVertexShader(transform.words, transform.count, &positionOnly), D3D_OK);
    ASSERT_EQ(m_device->CreateVertexShader(line.words, line.count, &withColour), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(positionOnly), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(withColour), D3D_OK);
    // The shader asks for a colour while the declaration has a position alone, so the refusal
    // comes from the missing element.
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 12), D3DERR_INVALIDCALL);
    // The colour follows the 12 bytes of the position and takes 4, so the stride grows to 16. The
    // same shader now finds its input and the draw goes through.
    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
                                          D3DDECL_END};
    IDirect3DVertexDeclaration9* decl = nullptr;
    ASSERT_EQ(m_device->CreateVertexDeclaration(elements, &decl), D3D_OK);
    ASSERT_EQ(m_device->SetVertexDeclaration(decl), D3D_OK);
    EXPECT_EQ(m_device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, vertices, 16), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    decl->Release();
    positionOnly->Release();
    withColour->Release();
}

TEST_F(NullDevice, QueriesAnswerAtOnce) {
    IDirect3DQuery9* occlusion = nullptr;
    IDirect3DQuery9* event = nullptr;
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_OCCLUSION, &occlusion), D3D_OK);
    ASSERT_EQ(m_device->CreateQuery(D3DQUERYTYPE_EVENT, &event), D3D_OK);
    // A null out pointer asks whether the type is available without creating a query.
    EXPECT_EQ(m_device->CreateQuery(static_cast<D3DQUERYTYPE>(4), nullptr), D3DERR_NOTAVAILABLE);
    // The null back end draws no pixels to count, so the test sets the number that occlusion
    // queries report.
    m_control->SetOcclusionCount(1234);
    ASSERT_EQ(occlusion->Issue(D3DISSUE_BEGIN), D3D_OK);
    ASSERT_EQ(occlusion->Issue(D3DISSUE_END), D3D_OK);
    uint32_t samples = 0;
    EXPECT_EQ(occlusion->GetData(&samples, 4, 0), D3D_OK);
    EXPECT_EQ(samples, 1234u);
    // An event query marks one point in the stream of calls, so it has an end and no begin.
    EXPECT_EQ(event->Issue(D3DISSUE_BEGIN), D3DERR_INVALIDCALL);
    ASSERT_EQ(event->Issue(D3DISSUE_END), D3D_OK);
    int32_t done = 0;
    EXPECT_EQ(event->GetData(&done, 4, D3DGETDATA_FLUSH), D3D_OK);
    EXPECT_EQ(done, 1);
    // The fault plan can hold a result back.
    m_control->FaultAdd({D3D9_NULL_GetData, 0, 1, D3D_FALSE});
    samples = 7;
    EXPECT_EQ(occlusion->GetData(&samples, 4, 0), D3D_FALSE);
    // A result held back must leave the caller's variable as it was, hence the 7 set beforehand.
    EXPECT_EQ(samples, 7u);
    EXPECT_EQ(occlusion->GetData(&samples, 4, 0), D3D_OK);
    occlusion->Release();
    event->Release();
}

TEST_F(NullDevice, StateBlocksCaptureAndRecord) {
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1), D3D_OK);
    IDirect3DStateBlock9* all = nullptr;
    // The block takes the device's values as it is created: blending on, and the sampler filter
    // still at its default.
    ASSERT_EQ(m_device->CreateStateBlock(D3DSBT_ALL, &all), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);
    ASSERT_EQ(m_device->SetSamplerState(3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    ASSERT_EQ(all->Apply(), D3D_OK);
    uint32_t value = 0;
    ASSERT_EQ(m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(m_device->GetSamplerState(3, D3DSAMP_MAGFILTER, &value), D3D_OK);
    // The filter was not set before the capture, yet it comes back as well: a block of the ALL
    // kind holds defaults along with values set by the program.
    EXPECT_EQ(value, static_cast<uint32_t>(D3DTEXF_POINT));
    // A recorded block holds what was set while recording, and setting it
    // does not reach the device until the block is applied.
    ASSERT_EQ(m_device->BeginStateBlock(), D3D_OK);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZFUNC, 8), D3D_OK);
    IDirect3DStateBlock9* recorded = nullptr;
    ASSERT_EQ(m_device->EndStateBlock(&recorded), D3D_OK);
    ASSERT_EQ(m_device->GetRenderState(D3DRS_ZFUNC, &value), D3D_OK);
    // 4 is D3DCMP_LESSEQUAL, the default. The 8 set while recording went into the block and not to
    // the device.
    EXPECT_EQ(value, 4u);
    // Changed before the apply to show that the recorded block leaves alone whatever was not set
    // during the recording.
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0), D3D_OK);
    ASSERT_EQ(recorded->Apply(), D3D_OK);
    ASSERT_EQ(m_device->GetRenderState(D3DRS_ZFUNC, &value), D3D_OK);
    EXPECT_EQ(value, 8u);
    ASSERT_EQ(m_device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value), D3D_OK);
    EXPECT_EQ(value, 0u);
    recorded->Release();
    all->Release();
}

// Each kind of block brings back exactly its own part of the state, on both
// sides of the mask's word boundaries: vertex constants (registers 0, 63, 64
// and 255), the last pixel constant, the last transform and a sampler state
// of the pixel side.
TEST_F(NullDevice, StateBlocksOfEachKindBringBackTheirOwnStateOnly) {
    static constexpr uint32_t VS_REGISTERS[] = {0, 63, 64, 255};
    // Writes one number to every piece of state under test. The values used, 1 and 2, are also
    // valid filters, D3DTEXF_POINT and D3DTEXF_LINEAR, so the sampler state can carry them too.
    const auto set = [this](float v) {
        const float value[4] = {v, v, v, v};
        for (uint32_t reg : VS_REGISTERS)
            ASSERT_EQ(m_device->SetVertexShaderConstantF(reg, value, 1), D3D_OK);
        ASSERT_EQ(m_device->SetPixelShaderConstantF(223, value, 1), D3D_OK);
        D3DMATRIX matrix{};
        matrix.m[3][2] = v;
        ASSERT_EQ(m_device->SetTransform(D3DTS_WORLD + 255, &matrix), D3D_OK);
        ASSERT_EQ(m_device->SetSamplerState(0, D3DSAMP_MAGFILTER, static_cast<uint32_t>(v)), D3D_OK);
    };
    // What the device holds now: the four vertex registers, the pixel one,
    // the transform, the sampler state.
    const auto read = [this] {
        std::vector<float> out;
        float value[4];
        for (uint32_t reg : VS_REGISTERS) {
            EXPECT_EQ(m_device->GetVertexShaderConstantF(reg, value, 1), D3D_OK);
            out.push_back(value[0]);
        }
        EXPECT_EQ(m_device->GetPixelShaderConstantF(223, value, 1), D3D_OK);
        out.push_back(value[0]);
        D3DMATRIX matrix{};
        EXPECT_EQ(m_device->GetTransform(D3DTS_WORLD + 255, &matrix), D3D_OK);
        out.push_back(matrix.m[3][2]);
        uint32_t sampler = 0;
        EXPECT_EQ(m_device->GetSamplerState(0, D3DSAMP_MAGFILTER, &sampler), D3D_OK);
        out.push_back(static_cast<float>(sampler));
        return out;
    };
    // 1 is the value at the capture and 2 the one set afterwards, so a 1 in the list means that
    // the block brought that piece back. The transform, sixth, returns with ALL alone, and the
    // sampler state, seventh, belongs to the pixel side.
    const struct {
        D3DSTATEBLOCKTYPE type;
        std::vector<float> after;
    } cases[] = {
        {D3DSBT_ALL, {1, 1, 1, 1, 1, 1, 1}},
        {D3DSBT_VERTEXSTATE, {1, 1, 1, 1, 2, 2, 2}},
        {D3DSBT_PIXELSTATE, {2, 2, 2, 2, 1, 2, 1}},
    };
    for (const auto& c : cases) {
        set(1);
        IDirect3DStateBlock9* block = nullptr;
        ASSERT_EQ(m_device->CreateStateBlock(c.type, &block), D3D_OK);
        set(2);
        // Applied to a device on which all seven values have changed, so whatever the block does
        // not hold shows up as a 2.
        ASSERT_EQ(block->Apply(), D3D_OK);
        EXPECT_EQ(read(), c.after) << "block type " << c.type;
        block->Release();
    }
}

TEST_F(NullDevice, CallLogNamesObjectsByCreationOrder) {
    m_control->LogEnable(true);
    TRef<IDirect3DTexture9> texture = Texture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_EQ(m_device->SetRenderState(D3DRS_ZENABLE, 1), D3D_OK);
    m_control->LogMark("frame");
    ASSERT_EQ(m_device->SetTexture(0, texture.Get()), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_NO_DIRTY_UPDATE), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(m_control->LogCount(D3D9_NULL_LockRect), 1u);
    // The call is still in the dumped text, as the check below shows; the mark affects what
    // LogCount counts.
    EXPECT_EQ(m_control->LogCount(D3D9_NULL_SetRenderState), 0u);  // before the mark
    const std::string log = Log();
    // The log prints values as numbers: 0x15 is D3DFMT_A8R8G8B8 and 1 is D3DPOOL_MANAGED. The name
    // after the arrow is the one the later calls on this texture carry.
    EXPECT_NE(log.find("CreateTexture(4, 4, 1, 0x0, 0x15, 1 -> tex3)"), std::string::npos) << log;
    // State 7 is D3DRS_ZENABLE and 0x8000 is D3DLOCK_NO_DIRTY_UPDATE. The text is matched as one
    // run, so a further logged call between these would fail the test too.
    EXPECT_NE(log.find("SetRenderState(7, 1)\n-- frame\nSetTexture(0, tex3)\ntex3.LockRect(0, null, 0x8000)\n"
                       "tex3.UnlockRect(0)\nPresent(null, null)\n"),
              std::string::npos)
        << log;
}

// A fault plan replayed on a fresh object logs the same calls and results.
TEST_F(NullDevice, FaultPlanReplaysIdentically) {
    // Opens a new object each time, so that object names, the log and the fault plan's counts
    // start afresh. Without that the two logs could not be equal.
    auto run = [this]() {
        D3d9NullSettings settings;
        D3d9NullGetDefaultSettings(&settings);
        Open(settings);
        m_control->LogEnable(true);
        // Lets the first Present through and loses the device on the second. The next entry then
        // holds TestCooperativeLevel at "lost" for two calls.
        m_control->FaultAdd({D3D9_NULL_Present, 1, 1, D3DERR_DEVICELOST});
        m_control->FaultAdd({D3D9_NULL_TestCooperativeLevel, 0, 2, D3DERR_DEVICELOST});
        m_control->FaultAdd({D3D9_NULL_CreateTexture, 0, 1, D3DERR_OUTOFVIDEOMEMORY});
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
                  D3DERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(texture, nullptr);
        D3DPRESENT_PARAMETERS params = Windowed();
        // Frame 0 presents. Frames 1 and 2 find the device lost and not yet ready, frame 3 is told
        // it may reset and does so, and frame 4 presents again.
        for (int frame = 0; frame < 5; ++frame) {
            if (m_device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK)
                continue;
            // The frame pump: reset once the device may be reset.
            if (m_device->TestCooperativeLevel() == D3DERR_DEVICENOTRESET) {
                EXPECT_EQ(m_device->Reset(&params), D3D_OK);
            }
        }
        return Log();
    };
    const std::string first = run();
    const std::string second = run();
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("CreateTexture(4, 4, 1, 0x0, 0x15, 1 -> none) -> OUTOFVIDEOMEMORY"), std::string::npos)
        << first;
    // The plan fails one Present, yet three in a row are logged as lost: the device stays lost by
    // itself until the reset.
    EXPECT_NE(first.find("Present(null, null)\nPresent(null, null) -> DEVICELOST\nTestCooperativeLevel() -> "
                         "DEVICELOST\nPresent(null, null) -> DEVICELOST\nTestCooperativeLevel() -> DEVICELOST\n"
                         "Present(null, null) -> DEVICELOST\nTestCooperativeLevel() -> DEVICENOTRESET\nReset("),
              std::string::npos)
        << first;
    // The device of the second run is still open here and works again after its reset.
    EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// With D3DCREATE_MULTITHREADED the device serialises its callers.
TEST_F(NullDevice, MultithreadedDeviceTakesCallsFromSeveralThreads) {
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    Open(settings, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED);
    m_control->LogEnable(true);
    constexpr int PER_THREAD = 200;
    // Each thread creates, binds and releases textures at its own stage, the seed, while both
    // write the same render state and the same log.
    auto work = [this](uint32_t seed) {
        for (int i = 0; i < PER_THREAD; ++i) {
            IDirect3DTexture9* texture = nullptr;
            ASSERT_EQ(m_device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
            ASSERT_EQ(m_device->SetRenderState(D3DRS_ALPHAREF, seed), D3D_OK);
            ASSERT_EQ(m_device->SetTexture(seed, texture), D3D_OK);
            // The stage still refers to the texture after this release, so it is the next
            // SetTexture on that stage that lets it go, in the midst of the other thread's calls.
            texture->Release();
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(m_control->LogCount(D3D9_NULL_CreateTexture), 2u * PER_THREAD);
    // The numbering must reach 400 when both threads create 200 textures each, which shows that
    // the names run on across the threads.
    EXPECT_NE(Log().find("-> tex400)"), std::string::npos);
}

namespace {

// A rasteriser that only notes what happens to the GPU copies it hands out.
struct RasterJournal {
    unsigned gone = 0;
    bool closed = false;
    struct Sent {
        uint32_t level;
        D3DBOX box;
    };
    std::vector<Sent> uploads;
};
// Shared by the tests that use the journal, so each of them sets it to empty before it creates a
// device.
RasterJournal s_journal;

// Stands where a real rasteriser would and draws nothing. Three methods matter: the destructor,
// ObjectGone and UploadBox write to the journal, while the rest accept whatever they are given so
// that the device runs normally.
class JournalRaster final : public INullRaster {
public:
    ~JournalRaster() override { s_journal.closed = true; }
    D3d9Result SwapChainBuilt(const D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    void ObjectGone(CNullObject* object) override {
        // Called only while the rasteriser lives: after its close it is gone.
        EXPECT_FALSE(s_journal.closed);
        // Clearing the pointer marks the copy as given back, so the object has nothing left to
        // return when it is released later.
        object->m_rasterData = nullptr;
        ++s_journal.gone;
    }
    void Pull(CNullSurface*) override {}
    void UploadBox(CNullTextureBase* texture, uint32_t, uint32_t level, const D3DBOX& box) override {
        // Any value but null marks the texture as having a GPU copy, and the rasteriser's own
        // address serves for that.
        texture->m_rasterData = this;  // a GPU copy
        s_journal.uploads.push_back({level, box});
    }
    void GenerateMips(CNullTextureBase*) override {}
    void Clear(uint32_t, const D3DRECT*, uint32_t, uint32_t, float, uint32_t) override {}
    void StretchRect(CNullSurface*, const D3d9Rect&, CNullSurface*, const D3d9Rect&, D3DTEXTUREFILTERTYPE) override {}
    D3d9Result Draw(const NullDrawDesc&) override { return D3D_OK; }
    D3d9Result Present() override { return D3D_OK; }
    void ApplyPresentation(const D3DPRESENT_PARAMETERS&) override {}
    void QueryIssue(CNullQuery*, uint32_t) override {}
    D3d9Result QueryResult(CNullQuery*, uint64_t* value, bool) override {
        *value = 0;
        return D3D_OK;
    }
    bool AcceptShader(CNullObject*) override { return true; }
    bool IsReset() override { return false; }
};

// A plain function, as the constructor of CNullD3d9 takes its address. It has nowhere to pass test
// data, which is why the journal is a global.
INullRaster* CreateJournalRaster(CNullDevice*, void*, const D3DPRESENT_PARAMETERS&) {
    return MemNew<JournalRaster>(MemCategoryGetDDI());
}

}  // namespace

// A texture the program holds past its device's last reference gives its GPU
// copy back when the device goes, with the rasteriser and its context; its
// own release later reaches neither.
TEST(NullDeviceRaster, ResourcesHeldPastTheDeviceLoseTheirGpuCopiesWithIt) {
    s_journal = {};
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    // Creates the object directly, since the create function the fixture uses has no parameter for
    // a rasteriser.
    TRef<IDirect3D9> d3d =
        TRef<IDirect3D9>::Adopt(MemNew<CNullD3d9>(MemCategoryGetDDI(), settings, &CreateJournalRaster));
    D3DPRESENT_PARAMETERS params = Windowed();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    // Called directly so that no draw is needed. The texture is dirty from its creation, so there
    // is something to send and the rasteriser attaches its copy.
    static_cast<CNullTexture*>(texture)->Upload();
    ASSERT_NE(static_cast<CNullTexture*>(texture)->m_rasterData, nullptr);
    // Drops the device's last reference while the texture is still held, which is the situation
    // under test.
    device->Release();
    EXPECT_TRUE(s_journal.closed);
    // Told once, and before the close: ObjectGone itself fails the test if it is called after the
    // rasteriser is destroyed.
    EXPECT_EQ(s_journal.gone, 1u);
    EXPECT_EQ(static_cast<CNullTexture*>(texture)->m_rasterData, nullptr);
    texture->Release();
    // Still 1: the texture's own release found no copy to give back and did not call the destroyed
    // rasteriser.
    EXPECT_EQ(s_journal.gone, 1u);
}

// A managed texture sends the union of what was written since its last
// upload, each level's share once: locks inside a region already dirty (a
// new texture is all dirty, and its loader then locks every level) send
// nothing more, while separate regions go each on their own.
TEST(NullDeviceRaster, AManagedTextureSendsEachLevelsShareOfItsDirtyRegionOnce) {
    // One lock and unlock to perform. The rectangle is in texels of its own level and is ignored
    // when the whole level is locked.
    struct Lock {
        uint32_t level;
        bool whole;
        D3d9Rect rect;
    };
    // The locks to make on a 16 x 16 texture of three levels, and the boxes that a single upload
    // must then send.
    struct Case {
        const char* what;
        std::vector<Lock> locks;
        std::vector<RasterJournal::Sent> sent;  // in level order, then box order
    };
    // A box is left, top, right, bottom, front, back. These are the three levels whole, at 16, 8
    // and 4 texels a side.
    const D3DBOX WHOLE[3] = {{0, 0, 16, 16, 0, 1}, {0, 0, 8, 8, 0, 1}, {0, 0, 4, 4, 0, 1}};
    // In the last case the lock {0, 0, 2, 2} on level 1 matches {0, 0, 4, 4} on level 0, inside
    // the first corner, so it adds nothing. The far corner {8, 8, 16, 16} becomes {4, 4, 8, 8} on
    // level 1 and {2, 2, 4, 4} on level 2.
    const std::vector<Case> cases = {
        {"every level locked whole after the creation",
         {{0, true, {}}, {1, true, {}}, {2, true, {}}},
         {{0, WHOLE[0]}, {1, WHOLE[1]}, {2, WHOLE[2]}}},
        {"a corner, then the whole top level",
         {{0, false, {0, 0, 8, 8}}, {0, true, {}}},
         {{0, WHOLE[0]}, {1, WHOLE[1]}, {2, WHOLE[2]}}},
        {"the whole top level, then a corner inside it",
         {{0, true, {}}, {0, false, {8, 8, 16, 16}}},
         {{0, WHOLE[0]}, {1, WHOLE[1]}, {2, WHOLE[2]}}},
        {"two corners apart, and one inside the first",
         {{0, false, {0, 0, 8, 8}}, {0, false, {8, 8, 16, 16}}, {1, false, {0, 0, 2, 2}}},
         {{0, {0, 0, 8, 8, 0, 1}},
          {0, {8, 8, 16, 16, 0, 1}},
          {1, {0, 0, 4, 4, 0, 1}},
          {1, {4, 4, 8, 8, 0, 1}},
          {2, {0, 0, 2, 2, 0, 1}},
          {2, {2, 2, 4, 4, 0, 1}}}},
    };
    s_journal = {};
    D3d9NullSettings settings;
    D3d9NullGetDefaultSettings(&settings);
    TRef<IDirect3D9> d3d =
        TRef<IDirect3D9>::Adopt(MemNew<CNullD3d9>(MemCategoryGetDDI(), settings, &CreateJournalRaster));
    D3DPRESENT_PARAMETERS params = Windowed();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, &device),
              D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(16, 16, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
        CNullTexture* null = static_cast<CNullTexture*>(texture);
        // The first case is the loader's road: the creation's own mark stands.
        if (&c != &cases[0]) {
            // Sends the mark left by the creation, so that the upload checked below holds the
            // case's own locks and not the whole texture.
            null->Upload();
            s_journal.uploads.clear();
        }
        for (const Lock& lock : c.locks) {
            D3DLOCKED_RECT locked{};
            ASSERT_EQ(texture->LockRect(lock.level, &locked, lock.whole ? nullptr : &lock.rect, 0), D3D_OK);
            ASSERT_EQ(texture->UnlockRect(lock.level), D3D_OK);
        }
        // Whatever was noted while locking is dropped, so the list holds the boxes of the one
        // upload that follows.
        s_journal.uploads.clear();
        null->Upload();
        std::vector<RasterJournal::Sent> sent = s_journal.uploads;
        // The order in which boxes are sent is not part of the rule, so they are sorted by level
        // and then by left edge, as the expected lists are written.
        std::stable_sort(sent.begin(), sent.end(), [](const auto& a, const auto& b) {
            return a.level != b.level ? a.level < b.level : a.box.left < b.box.left;
        });
        ASSERT_EQ(sent.size(), c.sent.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].level, c.sent[i].level) << i;
            // D3DBOX is six 32-bit numbers without padding, so comparing its bytes compares all
            // its edges.
            EXPECT_EQ(std::memcmp(&sent[i].box, &c.sent[i].box, sizeof(D3DBOX)), 0) << i;
        }
        // Nothing is left to send.
        s_journal.uploads.clear();
        // The first upload must have emptied the dirty region, or the same boxes would be sent
        // again by every draw.
        null->Upload();
        EXPECT_TRUE(s_journal.uploads.empty());
        texture->Release();
    }
    device->Release();
}
