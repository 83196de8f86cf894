// Appearance bytes against a creation configuration, dye sets and composite
// race tables written by the project's writers: the model appearance, the
// appearance check, colour pickers, dye sets and creation companions.

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Composite/Data/CpsWrite.h"
#include "Vara/Content/ContentConfig.h"
#include "Vara/Content/ContentValue.h"
#include "tests/Support/LogCapture.h"
#include "tests/Vara/Content/ContentTestSupport.h"

namespace {

using namespace Content;
using namespace ContentSchema;
using Pack = CContentPackBuilder;

// Tests how a character's appearance bytes become a model appearance, how they are checked, and
// how dye sets, colour pickers and companions are looked up. Build prepares two sources that must
// agree: a content pack with creation configurations, and composite race tables that list the
// styles a byte can pick. The code under test reaches a configuration through this table, whose
// cells hold arena offsets and so can be filled only after the pack is loaded. Tests then take a
// valid byte array, change a byte or two, and compare the outcome.
class AppearanceConfig final : public IContentConfigTable {
public:
    // The pointer leads into the map, where it stays valid while other entries are added. Null
    // stands for an entry without a configuration, a case the tests use for race and sex pairs
    // that Build leaves out.
    const ContentValueCell* GetValue(uint32_t entry) override {
        const auto found = values.find(entry);
        return found == values.end() ? nullptr : &found->second;
    }
    std::map<uint32_t, ContentValueCell> values;
};

// Copies the four words just as they lie in memory. Taking an array reference of size 4 rejects a
// longer list at compile time.
Guid WordsGuid(const uint32_t (&words)[4]) {
    Guid guid;
    std::memcpy(&guid, words, sizeof guid);
    return guid;
}

constexpr uint8_t NEUTRAL[5] = {128, 128, 0, 128, 128};
// Differs from NEUTRAL in the first byte alone, which the tests read back as brightness: (192 -
// 128) / 128 = 0.5, against 0 for 128.
constexpr uint8_t BRIGHT[5] = {192, 128, 0, 128, 128};
// Stored red first. The picker hands its result out blue first, so this colour comes back from it
// as 50, 100, 200.
constexpr uint8_t BASE_A[3] = {200, 100, 50};
constexpr uint8_t BASE_B[3] = {10, 20, 30};

class CharAppearance : public ContentArchiveTest {
protected:
    void SetUp() override {
        ContentArchiveTest::SetUp();
        // Registered while still empty; Build adds the cells after loading.
        ContentConfigSetTable(&m_config);
        Build();
    }
    void TearDown() override {
        // The global table pointer must be cleared before the fixture and its m_config are
        // destroyed, or it would dangle.
        ContentConfigSetTable(nullptr);
        CompositeDataUnload();
        ContentArchiveTest::TearDown();
    }

