// The game content a playable build holds names its icons: each skill the
// played character can use and the item the game server hands out name a
// texture the generated interface art holds, 64 x 64, that the image
// library reads back with the look it was drawn with. Its played map has a
// definition of its own.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Engine/Gr/D3d9/Gl/GlFormat.h"
#include "Engine/Gr/Img/ImgDecode.h"
#include "tests/Engine/Gr/Img/ImgDecodeTestSupport.h"
#include "Services/File3/FileId.h"
#include "Vara/Content/ContentSchema.h"
#include "tests/Vara/Content/ContentTestSupport.h"
#include "Vara/Audio/AuVaraContext.h"
#include "Vara/World/Combat/CmbtCliBuff.h"
#include "Vara/Char/Cli/CharCliRewardTrack.h"
#include "Vara/Char/CharRankRules.h"
#include "Vara/World/Wvw/WvwConst.h"
#include "Vara/World/Item/ItemConst.h"
#include "Vara/World/Layout/MlSchema.h"
#include "Vara/World/Mission/MsCliMap.h"
#include "Vara/World/Poi/PoiSchema.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectItem.h"
#include "Vara/Ui/Services/Common/Common.h"
#include "tests/Peers/VaraNetPeer.h"
#include "tools/DataGen/DataGenStarter.h"
#include "Vara/Ui/Widgets/SkillDescription/SdRoot.h"
#include "tools/ContentServer/ContentSet.h"
#include "tools/MapGen/MapGenAudioDefs.h"
#include "tools/MapGen/MapGenUiArt.h"
#include "tools/MapGen/MapGenPropArt.h"
#include "tools/DataGen/DataGenEffects.h"
#include "tests/Engine/ModelFileFormat/ModelTestFiles.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxDefTable.h"
#include "Vara/Effect/Cli/EfxKinds.h"
#include "Vara/Effect/Cli/EfxMaterial.h"
#include "Vara/Effect/Cli/EfxModel.h"

