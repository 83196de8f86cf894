// The skins vl2-datagen writes, as the skin tooltip and the skin pool read
// them from a loaded archive: a skin keeps its composite part's token past
// the fields it shares with an item, so its rarity, flags and name text are
// its own and not the token's bytes or the next record's.

#include <gtest/gtest.h>

#include "Vara/Char/Cli/CharCliContent.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Ui/Services/SkinDefPool/SkinDefPool.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenStarter.h"

namespace tt_skin_content_test {

class TtSkinContentTest : public ContentArchiveTest {};

TEST_F(TtSkinContentTest, AGeneratedSkinsRarityAndNameAreItsOwn) {
    using namespace ContentSchema;
    CContentPackBuilder pack{0};
    pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
    DataGenFillStarterSet(&pack);
    // A skin written short, as a writer that needs no name text leaves it:
    // the loader gives it the fields it lacks as zeros.
    const uint32_t shortSkin = pack.RecordOffset(pack.AddStandardRecord(49, 0, nullptr, 0, 77, nullptr, nullptr,
                                                                        SKIN_RECORD_BYTES));
    pack.SetU32(shortSkin + SKIN_TYPE, 18);
    // The record after it starts with a Guid whose words are not 0.
    const Guid guid = {0x11111111, 0x2222, 0x3333, {4, 4, 5, 5, 6, 6, 7, 7}};
    pack.AddStandardRecord(25, 0, &guid, 0, 78, nullptr, nullptr, ITEM_RECORD_BYTES);
    WritePacks({&pack});
    ASSERT_TRUE(Load());
    const Content::CContext* content = ContentContext();
    ASSERT_NE(content, nullptr);
    for (uint32_t id : {DATAGEN_STARTER_CHEST_SKIN, DATAGEN_STARTER_LEGS_SKIN, DATAGEN_STARTER_FEET_SKIN, 77u}) {
        SCOPED_TRACE(id);
        const void* skin = content->FindByDataId(49, id);
        ASSERT_NE(skin, nullptr);
        Ui::SkinPoolSkin read;
        ASSERT_TRUE(Ui::SkinPoolReadSkin(skin, &read));
        EXPECT_EQ(read.def.rarity, 0u);
        EXPECT_EQ(read.def.flags, 0u);
        EXPECT_EQ(CharClient::CharCliContentWord(skin, ITEM_NAME_TEXT), 0u);
    }
}

}  // namespace tt_skin_content_test