    // Must return void, because ASSERT_TRUE leaves with a plain return. A failed write or load
    // ends Build early, and GoogleTest then skips the test body but still runs TearDown.
    void Build() {
        Pack pack(0);
        for (uint32_t type : {CONTENT_TYPE_CHAR_CREATE_CONFIG, CONTENT_TYPE_COMPANION, CONTENT_TYPE_DYE_SET,
                              CONTENT_TYPE_DYE_COLOR, CONTENT_TYPE_CONFIGURATION})
            pack.SetStandardTypeInfo(type);
        pack.AddNamespace(u"Global", 0, CONTENT_NO_OFFSET);
        // Dye colours A (neutral), B (brighter) and C; the picker's fixed records.
        const uint32_t a = pack.RecordOffset(pack.AddDyeColor(0, nullptr, u"Colors.A", BASE_A, NEUTRAL, 1));
        const uint32_t b = pack.RecordOffset(pack.AddDyeColor(0, nullptr, u"Colors.B", BASE_B, BRIGHT, 1));
        // C is the starter set's restricted third entry, so that set has two free colours for the
        // check to accept.
        const uint32_t c = pack.RecordOffset(pack.AddDyeColor(0, nullptr, u"Colors.C", BASE_B, NEUTRAL, 0));
        const Guid baseGuid = WordsGuid({0x869B313A, 0x4C4094DB, 0xDFA285AA, 0x19F6DA05});
        const Guid shiftGuid = WordsGuid({0xD07E23E0, 0x48C0E3F1, 0x9826B486, 0xD56AC216});
        // For a race without a picker, this record supplies the base bytes and the next one the
        // shift. Their other halves differ, so taking both parts from one record would change the
        // expected result.
        pack.AddDyeColor(0, &baseGuid, nullptr, BASE_A, NEUTRAL, 1);
        pack.AddDyeColor(0, &shiftGuid, nullptr, BASE_B, BRIGHT, 1);
        // Dye sets: the starter set has a restricted third colour.
        const uint32_t abc[3] = {a, b, c}, restricted[3] = {0, 0, 1}, ba[2] = {b, a};
        pack.AddDyeSet(0, u"Vl2.Common.Color.Dye Set Starter", pack.AddColorEntries(abc, restricted, 3), 3);
        pack.AddDyeSet(0, u"Vl2.Common.Color.Dye Set Thornel HairMask2", pack.AddColorEntries(&c, nullptr, 1), 1);
        // The count of 2 takes just A and B from the array, so hair colour index 2 is out of range
        // for the check and wraps to A in the model.
        pack.AddDyeSet(0, u"Vl2.Common.Color.Hair", pack.AddColorEntries(abc, nullptr, 2), 2);
        pack.AddDyeSet(0, u"Vl2.Common.Color.Eye", pack.AddColorEntries(&b, nullptr, 1), 1);
        pack.AddDyeSet(0, u"Vl2.Common.Color.Pattern", pack.AddColorEntries(ba, nullptr, 2), 2);

        // Companions: two of the configuration, one fixed record of type 5 and
        // a second-choice record of the wrong type.
        m_companions[0] = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_COMPANION, 0, nullptr, 0, 1, nullptr, nullptr));
        m_companions[1] = pack.RecordOffset(pack.AddStandardRecord(CONTENT_TYPE_COMPANION, 0, nullptr, 0, 2, nullptr, nullptr));
        uint32_t words[4];
        // Asking the code for the guid keeps the pack in step with the table that the lookup
        // itself uses.
        ConstCharCompanionGuid(5, 0, words);
        const Guid fixedGuid = WordsGuid({words[0], words[1], words[2], words[3]});
        pack.AddStandardRecord(CONTENT_TYPE_COMPANION, 0, &fixedGuid, 0, 3, nullptr, nullptr);
        ConstCharCompanionGuid(5, 1, words);
        const Guid wrongGuid = WordsGuid({words[0], words[1], words[2], words[3]});
        // A dye set stored under a companion guid: the guid exists, but the lookup must refuse the
        // record for its type.
        pack.AddStandardRecord(CONTENT_TYPE_DYE_SET, 0, &wrongGuid, 0, 4, nullptr, nullptr);

