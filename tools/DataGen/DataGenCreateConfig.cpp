// vl2-datagen: the character-creation configurations, one per playable
// race and sex, with the swatch dye colours their colour grids name: two
// presets, faces and hair styles of the composite tables, and two option
// groups for the appearance editor, Body (the height, the eyes' colour,
// the Thornel's markings) and Head (the face and the hair style as doll
// buttons, the nose's and the brow's sliders, the hair's colour), titled by
// the texts of DataGenAppearanceTexts.h.

#include <cstdio>
#include <cstring>

#include "Core/Basics/Str.h"
#include "Services/Token/Token.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Content/ContentWrite.h"
#include "tools/DataGen/DataGen.h"
#include "tools/DataGen/DataGenAppearanceTexts.h"

namespace {

using namespace Content;
using Pack = CContentPackBuilder;

constexpr const char16_t* CONFIG_RACES[5] = {u"Pellik", u"Grovak", u"Marren", u"Vessk", u"Thornel"};
constexpr const char* CONFIG_MODEL_PARTS[2] = {"face", "hair"};

uint64_t ConfigPartToken(const char* part, unsigned n) {
    char name[16];
    StrPrintf(name, sizeof name, "%s%c", part, static_cast<char>('a' + n));
    return Token64(name).Bits();
}

}  // namespace

namespace {

// The swatch dye colours the dye sets and the creation's colour grids name.
void AddSwatches(CContentPackBuilder* pack, uint32_t* swatches) {
    for (unsigned i = 0; i < DATAGEN_SWATCHES; ++i) {
        const uint8_t base[3] = {static_cast<uint8_t>(30 * i), static_cast<uint8_t>(255 - 30 * i), 128};
        const uint8_t shift[5] = {static_cast<uint8_t>(96 + 8 * i), 128, static_cast<uint8_t>(45 * i), 128, 128};
        char16_t name[48];
        StrPrintf(name, 48, u"Vl2.Common.Color.Swatch %u", i + 1);
        swatches[i] = pack->RecordOffset(pack->AddDyeColor(0, nullptr, name, base, shift, 1));
    }
}

// Without the palettes (a content that has none of the hair and eye
// palettes) the eyes' and the hair's colour grids are left out: a colour
// they set could not pass the appearance check.
void AddCreateConfigs(CContentPackBuilder* pack, const uint32_t* swatches, bool palettes, uint32_t (*records)[2]) {
    const uint32_t restricted[6] = {0, 0, 0, 0, 0, 1};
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
        pack->AddCreateColorPicker(pack->AddColorEntries(swatches, nullptr, DATAGEN_SWATCHES), DATAGEN_SWATCHES, 8, 1);
    const uint32_t dolls = pack->AddCreateDollButtons(3, 1);
    using namespace DataGenAppearanceTexts;
    for (uint32_t race = 0; race < 5; ++race) {
        for (uint32_t sex = 0; sex < 2; ++sex) {
            uint64_t faces[3], hair[3];
            for (unsigned n = 0; n < 3; ++n) {
                faces[n] = ConfigPartToken(CONFIG_MODEL_PARTS[0], n);
                hair[n] = ConfigPartToken(CONFIG_MODEL_PARTS[1], n);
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
            const uint32_t colourCount = (race == CHAR_RACE_THORNEL ? 1u : 0u) + (palettes ? 1u : 0u);
            const Pack::CreateGroup bodyGroups[2] = {
                {height, 1, nullptr, 0, TEXT_HEIGHT, TEXT_HEIGHT, 0, 0, 3},
                {palettes ? colours : colours + 1, colourCount, nullptr, 0, TEXT_COLOURS, TEXT_COLOURS, 0, 0, 4}};
            const Pack::CreateGroup headGroups[2] = {{face, 3, nullptr, 0, TEXT_FACE, TEXT_FACE, 0, 0, 5},
                                                     {hairs, palettes ? 2u : 1u, nullptr, 0, TEXT_HAIR, TEXT_HAIR, 0, 0, 6}};
            const Pack::CreateGroup groups[2] = {
                {nullptr, 0, bodyGroups, colourCount ? 2u : 1u, TEXT_BODY, TEXT_BODY, 0, Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED, 1},
                {nullptr, 0, headGroups, 2, TEXT_HEAD, TEXT_HEAD, 0,
                 Content::CHAR_CREATE_SUBGROUPS_FLAG_FRAMED | Content::CHAR_CREATE_SUBGROUPS_FLAG_CLOSE_UP, 2}};
            Pack::CreateConfig config;
            config.presets = presets, config.presetCount = 2;
            config.faces = faces, config.faceCount = 3;
            config.hair = hair, config.hairCount = 3;
            config.groups = groups, config.groupCount = 2;
            char16_t name[64];
            StrPrintf(name, 64, u"Vl2.Common.CharCreate.%s %s", CONFIG_RACES[race], sex ? u"Female" : u"Male");
            const uint32_t entry = pack->AddCreateConfig(0, nullptr, race * 2 + sex + 1, name, config);
            if (records)
                records[race][sex] = pack->RecordOffset(entry);
        }
    }
}

}  // namespace

void DataGenFillCreateConfigs(CContentPackBuilder* pack, bool palettes, uint32_t* swatchesOut, uint32_t (*records)[2]) {
    for (uint32_t type : {CONTENT_TYPE_CHAR_CREATE_CONFIG, CONTENT_TYPE_DYE_COLOR})
        pack->SetStandardTypeInfo(type);
    uint32_t swatches[DATAGEN_SWATCHES];
    AddSwatches(pack, swatches);
    AddCreateConfigs(pack, swatches, palettes, records);
    if (swatchesOut)
        std::memcpy(swatchesOut, swatches, sizeof swatches);
}

void DataGenFillPalettes(CContentPackBuilder* pack, const uint32_t* swatches,
                         std::initializer_list<const char16_t*> names) {
    pack->SetStandardTypeInfo(CONTENT_TYPE_DYE_SET);
    for (const char16_t* palette : names) {
        char16_t name[48];
        StrPrintf(name, 48, u"Vl2.Common.Color.%s", palette);
        pack->AddDyeSet(0, name, pack->AddColorEntries(swatches, nullptr, DATAGEN_SWATCHES), DATAGEN_SWATCHES);
    }
}