namespace {

class MainGameArt : public ContentArchiveTest {
protected:
    // The playable build's game packs, loaded.
    bool LoadGameFiles() {
        std::vector<ContentSetFile> files;
        if (!ContentSetGameFiles(&files))
            return false;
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
        return Load();
    }
};

// The played map is a public map like the map table says, no PvP game and
// no instance, with only the flag that counts its completion (its meters and
// progress), and names the audio script the game plays at its entry.
TEST_F(MainGameArt, ThePlayedMapIsAPublicMapWithItsAudioScript) {
    ASSERT_TRUE(LoadGameFiles());
    const void* mapDef = ContentContext()->GetMapDef(CONTENT_SET_PLAY_MAP_ID);
    ASSERT_NE(mapDef, nullptr);
    EXPECT_EQ(MissionMapDefGetType(mapDef), CONTENT_SET_PLAY_MAP_TYPE);
    EXPECT_TRUE(MapTypeIs5Or16(MissionMapDefGetType(mapDef)));
    EXPECT_FALSE(MapTypeIsInstance(MissionMapDefGetType(mapDef)));
    EXPECT_EQ(MissionMapDefGetFlags(mapDef), PoiSchema::MAP_FLAG_COMPLETION);
    EXPECT_EQ(MissionMapDefGetPvpType(mapDef), MissionMap::PVP_TYPES) << "not an activity (0) nor PvP";
    Au::AuAudioDef scripts[8];
    ASSERT_EQ(Au::AuMapDefAudioScripts(mapDef, scripts, 8), 1u);
    EXPECT_EQ(scripts[0].script, Token64(MAPGEN_MAP_AUDIO_HANDLE));
    ASSERT_NE(scripts[0].file, nullptr);
    EXPECT_EQ(FileConvertPathToId(scripts[0].file, nullptr), MAPGEN_MAP_AUDIO_SCRIPT_ID);
    EXPECT_EQ(ContentContext()->GetMapDef(CONTENT_SET_PLAY_MAP_ID + 1), nullptr);
}

// The played map names itself as the continent names it (the map info
// frame's title), and lists one reward track whose four tiers hand out the
// pelt, the megaphone, the pelt again and the chest key.
TEST_F(MainGameArt, ThePlayedMapIsNamedAndListsItsRewardTrack) {
    namespace RTS = CharRewardTrackSchema;
    using CharClient::ProgressContentElement, CharClient::ProgressContentSlot, CharClient::ProgressContentU32;
    ASSERT_TRUE(LoadGameFiles());
    const void* mapDef = ContentContext()->GetMapDef(CONTENT_SET_PLAY_MAP_ID);
    ASSERT_NE(mapDef, nullptr);
    EXPECT_EQ(ProgressContentU32(mapDef, MapLayoutSchema::MAP_DEF_NAME_TEXT), CONTENT_SET_TEXT_LABEL_COAST);
    ASSERT_EQ(ProgressContentU32(mapDef, RTS::MAP_TRACK_COUNT), 1u);
    const void* track = ProgressContentSlot(ProgressContentElement(mapDef, RTS::MAP_TRACKS, 0, 4), 0);
    ASSERT_EQ(track, ContentContext()->FindByDataId(Content::CONTENT_TYPE_REWARD_TRACK, CONTENT_SET_REWARD_TRACK_COAST));
    const uint32_t items[] = {CONTENT_SET_ITEM_PELT, CONTENT_SET_ITEM_MEGAPHONE, CONTENT_SET_ITEM_PELT,
                              CONTENT_SET_ITEM_CHEST_KEY};
    ASSERT_EQ(ProgressContentU32(track, RTS::TIER_COUNT), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        const void* tier = ProgressContentElement(track, RTS::TIERS, i, RTS::TIER_BYTES);
        EXPECT_EQ(ProgressContentU32(tier, RTS::TIER_THRESHOLD), 10 * (i + 1)) << i;
        EXPECT_EQ(ProgressContentSlot(tier, RTS::TIER_ITEM), ContentContext()->GetItemDef(items[i])) << i;
    }
}

TEST_F(MainGameArt, TheBuffsTheGamePeerAppliesAreBuffSkillsOfTheirCategories) {
    ASSERT_TRUE(LoadGameFiles());
    const struct {
        uint32_t skill, category, stacking;
    } buffs[] = {{CONTENT_SET_SKILL_MIGHT, 0, 1}, {CONTENT_SET_SKILL_BLEEDING, 2, 1},
                 {CONTENT_SET_SKILL_REGENERATION, 0, 0}};
    for (const auto& b : buffs) {
        const void* skill = ContentContext()->GetSkillDef(b.skill);
        ASSERT_NE(skill, nullptr) << b.skill;
        CombatClient::BuffRecord buff;
        ASSERT_TRUE(CombatClient::CmbtSkillGetBuff(skill, &buff)) << b.skill;
        EXPECT_EQ(buff.category, b.category);
        EXPECT_EQ(buff.stacking, b.stacking);
        EXPECT_EQ(CombatClient::CmbtSkillGetId(skill), b.skill);
    }
    CombatClient::BuffRecord none;
    EXPECT_FALSE(CombatClient::CmbtSkillGetBuff(ContentContext()->GetSkillDef(CONTENT_SET_SKILL_BOLT), &none));
}

TEST_F(MainGameArt, TheSkillsAndTheItemNameIconsTheInterfaceArtHolds) {
    ASSERT_TRUE(LoadGameFiles());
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
        {"the sword", ContentContext()->GetItemDef(CONTENT_SET_ITEM_SWORD), ContentSchema::ITEM_ICON_FILE,
         CONTENT_SET_ICON_SWORD},
        {"the spear", ContentContext()->GetItemDef(CONTENT_SET_ITEM_SPEAR), ContentSchema::ITEM_ICON_FILE,
         CONTENT_SET_ICON_SPEAR},
        {"Might", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_MIGHT), ContentSchema::SKILL_ICON_FILE,
         CONTENT_SET_ICON_MIGHT},
        {"Bleeding", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_BLEEDING), ContentSchema::SKILL_ICON_FILE,
         CONTENT_SET_ICON_BLEEDING},
        {"Regeneration", ContentContext()->GetSkillDef(CONTENT_SET_SKILL_REGENERATION),
         ContentSchema::SKILL_ICON_FILE, CONTENT_SET_ICON_REGENERATION},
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
    EXPECT_EQ(textures.size(), std::size(named)) << "each its own icon";
}