        // Vessk male: two presets, faces, hair, sliders for bytes 3, 7 and 28.
        const Pack::CreatePreset presets[2] = {{1, Token64("presetone").Bits(), u"Preset One", {0.5f, 1.5f}, 11},
                                               {2, Token64("presettwo").Bits(), u"Preset Two", {2.0f, 3.0f}, 22}};
        // Face tokens can carry a two-digit number: byte 12 = 1 with byte 13 = 3 selects faceb03.
        // With byte 13 = 0 the face is not among these two, and the check fails at 12.
        const uint64_t faces[2] = {Token64("facea").Bits(), Token64("faceb03").Bits()};
        // Only hairlong is offered, although the race table also has hairshort in front of it.
        // That lets the check tell a style that exists from one that may be chosen.
        const uint64_t hair[1] = {Token64("hairlong").Bits()};
        // The last two tokens are the bone's negative and positive sides. The value is min + (max
        // - min) * byte / steps, so byte 2 gives -1 + 2 * 2 / 10 = -0.6.
        const uint32_t brow = pack.AddCreateSlider({10, -1.0f, 1.0f, CHAR_CREATE_SLIDER_TARGET_BONE,
                                                    0, Token64("browdown").Bits(), Token64("browup").Bits()});
        // A morph slider uses the first token instead. Byte 7 = 4 is its last step and gives the
        // full 2.0.
        const uint32_t nose = pack.AddCreateSlider({4, 0.0f, 2.0f, CHAR_CREATE_SLIDER_TARGET_MORPH,
                                                    Token64("nosewide").Bits(), 0, 0});
        // Byte 28 = 10 is halfway through the 20 steps: 0.9 + 0.2 * 10 / 20 = 1.0.
        const uint32_t scale = pack.AddCreateSlider({20, 0.9f, 1.1f, CHAR_CREATE_SLIDER_TARGET_SCALAR, 0, 0, 0});
        // A bone slider with only its negative side, on byte 8.
        const uint32_t jaw = pack.AddCreateSlider({4, -1.0f, 1.0f, CHAR_CREATE_SLIDER_TARGET_BONE, 0,
                                                   Token64("jawdown").Bits(), 0, 301, 302});
        const uint32_t dolls = pack.AddCreateDollButtons(3, 2);
        // The leading number of an option is not the byte position, and the distance between them
        // varies: 10 edits byte 7, but 2 edits byte 3 and 24 edits byte 28. The 77 is a caption.
        const Pack::CreateOption childOptions[3] = {{10, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, nose, 77},  // byte 7
                                                    {11, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, jaw},       // byte 8
                                                    {5, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, dolls}};
        const Pack::CreateGroup child = {childOptions, 3, nullptr, 0, 201, 202, 2, 0, 0};
        const Pack::CreateOption options[2] = {{2, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, brow},     // byte 3
                                               {24, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, scale}};  // byte 28
        // After the child list come title, tooltip, the group's own flags (1), the flags of its
        // child list (3) and the icon (9). The two flag values differ so that the decoding test
        // can tell them apart.
        const Pack::CreateGroup groups[1] = {{options, 2, &child, 1, 101, 102, 1, 3, 9}};
        // faceb03 has the lower sort key, 10 against 20, yet is expected second after decoding:
        // entries keep the order in which they are written here.
        const Pack::CreateToken faceEntries[2] = {{Token64("facea").Bits(), 20, 1, 0, 1},
                                                  {Token64("faceb03").Bits(), 10, 2, 7, 5}};
        // Type 2 has numbers 1 and 3 with a gap at 2, which makes the downward search pass over a
        // missing number.
        const Pack::CreateCompanion companions[2] = {{2, 1, m_companions[0]}, {2, 3, m_companions[1]}};
        // Holds pointers to the local arrays above, so those must stay alive until AddCreateConfig
        // has run.
        Pack::CreateConfig vessk;
        vessk.presets = presets, vessk.presetCount = 2;
        vessk.faces = faces, vessk.faceCount = 2;
        vessk.faceEntries = faceEntries;
        vessk.hair = hair, vessk.hairCount = 1;
        vessk.groups = groups, vessk.groupCount = 1;
        vessk.companions = companions, vessk.companionCount = 2;
        const uint32_t vesskConfig = pack.RecordOffset(pack.AddCreateConfig(0, nullptr, 1, u"Create.Vessk Male", vessk));
        // Thornel female: a colour picker on byte 37 (A, B restricted) and a slider of 5 steps on byte 0.
        const uint32_t pickerRestricted[2] = {0, 1};
        // Two colours, A free and B restricted, so byte 37 = 1 passes only when restricted colours
        // are allowed.
        const uint32_t picker = pack.AddCreateColorPicker(pack.AddColorEntries(abc, pickerRestricted, 2), 2);
        const uint32_t face = pack.AddCreateSlider({5, 0.0f, 1.0f, CHAR_CREATE_SLIDER_TARGET_MORPH,
                                                    Token64("jaw").Bits(), 0, 0});
        const Pack::CreateOption thornelOptions[2] = {{32, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, picker},
                                                      {0, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, face}};
        const Pack::CreateGroup thornelGroups[1] = {{thornelOptions, 2, nullptr, 0}};
        Pack::CreateConfig thornel;
        thornel.groups = thornelGroups, thornel.groupCount = 1;
        const uint32_t thornelConfig =
            pack.RecordOffset(pack.AddCreateConfig(0, nullptr, 2, u"Create.Thornel Female", thornel));
        WritePacks({&pack});
        ASSERT_TRUE(Load());
        // The loaded address of a record minus its offset in the pack gives the address where the
        // pack's offsets start. Adding any other pack offset then gives that record's address,
        // which is how the companion test names its expected records.
        const uint8_t* base = static_cast<const uint8_t*>(ContentContext()->FindByNameAndType(
                                  CONTENT_TYPE_CHAR_CREATE_CONFIG, ContentName(u"Create.Vessk Male"))) -
                              vesskConfig;
        // The entries under which the code looks for race 3, sex 0 and race 4, sex 1. Other pairs
        // stay without a configuration.
        for (const auto& [entry, record] : {std::pair{47u, vesskConfig}, std::pair{48u, thornelConfig}}) {
            ContentValueCell cell = ContentValueInit(CONTENT_TYPE_CHAR_CREATE_CONFIG);
            const uint32_t offset = ContentArenaOffsetOf(base + record);
            // The cell stores a 4-byte arena offset, not a pointer.
            std::memcpy(cell.payload, &offset, 4);
            m_config.values[entry] = cell;
        }
        m_base = base;

