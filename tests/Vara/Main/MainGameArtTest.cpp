// The game content a playable build holds names its icons: each skill the
// played character can use and the item the game server hands out name a
// texture the generated interface art holds, 64 x 64, that the image
// library reads back with the look it was drawn with.

#include <gtest/gtest.h>

#include <set>

#include "Engine/Gr/Img/ImgDecode.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentSchema.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/MapGen/MapGenUiArt.h"

namespace {

class MainGameArt : public ContentArchiveTest {};

TEST_F(MainGameArt, TheSkillsAndTheItemNameIconsTheInterfaceArtHolds) {
    std::vector<ContentSetFile> files;
    ASSERT_TRUE(ContentSetGameFiles(&files));
    std::set<uint32_t> packs;
    for (unsigned i = 0; i < CONTENT_COMMON_FILES; ++i)
        packs.insert(ContentCommonFileId(i));
    for (const ContentSetFile& file : files) {
        if (!packs.count(file.baseId))
            continue;  // the licence agreement's file
        TArray<uint8_t> bytes;
        bytes.Append(reinterpret_cast<const uint8_t*>(file.bytes.data()), static_cast<uint32_t>(file.bytes.size()));
        WriteBytes(file.baseId, bytes);
        m_names.push_back(Name(file.baseId));
    }
    ASSERT_TRUE(Load());
    const struct {
        const char* what;
        const void* record;
        uint32_t slot, icon;
    } named[] = {
        {"Mend", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_MEND), ContentSchema::SKILL_ICON_FILE,
         CONTENT_SET_ICON_MEND},
        {"Bolt", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_BOLT), ContentSchema::SKILL_ICON_FILE,
         CONTENT_SET_ICON_BOLT},
        {"Flare", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_FLARE), ContentSchema::SKILL_ICON_FILE,
         CONTENT_SET_ICON_FLARE},
        {"the pelt", ContentContext()->GetItemDef(CONTENT_SET_ITEM_PELT), ContentSchema::ITEM_ICON_FILE,
         CONTENT_SET_ICON_PELT},
    };
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    std::set<uint32_t> textures;
    ImgStartup();
    for (const auto& n : named) {
        ASSERT_NE(n.record, nullptr) << n.what;
        const char16_t* name = Text(n.record, n.slot);
        ASSERT_NE(name, nullptr) << n.what;
        unsigned stream = 0;
        EXPECT_EQ(FileConvertPathToId(name, &stream), n.icon) << n.what;
        const MapGenUiPiece* piece = nullptr;
        for (const MapGenUiPiece& p : pieces)
            if (p.fileId == n.icon)
                piece = &p;
        ASSERT_NE(piece, nullptr) << n.what << ": the interface art holds no file " << n.icon;
        EXPECT_EQ(piece->width, 64u);
        EXPECT_EQ(piece->height, 64u);
        const std::vector<uint8_t> dds = MapGenUiTexture(*piece, 1);
        ImgDecoder decoder;
        decoder.in = dds.data();
        decoder.inAvail = decoder.fileSize = static_cast<uint32_t>(dds.size());
        decoder.platform = TARGET_PLATFORM_WIN32;
        ImgDecodeInit(&decoder);
        EXPECT_EQ(ImgDecode(&decoder), IMG_DECODE_HEADER) << n.what;
        EXPECT_EQ(decoder.width, 64u);
        EXPECT_EQ(decoder.height, 64u);
        ImgDecodeFree(&decoder);
        textures.insert(piece->fileId);
        // A mark in the middle unlike the dark ground near the frame.
        const CMapGenNoise noise(1);
        const uint32_t middle = MapGenUiTexel(piece->look, 0.5f, 0.5f, noise);
        const uint32_t ground = MapGenUiTexel(piece->look, 0.12f, 0.12f, noise);
        EXPECT_NE(middle & 0xF0F0F0, ground & 0xF0F0F0) << n.what;
    }
    EXPECT_EQ(textures.size(), 4u) << "each its own icon";
}

}  // namespace
