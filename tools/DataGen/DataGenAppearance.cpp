// vl2-datagen: the character-appearance data. The content's first pack gets
// dye colours, the dye sets and palettes the appearance rules name, and one
// character-creation configuration per playable race and sex; the composite
// command writes the composite data file whose race tables match them.
//
//   dye colours  "Vl2.Common.Color.Swatch N" (N 1-8), their shifts spread over the bytes
//   skin tones   "Vl2.Common.Color.Skin Tone N" (N 1-6): light to dark, small shifts of the skin
//   dye sets     Starter (the skin tones, 6 restricted), Thornel HairMask2 (swatches 5-8),
//                Hair, Eye, Pattern, Skin (the swatches)
//   creation     "Vl2.Common.CharCreate.<Race> <Male|Female>" (data ids 1-10): two presets,
//                faces and hair styles of the composite tables, sliders for the nose (morph),
//                the brow (bone, both sides) and the height (byte 28); Thornel a colour picker;
//                for the appearance editor two groups, Body (height, colours) and Head (face
//                and hair styles as doll buttons, the hair's colour), titled by the texts of
//                DataGenAppearanceTexts.h
//   starter set  DataGenStarter.cpp
//   composite    models "<race>m" / "<race>f": three beards (not Thornel), two ears, three
//                faces, three hair styles, two skin patterns and a component per list entry

#include <cstdio>

#include "Services/File3/File.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Composite/Data/CpsColor.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenComposite.h"
#include "tools/DataGen/DataGenAppearanceTexts.h"

namespace {

using namespace Content;
using Pack = CContentPackBuilder;

constexpr const char16_t* GEN_RACES[5] = {u"Pellik", u"Grovak", u"Marren", u"Vessk", u"Thornel"};
constexpr const char* GEN_MODEL_PARTS[3] = {"face", "hair", "beard"};
constexpr unsigned GEN_SWATCHES = 8;

uint64_t PartToken(const char* part, unsigned n) {
    char name[16];
    StrPrintf(name, sizeof name, "%s%c", part, static_cast<char>('a' + n));
    return Token64(name).Bits();
}

}  // namespace