        // The composite race tables of the two models.
        CCompositeDataBuilder composite;
        CompositeRaceImage& male = composite.AddRace(u"Vessk Male", ConstCharModelToken(3, 0));
        // Every use of the male reference comes before the second AddRace. Keep that order unless
        // the builder is known to leave earlier references valid when a race is added.
        for (const char* beard : {"beardone", "beardtwo"})
            male.beard.Add(Token64(beard).Bits());
        male.ears.Add(Token64("earsa").Bits());
        for (const char* f : {"facea", "faceb"})
            male.faces.Add(Token64(f).Bits());
        for (const char* h : {"hairshort", "hairlong"})
            male.hairStyles.Add(Token64(h).Bits());
        // The two patterns are identical because the tests look at the index alone: 0 and 1 exist,
        // 2 does not.
        male.skinPatterns.Add(PackCompositeSkinPatternV18{1, 2, 3, 4, 5, 6});
        male.skinPatterns.Add(PackCompositeSkinPatternV18{1, 2, 3, 4, 5, 6});
        male.hairColorPalette = u"Vl2.Common.Color.Hair";
        male.eyeColorPalette = u"Vl2.Common.Color.Eye";
        male.skinPatternPalette = u"Vl2.Common.Color.Pattern";
        // This component makes byte 1 = 1 valid and the next makes byte 5 = 2 valid. Byte 1 = 2
        // and byte 5 = 1 ask for components that are not in the table, and the check stops there.
        composite.AddComponent(male, Token64("beardone01"), 4);
        composite.AddComponent(male, Token64("earsa02"), 7);
        CompositeRaceImage& female = composite.AddRace(u"Thornel Female", ConstCharModelToken(4, 1));
        // No palette names are set for this race, which is what the test of neutral default
        // colours depends on.
        female.faces.Add(Token64("thornface").Bits());
        female.hairStyles.Add(Token64("thornhair").Bits());
        TArray<uint8_t> bytes;
        ASSERT_TRUE(composite.Write(&bytes));
        ASSERT_TRUE(CompositeDataLoadImage(bytes.Data(), bytes.Count()));
    }

    // A valid Vessk male appearance.
    static std::vector<uint8_t> VesskMale() {
        // Bytes left at zero pass the check. Byte 16 = 0 is accepted although the first hair style
        // is not offered, while 2, which wraps to that same style, fails.
        std::vector<uint8_t> bytes(CHAR_APPEARANCE_BYTES, 0);
        // Byte 27 is the race and byte 29 the sex. Together they select both the configuration and
        // the race table, so changing either one shifts the meaning of the other bytes.
        bytes[27] = 3;
        bytes[29] = 0;
        // Byte 2 = 1 picks the second preset, byte 3 = 5 puts the brow slider in the middle, and
        // byte 7 = 4 puts the nose slider at its end.
        bytes[1] = 1, bytes[2] = 1, bytes[3] = 5, bytes[7] = 4;
        bytes[12] = 1, bytes[13] = 3;  // face b, number 3
        bytes[14] = 1, bytes[15] = 1, bytes[28] = 10, bytes[31] = 1;
        return bytes;
    }
    static std::vector<uint8_t> ThornelFemale() {
        std::vector<uint8_t> bytes(CHAR_APPEARANCE_BYTES, 0);
        bytes[27] = 4;
        bytes[29] = 1;
        return bytes;
    }

    AppearanceConfig m_config;
    // Offsets within the pack; they become addresses when added to m_base.
    uint32_t m_companions[2] = {};
    const uint8_t* m_base = nullptr;
};