// Bolt's tooltip lines show icons the interface art holds: its damage and
// reach facts their kinds', its bleeding the buff's own.
TEST_F(MainGameArt, BoltsDescriptionLinesShowIconsTheInterfaceArtHolds) {
    ASSERT_TRUE(LoadGameFiles());
    const std::vector<Ui::SdFactView> facts = Ui::SdRootShownFacts(ContentContext()->GetSkillDef(CONTENT_SET_SKILL_BOLT));
    const uint32_t want[] = {CONTENT_SET_ICON_FACT_DAMAGE, CONTENT_SET_ICON_BLEEDING, CONTENT_SET_ICON_FACT_RANGE};
    ASSERT_EQ(facts.size(), std::size(want));
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    for (size_t i = 0; i < facts.size(); ++i) {
        unsigned stream = 0;
        const uint32_t icon = FileConvertPathToId(Ui::SdFactGetIcon(facts[i]).c_str(), &stream);
        EXPECT_EQ(icon, want[i]) << i;
        bool held = false;
        for (const MapGenUiPiece& p : pieces)
            held = held || p.fileId == icon;
        EXPECT_TRUE(held) << "the interface art holds no file " << icon;
    }
    bool holdsDefault = false;
    for (const MapGenUiPiece& p : pieces)
        holdsDefault = holdsDefault || p.fileId == Ui::SD_FACT_DEFAULT_ICON;
    EXPECT_TRUE(holdsDefault);
}

// The pelt the game server hands out has its name in the language pack and
// a vendor value (its tooltip's name row and value), and the played map
// names the loading art the generated interface art holds, at the load
// screen's 2:1.
TEST_F(MainGameArt, ThePeltIsNamedAndPricedAndThePlayedMapNamesItsLoadingArt) {
    ASSERT_TRUE(LoadGameFiles());
    const void* pelt = ContentContext()->GetItemDef(CONTENT_SET_ITEM_PELT);
    ASSERT_NE(pelt, nullptr);
    EXPECT_EQ(U32(static_cast<const uint8_t*>(pelt), ContentSchema::ITEM_NAME_TEXT), CONTENT_SET_TEXT_ITEM_PELT);
    ItemConstDef def;
    ASSERT_TRUE(ItemConstReadDef(pelt, &def));
    EXPECT_EQ(ItemConstGetVendorValue(def), CONTENT_SET_PELT_VALUE);
    const uint32_t art = MissionMapDefGetLoadingArt(ContentContext()->GetMapDef(CONTENT_SET_PLAY_MAP_ID));
    ASSERT_EQ(art, CONTENT_SET_LOADING_ART_COAST);
    const std::vector<MapGenUiPiece> pieces = MapGenUiPieces();
    const MapGenUiPiece* piece = nullptr;
    for (const MapGenUiPiece& p : pieces)
        if (p.fileId == art)
            piece = &p;
    ASSERT_NE(piece, nullptr) << "the interface art holds no file " << art;
    EXPECT_EQ(piece->width, 2 * piece->height);
    EXPECT_EQ(MissionMapDefGetLoadingArt(nullptr), 0u);
    // A character-select cell stands on its character's map's art; a map
    // the content does not hold gives the plain cell art.
    CharSummaryFields fields{};
    fields.mapId = CONTENT_SET_PLAY_MAP_ID;
    CharSelectSummary summary;
    CharSummaryWrite(fields, &summary);
    EXPECT_EQ(CharSelectItemMapArt(summary), art);
    fields.mapId = 0xFFFF;
    CharSummaryWrite(fields, &summary);
    EXPECT_EQ(CharSelectItemMapArt(summary), CHAR_SELECT_ITEM_MAP_ART);
}

