// The graphics chunk stored at every older version reaches the current one
// through the registered upgrade steps.

#include <gtest/gtest.h>

#include "Vara/Pref/PrGraphics.h"
#include "Vara/Pref/PrInt.h"
#include "tests/Support/TestPacked.h"

namespace {

const PrefRegistration* GraphicsRegistration() {
    PrefResetRegistry();
    PrefRegisterClientChunks();
    unsigned count = 0;
    const PrefRegistration* registrations = PrefGetRegistrations(PREF_LOCATION_LOCAL, &count);
    for (unsigned i = 0; i < count; ++i) {
        if (registrations[i].code == PREF_CHUNK_GRAPHICS)
            return &registrations[i];
    }
    return nullptr;
}

TEST(PrGraphics, EveryStoredVersionUpgradesToTheCurrentOne) {
    const PrefRegistration* graphics = GraphicsRegistration();
    ASSERT_NE(graphics, nullptr);
    PrefPackGraphicsV0 v0 = {};
    v0.mode = 2;
    v0.flags = 0x10;
    v0.windowSize = {1280, 720};
    PrefPackGraphicsV2 v2 = {};
    v2.flags = 0x20;
    v2.charQuality = 5;
    PrefPackGraphicsV3 v3 = {};
    v3.flags = 0x1234;
    v3.charQuality = 9;
    const struct {
        unsigned version;
        const PackFieldDef* schema;
        const void* data;
        uint32_t flags;
        uint8_t frameLimit, lodDistance, charLimit, charQuality;
    } cases[] = {
        {0, PREF_PACK_GRAPHICS_V0, &v0, 0x10 + 7 + 0x100, 0, 1, 1, 2},  // every step's marks
        {2, PREF_PACK_GRAPHICS_V2, &v2, 0x20 + 0x100, 0, 0, 0, 5},      // the byte flags widened
        {3, PREF_PACK_GRAPHICS_V3, &v3, 0x1234 | 0x100, 0, 0, 0, 9},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(PrefCanUpgrade(*graphics, c.version)) << c.version;
        IPackFile* pack = PackFileCreateEmpty(PackFourCC("locl"));
        pack->WriteChunk(PREF_CHUNK_GRAPHICS, c.version, c.schema, c.data);
        TArray<uint8_t> bytes;
        ASSERT_TRUE(pack->WriteToBuffer(&bytes, PACK_BITNESS_32));
        pack->Release();
        pack = PackFileCreate(0, bytes.Count(), bytes.Data());
        ASSERT_NE(pack, nullptr);
        ASSERT_TRUE(pack->CanFilter(1, graphics));
        pack->Filter(1, graphics, nullptr);
        uint32_t size = 0;
        const auto* data =
            static_cast<const PrefPackGraphics*>(pack->LockChunk(PREF_CHUNK_GRAPHICS, PREF_GRAPHICS_VERSION, &size));
        ASSERT_NE(data, nullptr) << c.version;
        EXPECT_EQ(TestValue(data->flags), c.flags) << c.version;
        EXPECT_EQ(TestValue(data->frameLimit), c.frameLimit) << c.version;
        EXPECT_EQ(TestValue(data->lodDistance), c.lodDistance) << c.version;
        EXPECT_EQ(TestValue(data->charLimit), c.charLimit) << c.version;
        EXPECT_EQ(TestValue(data->charQuality), c.charQuality) << c.version;
        if (c.version == 0) {
            EXPECT_EQ(TestValue(data->mode), 2);
            EXPECT_EQ(TestValue(data->windowSize.x), 1280);
            EXPECT_EQ(TestValue(data->windowSize.y), 720);
        }
        pack->UnlockChunk(PREF_CHUNK_GRAPHICS);
        pack->Release();
    }
    PrefResetRegistry();
}

}  // namespace