TEST_F(CharAppearance, BytesFillTheModelAppearance) {
    std::vector<uint8_t> bytes = VesskMale();
    bytes[14] = 2;  // past the hair set's two colours: wraps to the first
    bytes[32] = 1;  // the eye set's single colour
    CharModelAppearance model;
    ASSERT_TRUE(ConstCharAppearanceToModel(bytes.data(), &model));
    EXPECT_EQ(model.raceToken, Token64("vesskm"));
    EXPECT_FLOAT_EQ(model.hairColor.brightness, 0.0f);     // colour A
    EXPECT_FLOAT_EQ(model.eyeColor.brightness, 0.5f);      // colour B
    EXPECT_FLOAT_EQ(model.skinColor.brightness, 0.5f);     // the starter set's B
    EXPECT_FLOAT_EQ(model.hairColor2.contrast, 1.0f);      // index 0 of the hair set: A
    EXPECT_EQ(model.presetWord, 22u);
    EXPECT_EQ(model.presetTexture, Token64("presettwo"));
    EXPECT_EQ(model.presetNameHash, StrHash(u"Preset Two"));
    EXPECT_FLOAT_EQ(model.presetValues[1], 3.0f);
    EXPECT_EQ(model.faceIndex, 1);
    EXPECT_EQ(model.faceNumber, 3);
    EXPECT_EQ(model.skinPatternIndex, 1);
    // 10 steps from -1 to 1 at 5 is 0: on the positive side, nothing on the negative.
    ASSERT_NE(model.boneScales.Get(Token64("browup")), nullptr);
    // Zero still creates an entry on the positive side, so the pointer exists and holds 0, while
    // the negative side has no entry.
    EXPECT_FLOAT_EQ(*model.boneScales.Get(Token64("browup")), 0.0f);
    EXPECT_EQ(model.boneScales.Get(Token64("browdown")), nullptr);
    EXPECT_FLOAT_EQ(*model.morphWeights.Get(Token64("nosewide")), 2.0f);  // the child group's slider
    EXPECT_FLOAT_EQ(model.scale, 1.0f);

    bytes[3] = 2;  // -0.6: the negative side takes 0.6
    CharModelAppearance lower;
    ASSERT_TRUE(ConstCharAppearanceToModel(bytes.data(), &lower));
    // With tokens for both sides, the negative bone receives the size of the value without its
    // sign.
    EXPECT_NEAR(*lower.boneScales.Get(Token64("browdown")), 0.6f, 1e-6f);
    EXPECT_EQ(lower.boneScales.Get(Token64("browup")), nullptr);

    bytes[29] = 2;  // no such sex: logged, nothing filled
    EXPECT_FALSE(ConstCharAppearanceToModel(bytes.data(), &lower));

    // A race whose sets hold no colours: every colour leaves the textures
    // as they are (a zero record would paint the character black).
    CharModelAppearance bare;
    ASSERT_TRUE(ConstCharAppearanceToModel(ThornelFemale().data(), &bare));
    for (const CompositeColor* color : {&bare.skinColor, &bare.hairColor, &bare.hairColor2, &bare.eyeColor,
                                        &bare.patternColor}) {
        EXPECT_FLOAT_EQ(color->contrast, 1.0f);
        EXPECT_FLOAT_EQ(color->saturation, 1.0f);
        EXPECT_FLOAT_EQ(color->lightness, 1.0f);
    }
}

