// The appearance editor over an arbitrary appearance record and an
// arbitrary creation configuration: the 45 bytes go through the model
// description, and the editor shows the configuration's groups with their
// sliders, colour grids and doll grids; then the input's operations choose
// groups and dolls, turn the doll pages, change bytes behind the editor's
// back (the sex too, as a sex choice does), refresh and let frames pass.
// Nothing may crash, trip an assertion or leave the written bytes outside
// the record.
//
// Input: the 45 appearance bytes, the mode, the configuration (groups,
// their options and control data, the five token lists and the body list),
// then pairs of bytes (operation, argument) to the end.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Ui/Widgets/CharAppearance/CharAppearance.h"
#include "fuzz/FuzzReader.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/Vara/Ui/UiFuzzSupport.h"

namespace {

using namespace Content;

class CHost final : public ICharAppearanceOwner {
public:
    uint8_t bytes[CHAR_APPEARANCES] = {};
    uint32_t GetRace() override { return bytes[CHAR_APPEARANCE_INDEX_RACE]; }
    uint32_t GetSex() override { return bytes[CHAR_APPEARANCE_INDEX_SEX]; }
    void GetAppearanceData(uint8_t out[CHAR_APPEARANCES]) override { std::memcpy(out, bytes, CHAR_APPEARANCES); }
    void GetAppearanceDataForSex(uint8_t out[CHAR_APPEARANCES], uint32_t sex) override {
        std::memcpy(out, bytes, CHAR_APPEARANCES);
        out[CHAR_APPEARANCE_INDEX_SEX] = static_cast<uint8_t>(sex);
    }
    void GetDyeTargets(TArray<uint64_t>* out) override { out->Add(0xA0); }
    uint32_t GetDyeColor(uint32_t, uint32_t) override { return 0; }
    void SetDyeColor(uint32_t, uint32_t, uint32_t) override {}
    void SetDyePreview(bool) override {}
    void EnableDyePreviewToggle(bool) override {}
    void ResetPreviewOption(uint32_t) override {}
    void SetDyeMode(bool) override {}
    void SetAppearanceValue(uint32_t index, uint8_t value) override {
        if (index >= CHAR_APPEARANCES)
            std::abort();
        bytes[index] = value;
    }
    void SetCloseUp(bool) override {}
    void Refresh() override {}
};

// The configuration the input describes, kept in place while the editor
// reads it.
struct CConfig {
    static constexpr uint32_t GROUPS = 3, OPTIONS = 3, ENTRIES = 9;
    CharCreateConfigSlider sliders[GROUPS][OPTIONS] = {};
    CharCreateConfigColor colors[4] = {};
    CharCreateConfigPalette palette{};
    CharCreateConfigColorPicker pickers[GROUPS][OPTIONS] = {};
    CharCreateConfigDollButton dolls[GROUPS][OPTIONS] = {};
    CharCreateConfigOption options[GROUPS][OPTIONS] = {};
    CharCreateConfigGroup inner[GROUPS] = {};
    CharCreateConfigSubgroups subgroups[GROUPS] = {};
    CharCreateConfigGroup groups[GROUPS] = {};
    CharCreateConfigToken tokens[CHAR_CREATE_TOKEN_LISTS][ENTRIES] = {};
    CharCreateConfigBody bodies[ENTRIES] = {};
    CharCreateConfigDef def{};