// The select screen's cells show a character's elite specialization by its
// own icon, which the generated interface art holds; a character without
// one (Ilsa), or naming a specialization the content does not hold, shows
// its profession's.
TEST_F(MainGameArt, HerosCellShowsHisSpecializationsIcon) {
    ASSERT_TRUE(LoadGameFiles());
    const auto summaryOf = [](const std::u16string& name) {
        const std::string stored = LoginPeerDefaultSummary(name);
        CharSelectSummary summary;
        EXPECT_TRUE(CharSelectDecodeSummary(reinterpret_cast<const uint8_t*>(stored.data()),
                                            static_cast<uint32_t>(stored.size()), &summary));
        return summary;
    };
    const CharSelectSummary hero = summaryOf(u"Hero"), ilsa = summaryOf(u"Ilsa");
    ASSERT_EQ(hero.SpecializationId(), DATAGEN_HERO_SPECIALIZATION);
    const std::u16string own = Ui::UiCommonFileName(DATAGEN_HERO_SPECIALIZATION_ICONS[1]);
    ASSERT_NE(CharSelectItemIcon(hero), nullptr);
    EXPECT_EQ(std::u16string(CharSelectItemIcon(hero)), own);
    bool drawn = false;
    for (const MapGenUiPiece& piece : MapGenUiPieces())
        drawn |= piece.fileId == DATAGEN_HERO_SPECIALIZATION_ICONS[1];
    EXPECT_TRUE(drawn) << "the interface art holds the specialization's icon";
    const std::u16string ilsaIcon = CharSelectItemIcon(ilsa);
    EXPECT_EQ(ilsaIcon, std::u16string(Ui::UiCommonProfessionIcon(nullptr, ilsa.Profession(), 1)));
    // Hero's bytes naming no specialization, or one the content lacks: the
    // profession's icon.
    const std::u16string professionIcon = Ui::UiCommonProfessionIcon(nullptr, hero.Profession(), 1);
    for (const uint16_t specialization : {uint16_t{0}, uint16_t{999}}) {
        CharSelectSummary other = hero;
        BytesStoreLe16(other.bytes + CHAR_SUMMARY_AT_SPECIALIZATION, specialization);
        EXPECT_EQ(std::u16string(CharSelectItemIcon(other)), professionIcon) << specialization;
    }
}

// The account awards name the account's PvP and WvW ranks from the generated
// content: the PvP range holding the rank (rank 0 counts as 1) and the WvW
// rank definition the table holds from below the rank.
TEST_F(MainGameArt, TheAwardsFindTheRanksNamesInTheGeneratedContent) {
    ASSERT_TRUE(LoadGameFiles());
    const struct {
        uint32_t rank, pvpName, wvwTitle;
    } cases[] = {{0, CONTENT_SET_PVP_RANK_RANGES[0][3], 0},
                 {1, CONTENT_SET_PVP_RANK_RANGES[0][3], CONTENT_SET_WVW_RANK_ROWS[0][1]},
                 {19, CONTENT_SET_PVP_RANK_RANGES[1][3], CONTENT_SET_WVW_RANK_ROWS[0][1]},
                 {20, CONTENT_SET_PVP_RANK_RANGES[1][3], CONTENT_SET_WVW_RANK_ROWS[1][1]},
                 {80, CONTENT_SET_PVP_RANK_RANGES[2][3], CONTENT_SET_WVW_RANK_ROWS[1][1]},
                 {81, 0, CONTENT_SET_WVW_RANK_ROWS[1][1]},
                 {2000, 0, CONTENT_SET_WVW_RANK_ROWS[2][1]}};
    TArray<WvwRankEntry> table;
    ASSERT_TRUE(WvwConstBuildRankTable(&table));
    ASSERT_EQ(table.Count(), CONTENT_SET_WVW_RANKS);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rank);
        EXPECT_EQ(ConstCharPvpRankRangeName(c.rank), c.pvpName);
        if (c.rank) {
            EXPECT_EQ(WvwConstGetRankTitle(WvwConstGetRankDef(table, static_cast<int32_t>(c.rank))), c.wvwTitle);
        }
    }
}