TEST_F(CharAppearance, TheCheckStopsAtTheFirstBadPosition) {
    EXPECT_EQ(ConstCharCheckAppearance(VesskMale().data(), false), -1);
    EXPECT_EQ(ConstCharCheckAppearance(ThornelFemale().data(), false), -1);
    // Each row changes one byte of a valid appearance. failsAt is the position the check reports,
    // or -1 for a pass, and it can differ from the changed byte: clearing byte 13 is reported at
    // 12, where the face is chosen.
    const struct {
        bool thornel;
        uint32_t position;
        uint8_t value;
        int32_t failsAt;
        bool allowRestricted;
    } cases[] = {
        {false, 3, 10, -1, false},  {false, 3, 11, 3, false},   // slider steps
        {false, 6, 1, 6, false},                                 // no slider edits byte 6
        {false, 2, 2, 2, false},                                 // two presets
        {false, 1, 2, 1, false},                                 // beard two with number 2: no component
        {false, 4, 1, 4, false},                                 // one ear style
        {false, 5, 1, 5, false},  {false, 5, 2, -1, false},      // ears index 2 with number 2 exists
        {false, 13, 0, 12, false},                               // face b without its number
        {false, 16, 1, -1, false},  {false, 16, 2, 16, false},   // hair long is offered, short (2 wraps to 0) not
        {false, 14, 2, 14, false},                               // two hair colours
        {false, 15, 2, 15, false},  {false, 15, 2, -1, true},    // the restricted starter colour
        {false, 31, 2, 31, false},                               // two skin patterns
        {false, 28, 16, 28, false},                              // body skin numbers 0-15
        {false, 27, 5, 1, false},                                // no such race: the first set byte fails
        {false, 29, 1, 1, false},                                // no Vessk female configuration
        {true, 0, 5, -1, false},    {true, 0, 6, 0, false},      // the Thornel slider of byte 0
        {true, 37, 1, 37, false},   {true, 37, 1, -1, true},     // the picker's restricted colour
        {true, 37, 2, 37, true},                                 // two picker colours
        {false, 37, 1, 37, false},                               // others: a slider, none edits byte 37
    };
    for (const auto& c : cases) {
        // A new copy for each row, so changes do not add up.
        std::vector<uint8_t> bytes = c.thornel ? ThornelFemale() : VesskMale();
        bytes[c.position] = c.value;
        EXPECT_EQ(ConstCharCheckAppearance(bytes.data(), c.allowRestricted), c.failsAt)
            << c.position << " = " << int{c.value};
    }
    std::vector<uint8_t> bytes = VesskMale();
    // Past the two skin patterns, so the check fails. The validation still returns true, which
    // leaves the log line as the sign of the failure.
    bytes[31] = 9;
    CLogCapture log;
    EXPECT_TRUE(ConstCharValidateAppearance(4, bytes.data(), false));  // true either way, logged
    bool logged = false;
    for (const std::string& line : CLogCapture::Take())
        logged = logged || line.find("Bad character appearance data in Ranger / Vessk / Male") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(CharAppearance, ColorPickersDyeSetsAndGlowMasks) {
    uint8_t bgr[3];
    // The index wraps by the number of colours: 2 % 2 = 0, which is A. Restriction plays no part
    // in the wrap.
    ConstCharColorPickerShift(bgr, 4, 1, 2);  // two colours: index 2 is colour A, neutral
    EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 3), (std::vector<uint8_t>{50, 100, 200}));
    ConstCharColorPickerShift(bgr, 1, 0, 0);  // other races: A's base bytes, B's shift (brighter)
    // Red starts at 200, and the brighter shift takes it to the top of the byte range instead of
    // wrapping around. Blue, starting at 50, only has to rise.
    EXPECT_EQ(bgr[2], 255);
    EXPECT_GT(bgr[0], 50);
    const unsigned failures = DataCheckGetFailures();
    ConstCharColorPickerShift(bgr, 4, 0, 0);  // no Thornel male configuration: logged, black
    EXPECT_EQ(std::vector<uint8_t>(bgr, bgr + 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_GT(DataCheckGetFailures(), failures);

    const void* starter = ConstCharDyeSet(ConstCharModelToken(0, 1));
    ASSERT_NE(starter, nullptr);
    // Races 0 and 3 share the starter set, so the same pointer is expected; race 4 must get
    // another one.
    EXPECT_EQ(ConstCharDyeSet(ConstCharModelToken(3, 0)), starter);
    EXPECT_NE(ConstCharDyeSet(ConstCharModelToken(4, 0)), starter);
    EXPECT_EQ(ConstCharDyeSet(Token64("unknown")), nullptr);
    CompositeColor color;
    // Wraps over all three entries, the restricted one included: 4 % 3 = 1.
    EXPECT_TRUE(ConstCharDyeSetColor(2, 0, 4, &color));  // index 4 of 3: colour B
    EXPECT_FLOAT_EQ(color.brightness, 0.5f);
    EXPECT_FALSE(ConstCharDyeSetColor(5, 0, 0, &color));

    EXPECT_TRUE(ConstCharHasGlowMask(ConstCharModelToken(4, 0)));
    EXPECT_FALSE(ConstCharHasGlowMask(ConstCharModelToken(3, 1)));
    const char16_t* path = nullptr;
    Token64 token;
    ConstCharGlowMask(&path, &token, ConstCharModelToken(4, 1));
    EXPECT_NE(path, nullptr);
    EXPECT_EQ(token, Token64("glowMask"));
}

TEST_F(CharAppearance, CompanionsComeFromTheConfigurationOrFixedRecords) {
    // Numbers searched from index + 1 down to 1.
    EXPECT_EQ(ConstCharCompanionRecord(3, 2, 0, 2, 0), m_base + m_companions[1]);
    // Index 1 starts the search at number 2, which is absent, and settles on number 1.
    EXPECT_EQ(ConstCharCompanionRecord(3, 2, 0, 1, 0), m_base + m_companions[0]);
    EXPECT_EQ(ConstCharCompanionRecord(3, 4, 0, 1, 0), nullptr);
    // The flag takes type 5 from the fixed records, since the configuration lists companions of
    // type 2 only. The data id 3 checked below is the one Build gave that record.
    const void* fixed = ConstCharCompanionRecord(3, 5, 0, 1, CHAR_COMPANION_FIXED_B);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(BytesLoadLe32(static_cast<const uint8_t*>(fixed) + RECORD_DATA_ID), 3u);
    // Asks for the second-choice guid, whose record is a dye set, hence null.
    EXPECT_EQ(ConstCharCompanionRecord(3, 5, 0, 1, CHAR_COMPANION_FIXED_A | CHAR_COMPANION_SECOND), nullptr);
}

TEST(CharAppearanceList, EntriesStaySortedBySecondThenFirstWord) {
    ConstCharAppearanceList list;
    const uint32_t keys[][2] = {{5, 2}, {1, 9}, {7, 2}, {3, 1}, {5, 2}};
    // The second word goes into the upper half of the token, so order by second then first word is
    // the numeric order of the 64-bit value.
    for (const auto& key : keys)
        list.Set(Token64(uint64_t{key[1]} << 32 | key[0]), static_cast<float>(key[0]));
    ASSERT_EQ(list.Count(), 4u);  // the repeated key was overwritten
    const uint32_t order[][2] = {{3, 1}, {5, 2}, {7, 2}, {1, 9}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].key[0], order[i][0]);
        EXPECT_EQ(list[i].key[1], order[i][1]);
    }
    unsigned index;
    EXPECT_EQ(list.Find(6, 2, &index), nullptr);
    // A failed Find reports where the key belongs: (6, 2) goes after (5, 2) at 1 and before (7, 2)
    // at 2.
    EXPECT_EQ(index, 2u);
    // Insert is given the position from Find, which keeps the list sorted; (7, 2) moves up to 3.
    list.Insert(index, 6, 2).value = 6.0f;
    EXPECT_EQ(list[2].key[0], 6u);
    EXPECT_EQ(list[3].key[0], 7u);
}

}  // namespace