void DataGenFillAppearance(CContentPackBuilder* pack) {
    for (uint32_t type : {CONTENT_TYPE_CHAR_CREATE_CONFIG, CONTENT_TYPE_DYE_SET, CONTENT_TYPE_DYE_COLOR})
        pack->SetStandardTypeInfo(type);
    uint32_t swatches[GEN_SWATCHES];
    for (unsigned i = 0; i < GEN_SWATCHES; ++i) {
        const uint8_t base[3] = {static_cast<uint8_t>(30 * i), static_cast<uint8_t>(255 - 30 * i), 128};
        const uint8_t shift[5] = {static_cast<uint8_t>(96 + 8 * i), 128, static_cast<uint8_t>(45 * i), 128, 128};
        char16_t name[48];
        StrPrintf(name, 48, u"Vl2.Common.Color.Swatch %u", i + 1);
        swatches[i] = pack->RecordOffset(pack->AddDyeColor(0, nullptr, name, base, shift, 1));
    }
    DataGenFillSkinTones(pack);
    const uint32_t restricted[6] = {0, 0, 0, 0, 0, 1};
    pack->AddDyeSet(0, u"Vl2.Common.Color.Dye Set Thornel HairMask2", pack->AddColorEntries(swatches + 4, nullptr, 4),
                    4);
    for (const char16_t* palette : {u"Hair", u"Eye", u"Pattern", u"Skin"}) {
        char16_t name[48];
        StrPrintf(name, 48, u"Vl2.Common.Color.%s", palette);
        pack->AddDyeSet(0, name, pack->AddColorEntries(swatches, nullptr, GEN_SWATCHES), GEN_SWATCHES);
    }

    const uint32_t nose = pack->AddCreateSlider({10, 0.0f, 1.0f, CHAR_CREATE_SLIDER_TARGET_MORPH,
                                                 Token64("nosewidth").Bits(), 0, 0});
    const uint32_t brow = pack->AddCreateSlider({20, -1.0f, 1.0f, CHAR_CREATE_SLIDER_TARGET_BONE, 0,
                                                 Token64("browdown").Bits(), Token64("browup").Bits()});
    const uint32_t heightSlider = pack->AddCreateSlider({30, 0.9f, 1.1f, CHAR_CREATE_SLIDER_TARGET_SCALAR, 0, 0, 0});
    const uint32_t picker = pack->AddCreateColorPicker(pack->AddColorEntries(swatches + 2, restricted + 2, 4), 4, 4, 1);
    // The editor's colour grids (hair and eyes over the swatches, which the
    // hair and eye palettes hold too) and the doll buttons of the faces and
    // hair styles.
    const uint32_t swatchPicker =
        pack->AddCreateColorPicker(pack->AddColorEntries(swatches, nullptr, GEN_SWATCHES), GEN_SWATCHES, 8, 1);
    const uint32_t dolls = pack->AddCreateDollButtons(3, 1);
    using namespace DataGenAppearanceTexts;
    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            uint64_t faces[3], hair[3];
            for (unsigned n = 0; n < 3; ++n) {
                faces[n] = PartToken(GEN_MODEL_PARTS[0], n);
                hair[n] = PartToken(GEN_MODEL_PARTS[1], n);
            }
            const Pack::CreatePreset presets[2] = {{1, Token64("presetlight").Bits(), u"Light", {0.0f, 1.0f}, 1},
                                                   {2, Token64("presetdark").Bits(), u"Dark", {1.0f, 0.5f}, 2}};
            // Body: the height and the body's colours; head: the face and the hair.
            const Pack::CreateOption height[1] = {{24, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, heightSlider}};  // byte 28
            const Pack::CreateOption colours[2] = {
                {27, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, swatchPicker, TEXT_EYE_COLOR},  // byte 32
                {32, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, picker, TEXT_MARKINGS}};       // byte 37
            const Pack::CreateOption face[3] = {{5, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, dolls},  // bytes 12, 13
                                                {10, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, nose, TEXT_NOSE},     // byte 7
                                                {2, CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER, brow, TEXT_BROW}};     // byte 3
            const Pack::CreateOption hairs[2] = {
                {8, CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON, dolls},                           // bytes 16, 17
                {6, CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER, swatchPicker, TEXT_HAIR_COLOR}};  // byte 14
            const Pack::CreateGroup bodyGroups[2] = {
                {height, 1, nullptr, 0, TEXT_HEIGHT, TEXT_HEIGHT, 0, 0, 3},
                {colours, race == CHAR_RACE_THORNEL ? 2u : 1u, nullptr, 0, TEXT_COLOURS, TEXT_COLOURS, 0, 0, 4}};
            const Pack::CreateGroup headGroups[2] = {{face, 3, nullptr, 0, TEXT_FACE, TEXT_FACE, 0, 0, 5},
                                                     {hairs, 2, nullptr, 0, TEXT_HAIR, TEXT_HAIR, 0, 0, 6}};
            const Pack::CreateGroup groups[2] = {
                {nullptr, 0, bodyGroups, 2, TEXT_BODY, TEXT_BODY, 0, Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED, 1},
                {nullptr, 0, headGroups, 2, TEXT_HEAD, TEXT_HEAD, 0,
                 Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED | Content::CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP, 2}};
            Pack::CreateConfig config;
            config.presets = presets, config.presetCount = 2;
            config.faces = faces, config.faceCount = 3;
            config.hair = hair, config.hairCount = 3;
            config.groups = groups, config.groupCount = 2;
            char16_t name[64];
            StrPrintf(name, 64, u"Vl2.Common.CharCreate.%s %s", GEN_RACES[race], sex ? u"Female" : u"Male");
            pack->AddCreateConfig(0, nullptr, race * 2 + sex + 1, name, config);
        }
    }
    DataGenFillStarterSet(pack);
}

int DataGenComposite(const char* folder) {
    // The archive starts the platform, which the texture writer's memory needs.
    IFileSystem* archive = DataGenOpenArchive(folder);
    if (!archive)
        return 1;
    TArray<DataGenFile> files;
    if (!DataGenCompositeFiles(true, &files)) {
        std::fprintf(stderr, "vl2-datagen: the composite data could not be written\n");
        DataGenCloseArchive(archive);
        return 1;
    }
    uint64_t bytes = 0;
    for (const DataGenFile& file : files) {
        archive->Write(file.id, 0, file.bytes.Count(), file.bytes.Data(), 0, nullptr, nullptr);
        bytes += file.bytes.Count();
    }
    DataGenCloseArchive(archive);
    std::printf("vl2-datagen: the composite data of 10 models and %u source textures (%llu bytes) in %s/Vl2.dat "
                "(file %u)\n",
                files.Count() - 1, static_cast<unsigned long long>(bytes), folder, COMPOSITE_DATA_FILE_ID);
    return 0;
}