// The bolt's impact is made for its own length, which a model effect takes
// from the animation it plays: the impact holds a model effect that names
// the rock and an animation the rock, as the world's art writes it, holds;
// no model effect of the impact plays none (it would end at once).
TEST_F(MainGameArt, TheBoltsImpactPlaysAnAnimationItsModelHolds) {
    ASSERT_TRUE(LoadGameFiles());
    EffectClient::EffectKindsRegister();
    const auto* bolt = static_cast<const uint8_t*>(ContentContext()->GetSkillDef(CONTENT_SET_SKILL_BOLT));
    ASSERT_NE(bolt, nullptr);
    uint32_t impact = 0;
    const uint32_t count = U32(bolt, ContentSchema::SKILL_EFFECT_COUNT);
    const uint8_t* entries =
        ContentArenaRange(U32(bolt, ContentSchema::SKILL_EFFECTS), count * ContentSchema::SKILL_EFFECT_BYTES);
    ASSERT_NE(entries, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = entries + i * ContentSchema::SKILL_EFFECT_BYTES;
        if (U32(entry, ContentSchema::SKILL_EFFECT_SLOT) == 13)
            impact = U32(entry, ContentSchema::SKILL_EFFECT_DEF);
    }
    EffectClient::CEffectDefTable table;
    const EffectClient::EffectDef* def = table.FindById(impact);
    ASSERT_NE(def, nullptr) << "impact " << impact;
    ASSERT_EQ(def->type, EffectClient::EFFECT_DEF_TYPE_COMPOUND);
    const auto* compound = def->Data<EffectClient::EffectCompoundData>();
    ASSERT_NE(compound, nullptr);

    // The rock's animations as the world's art writes the model.
    const std::vector<uint8_t> rock = MapGenModelFile(MapGenRockMesh(60, MAPGEN_ART_SEED + 30), MAPGEN_ART_ROCK_ID);
    CModelTestRead read(rock);
    ASSERT_TRUE(read.Ok());
    ASSERT_NE(read.chunks.anim, nullptr);
    ASSERT_NE(read.chunks.anim->bank, nullptr);
    std::set<uint64_t> held;
    for (uint32_t a = 0; a < read.chunks.anim->bank->animationsCount; ++a)
        held.insert(read.chunks.anim->bank->animations[a]->token);

    unsigned models = 0;
    for (const EffectClient::EffectDef* child : compound->first) {
        if (!child || child->type != EffectClient::EFFECT_DEF_TYPE_MODEL)
            continue;
        ++models;
        const auto* model = child->Data<EffectClient::EffectModelData>();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->file, nullptr);
        EXPECT_EQ(FileConvertPathToId(model->file, nullptr), MAPGEN_ART_ROCK_MODEL_ID) << "child " << child->id;
        EXPECT_NE(model->animation, 0u) << "child " << child->id;
        EXPECT_TRUE(held.count(model->animation)) << "child " << child->id << ": the rock holds no such animation";
    }
    EXPECT_GE(models, 1u);
}

// The hit's flush is red and the stun's daze yellow, as a player sees them
// (the colour word's bytes are red, green, blue, alpha), and each comes in
// and goes out over its fades: none of its colour at the weight it starts
// and ends at, all of it at full weight.
TEST_F(MainGameArt, TheHitsFlushIsRedTheStunsDazeYellowAndEachFadesInAndOut) {
    ASSERT_TRUE(LoadGameFiles());
    EffectClient::EffectKindsRegister();
    EffectClient::CEffectDefTable table;
    const struct {
        uint32_t id;
        uint8_t red, green, blue;
    } tints[] = {{DATAGEN_EFFECT_FLUSH, 0xFF, 0x30, 0x30}, {DATAGEN_EFFECT_DAZE, 0xFF, 0xD8, 0x20}};
    for (const auto& tint : tints) {
        const EffectClient::EffectDef* def = table.FindById(tint.id);
        ASSERT_NE(def, nullptr) << tint.id;
        ASSERT_EQ(def->type, EffectClient::EFFECT_DEF_TYPE_MATERIAL) << tint.id;
        const auto* data = def->Data<EffectClient::EffectMaterialData>();
        ASSERT_NE(data, nullptr) << tint.id;
        EXPECT_EQ(data->colour[0], tint.red) << tint.id;
        EXPECT_EQ(data->colour[1], tint.green) << tint.id;
        EXPECT_EQ(data->colour[2], tint.blue) << tint.id;
        EXPECT_GT(data->fadeInMs, 0u) << tint.id;
        EXPECT_GT(data->fadeOutMs, 0u) << tint.id;
        const float colour[4] = {data->colour[0] / 255.0f, data->colour[1] / 255.0f, data->colour[2] / 255.0f,
                                 data->colour[3] / 255.0f};
        float none[4], all[4];
        ASSERT_TRUE(EffectClient::EffectMaterialBlend(data->mode, colour, 1.0f, data->blendMin, none));
        ASSERT_TRUE(EffectClient::EffectMaterialBlend(data->mode, colour, 1.0f, data->blendMax, all));
        for (int c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(none[c], 0.0f) << tint.id << " channel " << c;
            EXPECT_FLOAT_EQ(all[c], colour[c]) << tint.id << " channel " << c;
        }
    }
}

}  // namespace