// A slider with only a negative bone token scales that bone by its value,
// sign and all: byte 1 of 4 steps over -1..1 is -0.5.
TEST_F(CharAppearance, ANegativeOnlyBoneSliderKeepsItsSignedValue) {
    // Byte 3 gives -1 + 2 * 3 / 4 = 0.5. Both signs land on jawdown, unlike the two-sided brow
    // slider, which divides them between two bones.
    for (const auto& [byte, expected] : {std::pair{1, -0.5f}, std::pair{3, 0.5f}}) {
        std::vector<uint8_t> bytes = VesskMale();
        bytes[8] = static_cast<uint8_t>(byte);
        CharModelDesc desc;
        ASSERT_TRUE(CharConstBuildModelDesc(bytes.data(), &desc));
        ASSERT_NE(desc.boneScales.Get(Token64("jawdown")), nullptr) << byte;
        EXPECT_FLOAT_EQ(*desc.boneScales.Get(Token64("jawdown")), expected) << byte;
        EXPECT_EQ(desc.boneScales.Get(Token64()), nullptr) << byte << ": no entry under the empty token";
    }
    // A fresh description: scale 1, nothing set.
    const CharModelDesc fresh;
    EXPECT_FLOAT_EQ(fresh.scale, 1.0f);
    // Counts cannot be negative, so a sum of 0 means that both lists are empty.
    EXPECT_EQ(fresh.boneScales.Count() + fresh.morphWeights.Count(), 0u);
    EXPECT_FLOAT_EQ(fresh.hairColor.brightness + fresh.eyeColor.saturation, 0.0f);
}