    void Read(CFuzzReader& in) {
        static constexpr uint32_t ADJUSTMENTS[] = {0, 1, 3, 5, 8, 26, 39, 24, 10, 6, 2, 7};
        for (uint32_t c = 0; c < 4; ++c)
            colors[c] = {nullptr, in.Byte(), {in.Byte(), in.Byte(), in.Byte()}, in.Byte() & 1u};
        palette = {{0, 0, 0}, colors, in.Byte() % 5u};
        def.groupCount = in.Byte() % (GROUPS + 1);
        def.groups = groups;
        for (uint32_t g = 0; g < def.groupCount; ++g) {
            const uint32_t count = in.Byte() % (OPTIONS + 1);
            for (uint32_t o = 0; o < count; ++o) {
                const uint8_t adjustment = in.Byte();
                CharCreateConfigOption& option = options[g][o];
                option.adjustmentType =
                    adjustment < 0xF0 ? ADJUSTMENTS[adjustment % (sizeof ADJUSTMENTS / sizeof *ADJUSTMENTS)] : adjustment;
                option.caption = in.Byte();
                option.controlType = in.Byte() % 5u;
                switch (option.controlType) {
                case CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER:
                    sliders[g][o] = {in.Byte(), 0, 0, in.Float(), in.Float()};
                    option.data = &sliders[g][o];
                    break;
                case CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER:
                    pickers[g][o] = {&palette, in.Byte() % 6u, in.Byte() % 6u};
                    option.data = &pickers[g][o];
                    break;
                case CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON:
                    dolls[g][o] = {in.Byte() % 6u, in.Byte() % 6u};
                    option.data = &dolls[g][o];
                    break;
                default: option.data = nullptr; break;
                }
            }
            const uint8_t shape = in.Byte();
            groups[g] = {g + 1, options[g], count, nullptr, 10 + g, 20 + g, static_cast<uint8_t>(shape & 3u)};
            if (shape & 4u) {
                // The options one level down, the top group a header only.
                inner[g] = groups[g];
                inner[g].flags = static_cast<uint8_t>(shape >> 3 & 3u);
                subgroups[g] = {shape >> 5 & 3u, &inner[g], 1};
                groups[g].subgroups = &subgroups[g];
                if (shape & 0x80u)
                    groups[g].options = nullptr, groups[g].optionCount = 0;
            }
        }
        for (uint32_t l = 0; l < CHAR_CREATE_TOKEN_LISTS; ++l) {
            def.tokenCounts[l] = in.Byte() % (ENTRIES + 1);
            def.tokens[l] = def.tokenCounts[l] ? tokens[l] : nullptr;
            for (uint32_t e = 0; e < def.tokenCounts[l]; ++e) {
                const uint64_t low = in.Word();
                tokens[l][e] = {in.Byte(), in.Byte(), low | uint64_t{in.Word()} << 32, in.Byte(), in.Byte() & 7u};
            }
        }
        def.bodyCount = in.Byte() % (ENTRIES + 1);
        def.bodies = def.bodyCount ? bodies : nullptr;
        for (uint32_t e = 0; e < def.bodyCount; ++e)
            bodies[e] = {in.Word(), in.Word(), in.Byte() & 7u};
    }
};

CConfig* s_config = nullptr;
const CharCreateConfigDef* FuzzConfig(uint32_t, uint32_t) { return s_config ? &s_config->def : nullptr; }
bool FuzzDyeData(Token64, uint64_t token, CharAppearanceDyeData* out) {
    if (token != 0xA0)
        return false;
    *out = {9, {0, 5, 6, 7}};
    return true;
}
const CharCreateConfigPalette* FuzzDyePalette() { return s_config ? &s_config->palette : nullptr; }

template <class T>
T* ChildOf(uint32_t parent, uint32_t code) {
    const uint32_t frame = parent ? FrameGetChild(parent, code) : 0;
    return frame ? static_cast<T*>(FrameGetInstance(frame)) : nullptr;
}

// The settings panel's doll grids, in order.
std::vector<CCharAppearanceDollButtons*> DollGrids(CCharAppearance* editor) {
    std::vector<CCharAppearanceDollButtons*> grids;
    const CCharAppearanceSettings* settings = editor->Settings();
    if (!settings)
        return grids;
    for (uint32_t code = CHAR_APPEARANCE_FIRST_OPTION; code < CHAR_APPEARANCE_FIRST_OPTION + 16; ++code) {
        auto* option = ChildOf<CCharAppearanceOption>(settings->m_frameId, code);
        if (!option || option->IsDyeChannel() || !option->Option() ||
            option->Option()->controlType != CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON)
            continue;
        if (auto* grid = ChildOf<CCharAppearanceDollButtons>(option->m_frameId, CHAR_APPEARANCE_OPTION_CONTROL))
            grids.push_back(grid);
    }
    return grids;
}

// Every group of the configuration, the sub-groups after their header.
std::vector<const CharCreateGroup*> Groups(const CConfig& config) {
    std::vector<const CharCreateGroup*> groups;
    for (uint32_t g = 0; g < config.def.groupCount; ++g) {
        groups.push_back(&config.groups[g]);
        if (config.groups[g].subgroups)
            groups.push_back(&config.inner[g]);
    }
    return groups;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSeedsIfAsked([](CFuzzSeeds& seeds) {
        // A Vessk of sex 0, a change; one group of a doll grid of 2 x 2 over
        // five hair styles, then chosen, paged and the sex switched.
        FuzzBytes seed(CHAR_APPEARANCES, 0);
        seed[CHAR_APPEARANCE_INDEX_RACE] = 2;
        seed.push_back(1);  // mode
        for (int c = 0; c < 4; ++c)
            seed.insert(seed.end(), {uint8_t(11 + c), 200, 30, 30, 0});
        seed.push_back(4);                                            // palette entries
        seed.insert(seed.end(), {1, 3, 4, 7, 1, 2, 2, 0});           // one group: hair dolls 2 x 2
        seed.insert(seed.end(), {0, 0, 0, 5});                       // token lists 0, 4, 12 empty; 16 has five
        for (uint8_t e = 0; e < 5; ++e)
            seed.insert(seed.end(), {e, 0, 0, 0, 1, 0, 0, 0, uint8_t(50 - e), 0, e, uint8_t(e == 4 ? 5 : 1)});
        seed.insert(seed.end(), {0, 0});                              // list 31, bodies
        seed.insert(seed.end(), {0, 0, 1, 3, 2, 2, 3, 0, 4, 1, 1, 0, 5, 5});
        seeds.Add(seed);
        // A creation with a slider group, a colour group and a body grid.
        FuzzBytes second(CHAR_APPEARANCES, 3);
        second[CHAR_APPEARANCE_INDEX_RACE] = 1;
        second[CHAR_APPEARANCE_INDEX_SEX] = 1;
        second.push_back(0);
        for (int c = 0; c < 4; ++c)
            second.insert(second.end(), {uint8_t(21 + c), 30, 200, 30, uint8_t(c & 1)});
        second.push_back(3);
        second.insert(second.end(), {3, 2, 7, 0, 2, 9, 0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F, 6, 0, 3, 4, 2, 4});
        second.insert(second.end(), {1, 1, 5, 1, 3, 1, 0x24});
        second.insert(second.end(), {0, 0, 0, 0, 0, 4});
        for (uint8_t e = 0; e < 4; ++e)
            second.insert(second.end(), {uint8_t(e * 3), 0, 0, 0, e, 0, 0, 0, uint8_t(e & 1 ? 1 : 5)});
        second.insert(second.end(), {0, 0, 0, 1, 1, 0, 2, 1, 4, 0, 5, 3});
        seeds.Add(second);
    });
    UiFuzzStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CFuzzReader in(data, size);
    CHost host;
    in.Bytes(host.bytes, CHAR_APPEARANCES);
    // The model description takes any record: a race or sex out of range
    // is refused, nothing read past the record.
    CharModelDesc desc;
    CharConstBuildModelDesc(host.bytes, &desc);
    const uint32_t mode = in.Byte() % CHAR_APPEARANCE_MODES;
    static CConfig s_storage;
    s_storage = CConfig{};
    s_storage.Read(in);
    s_config = &s_storage;
    CharAppearanceSetConfigSource(FuzzConfig);
    CharAppearanceSetDyeDataSource(FuzzDyeData);
    CharAppearanceSetDyePaletteSource(FuzzDyePalette);

    const uint32_t parent = UiFuzzBegin();
    CCharAppearance* editor = CtlInstanceCreateChild<CCharAppearance>(parent, 0x110, 5, &host);
    if (editor) {
        FrameSetPosSize(editor->m_frameId, Coord2f{0, 0}, Coord2f{1000, 760});
        editor->Init(mode);
        FrameUpdate(0.05f, 0, 0);
        const std::vector<const CharCreateGroup*> groups = Groups(s_storage);
        while (in.More()) {
            const uint8_t op = in.Byte(), arg = in.Byte();
            switch (op % 8) {
            case 0:
                if (!groups.empty())
                    editor->SelectGroup(groups[arg % groups.size()]);
                break;
            case 1: {
                const std::vector<CCharAppearanceDollButtons*> grids = DollGrids(editor);
                if (grids.empty())
                    break;
                CCharAppearanceDollButtons* grid = grids[arg % grids.size()];
                if (grid->ButtonCount()) {
                    const uint32_t button = (arg >> 4) % grid->ButtonCount();
                    uint8_t second = 0;
                    const uint8_t value = grid->ButtonValue(button, &second);
                    grid->Select(CHAR_APPEARANCE_FIRST_DOLL + button, value, second);
                }
                break;
            }
            case 2:
                for (CCharAppearanceDollButtons* grid : DollGrids(editor))
                    grid->Scroll(arg & 1 ? CHAR_APPEARANCE_DOLL_RIGHT : CHAR_APPEARANCE_DOLL_LEFT);
                break;
            case 3: FrameUpdate(static_cast<float>(arg) / 100.0f, 0, 0); break;
            case 4:
                if (CCharAppearanceSettings* settings = editor->Settings())
                    settings->RefreshOptions();
                break;
            case 5:
                // A byte changed behind the editor (the sex as a sex doll
                // does), then the editor shows the record again.
                host.bytes[arg % CHAR_APPEARANCES] = in.Byte();
                editor->Rebuild();
                break;
            case 6: editor->SelectDyeTarget(arg & 1 ? 0xA0 : 0); break;
            case 7:
                for (CCharAppearanceDollButtons* grid : DollGrids(editor))
                    grid->SetScrollNow(static_cast<float>(arg) / 64.0f);
                break;
            }
        }
        FrameUpdate(0.05f, 0, 0);
    }
    UiFuzzEnd();
    CharAppearanceSetDyePaletteSource(nullptr);
    CharAppearanceSetDyeDataSource(nullptr);
    CharAppearanceSetConfigSource(nullptr);
    s_config = nullptr;
    return 0;
}