// The terrain reads the grounds as three channel planes: read back, each
// plane's level holds, channel by channel in the blend mask's order, what
// the grounds' DXT1 files decode to at that level (as the GL back end
// decodes them for a software rasteriser); the levels below the grounds'
// last 4 x 4 level are the box average of the level above, down to 1 x 1.
TEST(MainGroundPlanes, HoldTheDecodedGroundsChannelByChannel) {
    ImgStartup();
    std::vector<ImgDecoded> grounds;
    for (unsigned kind = 0; kind < 4; ++kind) {
        const CMapGenNoise noise(MAPGEN_ART_SEED + kind);
        grounds.push_back(ImgDecodeBytes(MapGenTextureDds(MAPGEN_ART_TEXTURE_SIDE, GR_FORMAT_DXT1,
                                                          [&](uint32_t x, uint32_t y) {
                                                              return MapGenGroundTexel(kind, noise, x, y);
                                                          })));
        ASSERT_EQ(grounds.back().result, IMG_DECODE_DONE) << kind;
        ASSERT_EQ(grounds.back().format, GR_FORMAT_DXT1);
    }
    const unsigned blockLevels = grounds[0].levels;
    ASSERT_EQ(blockLevels, 7u) << "256 down to 4";
    const std::vector<std::vector<uint8_t>> files = MapGenGroundPlanes();
    ASSERT_EQ(files.size(), 3u);
    for (unsigned c = 0; c < 3; ++c) {
        const ImgDecoded plane = ImgDecodeBytes(files[c]);
        ASSERT_EQ(plane.result, IMG_DECODE_DONE) << c;
        ASSERT_EQ(plane.format, GR_FORMAT_ARGB_8888);
        ASSERT_EQ(plane.width, MAPGEN_ART_TEXTURE_SIDE);
        ASSERT_EQ(plane.levels, 9u) << "down to 1 x 1";
        unsigned wrong = 0;
        for (unsigned l = 0; l < blockLevels; ++l) {
            const uint32_t s = MAPGEN_ART_TEXTURE_SIDE >> l, blocks = s / 4;
            const uint32_t* texels = reinterpret_cast<const uint32_t*>(plane.Bits()[l]);
            for (unsigned kind = 0; kind < 4; ++kind) {
                // Grass, dirt, rock, sand in red, green, blue, alpha.
                const unsigned shift = kind == 3 ? 24 : 16 - 8 * kind;
                for (uint32_t b = 0; b < blocks * blocks; ++b) {
                    uint8_t bgra[16][4];
                    GlDecodeDxtBlock(D3DFMT_DXT1, grounds[kind].Bits()[l] + 8 * b, bgra);
                    for (uint32_t i = 0; i < 16; ++i) {
                        const uint32_t x = b % blocks * 4 + i % 4, y = b / blocks * 4 + i / 4;
                        wrong += (texels[y * s + x] >> shift & 0xFF) != bgra[i][2 - c];
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << "plane " << c;
        for (unsigned l = blockLevels; l < plane.levels; ++l) {
            const uint32_t s = MAPGEN_ART_TEXTURE_SIDE >> l;
            const uint32_t* up = reinterpret_cast<const uint32_t*>(plane.Bits()[l - 1]);
            const uint32_t* texels = reinterpret_cast<const uint32_t*>(plane.Bits()[l]);
            for (uint32_t t = 0; t < s * s; ++t)
                for (unsigned byte = 0; byte < 4; ++byte) {
                    const uint32_t x = t % s * 2, y = t / s * 2, row = 2 * s;
                    const uint32_t sum = (up[y * row + x] >> 8 * byte & 0xFF) + (up[y * row + x + 1] >> 8 * byte & 0xFF) +
                                         (up[(y + 1) * row + x] >> 8 * byte & 0xFF) +
                                         (up[(y + 1) * row + x + 1] >> 8 * byte & 0xFF);
                    EXPECT_EQ(texels[t] >> 8 * byte & 0xFF, (sum + 2) / 4) << "plane " << c << " level " << l;
                }
        }
    }
}