// The editor's view of the configuration: titles, flags, the child list's
// flags, options with captions and control data, and token entries in full.
TEST_F(CharAppearance, TheDecodedConfigurationKeepsTitlesFlagsAndEntries) {
    const Content::CharCreateConfigDef* def = ConstCharCreateConfigDef(3, 0);
    ASSERT_NE(def, nullptr);
    // The same pointer on a second call shows that the decoded result is kept and reused.
    EXPECT_EQ(def, ConstCharCreateConfigDef(3, 0)) << "decoded once";
    ASSERT_EQ(def->groupCount, 1u);
    const Content::CharCreateConfigGroup& top = def->groups[0];
    EXPECT_EQ(top.title, 101u);
    EXPECT_EQ(top.tooltip, 102u);
    EXPECT_EQ(top.flags, 1u);
    EXPECT_EQ(top.icon, 9u);
    ASSERT_NE(top.subgroups, nullptr);
    // These flags belong to the list of children and were given with the parent group; the child's
    // own flags are checked separately below.
    EXPECT_EQ(top.subgroups->flags, 3u);
    ASSERT_EQ(top.subgroups->count, 1u);
    const Content::CharCreateConfigGroup& child = top.subgroups->groups[0];
    EXPECT_EQ(child.flags, 2u);
    // A group without children has a null list, not an empty one, so callers must test the pointer
    // before reading its count.
    EXPECT_EQ(child.subgroups, nullptr);
    ASSERT_EQ(child.optionCount, 3u);
    EXPECT_EQ(child.options[0].caption, 77u);
    // An option's data carries no type of its own. The cast is right because Build made option 1 a
    // slider; other code has to go by the control type first.
    const auto* jaw = static_cast<const Content::CharCreateConfigSlider*>(child.options[1].data);
    ASSERT_NE(jaw, nullptr);
    EXPECT_EQ(jaw->steps, 4u);
    EXPECT_EQ(jaw->leftLabel, 301u);
    EXPECT_EQ(jaw->rightLabel, 302u);
    EXPECT_FLOAT_EQ(jaw->min, -1.0f);
    const auto* dolls = static_cast<const Content::CharCreateConfigDollButton*>(child.options[2].data);
    ASSERT_NE(dolls, nullptr);
    EXPECT_EQ(dolls->columns, 3u);
    EXPECT_EQ(dolls->rows, 2u);
    uint32_t count = 0;
    // Lists are asked for by appearance byte position: 12 for faces, 16 for hair.
    const Content::CharCreateConfigToken* faces = ConstCharCreateTokenList(def, 12, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(faces[1].token, Token64("faceb03").Bits());
    EXPECT_EQ(faces[1].sortKey, 10u);
    EXPECT_EQ(faces[1].value, 7u);
    EXPECT_EQ(faces[1].flags, 5u);
    const Content::CharCreateConfigToken* hair = ConstCharCreateTokenList(def, 16, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(hair[0].flags, 1u) << "a bare token is offered";
    EXPECT_EQ(ConstCharCreateTokenList(def, 31, &count), nullptr);
    // Position 31 has no token list, and the count left at 1 by the hair query must be reset along
    // with the null result.
    EXPECT_EQ(count, 0u);
    // The Thornel picker's colours, the restricted one flagged.
    const Content::CharCreateConfigDef* thornel = ConstCharCreateConfigDef(4, 1);
    ASSERT_NE(thornel, nullptr);
    // Build lists the picker as the first option of the first group, before the slider, so index 0
    // is the one to cast.
    const auto* picker = static_cast<const Content::CharCreateConfigColorPicker*>(thornel->groups[0].options[0].data);
    ASSERT_NE(picker, nullptr);
    ASSERT_EQ(picker->palette->count, 2u);
    EXPECT_EQ(picker->palette->entries[0].flag, 0u);
    EXPECT_EQ(picker->palette->entries[1].flag, 1u);
    EXPECT_EQ(picker->palette->entries[0].rgb[0], BASE_A[0]);
    EXPECT_EQ(ConstCharCreateConfigDef(0, 0), nullptr) << "no configuration for that race";
}
