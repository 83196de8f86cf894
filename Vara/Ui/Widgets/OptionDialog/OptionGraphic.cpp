// The graphics page: display mode and resolution, refresh rate, frame
// limit, gamma, the presets, the quality lists and the switches of the
// graphics settings. Each change marks its dirty bit and the apply step
// hands the marked settings on in its fixed order; a display mode the device
// does not take is rolled back.

#include <algorithm>
#include <cmath>

#include "Core/Basics/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlDropList.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Gr/Dev/GrDev.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/GraphicSettings/Gs.h"
#include "Vara/Ui/Widgets/Common/DropListTextItem/DropListTextItem.h"
#include "Vara/Ui/Widgets/Dialog/DlgTimeout.h"
#include "Vara/Ui/Widgets/OptionDialog/OptionDialog.h"



// Apply walks this array, so the order here decides and not the order in which the player changed
// things. The 22 bits are the twelve quality lists, the seven switches, frame limit, gamma and
// stereo. A new dirty bit needs a place here as well: Apply clears all marks after the walk, so a
// bit missing from the array would be dropped without being applied.
const uint32_t OPTION_GRAPHICS_APPLY_ORDER[22] = {
    OPTION_DIRTY_SHADERS,          OPTION_DIRTY_STEREO,
    OPTION_DIRTY_ENVIRONMENT,      OPTION_DIRTY_FRAME_LIMIT,
    OPTION_DIRTY_LOD_DISTANCE,     OPTION_DIRTY_SAMPLING,
    OPTION_DIRTY_REFLECTIONS,      OPTION_DIRTY_SHADOWS,
    OPTION_DIRTY_BEST_TEXTURE_FILTERING, OPTION_DIRTY_HIGH_RES_CHARACTER,
    OPTION_DIRTY_DEPTH_BLUR,       OPTION_DIRTY_EFFECT_LOD,
    OPTION_DIRTY_TEXTURE_DETAIL,   OPTION_DIRTY_SSAO,
    OPTION_DIRTY_LIGHT_ADAPTATION, OPTION_DIRTY_VSYNC,
    OPTION_DIRTY_POST_PROC,        OPTION_DIRTY_ANIMATION,
    OPTION_DIRTY_ANTIALIASING,     OPTION_DIRTY_GAMMA,
    OPTION_DIRTY_CHAR_MODEL_LIMIT, OPTION_DIRTY_CHAR_MODEL_QUALITY,
};

// Reads digit by digit and skips whatever does not count, so no input fails. For 1.25 the whole
// part gives 1, then 2 adds 0.2 and 5 adds 0.05. A comma is skipped like a letter, so 1,5 reads as
// 15 before the clamp. Null or empty text gives 0 before the clamp.
float OptionGammaParse(const char16_t* text) {
    // Only digits and the first point count.
    double value = 0, scale = 0;
    bool point = false;
    for (const char16_t* p = text; p && *p; ++p) {
        if (*p >= u'0' && *p <= u'9') {
            if (point) {
                scale /= 10;
                value += (*p - u'0') * scale;
            } else {
                value = value * 10 + (*p - u'0');
                // Capped after each digit, so a long run of digits stays within what the cast to
                // float below can hold.
                if (value > 1e6)
                    value = 1e6;
            }
        } else if (*p == u'.' && !point) {
            // The scale starts at 1 and is divided by ten before each fraction digit is added. A
            // second point fails the test above and is skipped: 1.2.5 reads as 1.25.
            point = true;
            scale = 1;
        }
    }
    return std::clamp(static_cast<float>(value), GraphicSettings::GAMMA_MIN, GraphicSettings::GAMMA_MAX);
}

void OptionGammaFormat(float gamma, char16_t* text, unsigned chars) { StrPrintf(text, chars, u"%.2f", gamma); }

// Spreads the slider evenly over a span of 3 above GAMMA_MIN: position 0 gives GAMMA_MIN, the
// middle GAMMA_MIN + 1.5 and the last position GAMMA_MIN + 3. The product is a float before the
// division, so no fraction is lost to whole-number division.
float OptionGammaFromSlider(int32_t position) {
    return GraphicSettings::GAMMA_MIN + 3.0f * static_cast<float>(std::clamp(position, 0, OPTION_GAMMA_SLIDER_MAX)) /
                           OPTION_GAMMA_SLIDER_MAX;
}

// The inverse of OptionGammaFromSlider. Rounding to the nearest position lets a value that came
// from the slider find its way back to the same position, where truncating could land one below. A
// gamma outside the span ends at the nearer end of the slider.
int32_t OptionSliderFromGamma(float gamma) {
    const long p = std::lround((gamma - GraphicSettings::GAMMA_MIN) / 3.0f * OPTION_GAMMA_SLIDER_MAX);
    return static_cast<int32_t>(std::clamp(p, 0L, static_cast<long>(OPTION_GAMMA_SLIDER_MAX)));
}

// Fills two arrays that belong together: an entry's firstRate and rateCount mark a consecutive run
// in rates. The two window entries come first whatever the device reports, so the result has at
// least two entries. The input may be unsorted and hold duplicates.
void OptionBuildDisplayEntries(const OptionDisplayMode* modes, unsigned count, TArray<OptionDisplayEntry>* entries,
                               TArray<uint32_t>* rates) {
    entries->Clear();
    rates->Clear();
    // 0x8FFFF is 589823 and the test below drops sizes up to and including it. So 1024 x 576,
    // which is 589824 pixels, stays, and 800 x 600 goes.
    constexpr uint32_t MIN_PIXELS = 0x8FFFF;
    // Rate 0 means no particular rate, which the refresh list shows as Default. Each window entry
    // owns one such rate, at index 0 and 1.
    rates->Add(0);
    entries->Add(OptionDisplayEntry{GraphicSettings::SCREEN_MODE_WINDOWED, 0, 0, 0, 1});
    rates->Add(0);
    entries->Add(OptionDisplayEntry{GraphicSettings::SCREEN_MODE_WINDOWED_FULLSCREEN, 0, 0, 1, 1});
    struct Sized {
        uint32_t width, height, refresh;
    };
    TArray<Sized> sized;
    for (unsigned i = 0; i < count; ++i) {
        const OptionDisplayMode& m = modes[i];
        // The product is formed in 64 bits so that large sizes cannot wrap around and fall under
        // the limit.
        if (m.bitsPerPixel <= 23 || static_cast<uint64_t>(m.width) * m.height <= MIN_PIXELS)
            continue;
        sized.Add(Sized{m.width, m.height, m.refresh});
    }
    // Brings equal sizes next to each other with their rates ascending. The loop below compares
    // neighbours only, so it depends on this order.
    std::sort(sized.begin(), sized.end(), [](const Sized& a, const Sized& b) {
        if (a.width != b.width)
            return a.width < b.width;
        if (a.height != b.height)
            return a.height < b.height;
        return a.refresh < b.refresh;
    });
    // For 1920 x 1080 at 60, 60 and 144 Hz as the first size: the first adds an entry with
    // firstRate 2 and rate 60, the second is skipped as a duplicate, the third adds rate 144 and
    // raises rateCount to 2.
    for (unsigned i = 0; i < sized.Count(); ++i) {
        const Sized& s = sized[i];
        if (i && sized[i - 1].width == s.width && sized[i - 1].height == s.height) {
            if (sized[i - 1].refresh == s.refresh)
                continue;
            rates->Add(s.refresh);
            // The newest entry's run is at the end of rates, so appending there keeps the run
            // unbroken.
            ++(*entries)[entries->Count() - 1].rateCount;
            continue;
        }
        // The count is read before the rate is added, so it is the index the new rate will get.
        entries->Add(OptionDisplayEntry{GraphicSettings::SCREEN_MODE_FULLSCREEN, s.width, s.height, rates->Count(), 1});
        rates->Add(s.refresh);
    }
}

namespace OptGraphic {
using namespace GraphicSettings;

// One set of hooks for all pages. Each use tests its pointer first, so a hook left null falls back
// to the page's own way or is skipped.
constinit OptionGraphicsHooks s_graphicsHooks{};

// Child codes on the page. The codes in LISTS and SWITCHES come from the same number space, and
// OnNotify looks controls up by them, so a new code must be free in all three places.
enum Code : uint32_t {
    HEADER_DISPLAY = 0,
    LABEL_RESOLUTION = 1,
    LIST_RESOLUTION = 2,
    LABEL_REFRESH = 3,
    LIST_REFRESH = 4,
    LABEL_FRAME_LIMIT = 7,
    LIST_FRAME_LIMIT = 8,
    LABEL_GAMMA = 9,
    EDIT_GAMMA = 10,
    SLIDER_GAMMA = 11,
    HEADER_QUALITY = 12,
    LABEL_PRESET = 13,
    LIST_PRESET = 14,
    BOX_STEREO = 46,
    MESSAGE_REFUSED = 49,
    CONFIRM_DISPLAY = 50,
};
constexpr uint32_t CONFIRM_SECONDS = 15;
constexpr uint32_t TIMER_OPTIONS_APPLY = 0;
constexpr float GAMMA_APPLY_DELAY = 0.25f;
// The value of the preset list's empty row. OnNotify returns on it before the cast to unsigned for
// ApplyPreset.
constexpr int32_t PRESET_NONE = -1;

// value is what the setter receives and the getter returns, not the row's position: the texture
// list shows Low first, with value 2.
struct Entry {
    const char16_t* text;
    int32_t value;
};
// A quality list: label code, list code, label, entries, dirty bit.
struct QualityList {
    uint32_t labelCode, listCode;
    const char16_t* label;
    // Room for the longest list. Shorter ones leave the rest zeroed, so loops must stop at
    // entryCount; a zeroed row has no text.
    Entry entries[5];
    uint32_t entryCount;
    // Ties the list to the apply order: OnNotify marks this bit and ApplyBit finds the list by it,
    // so no two rows may share one.
    uint32_t dirty;
    const char* name;
    // Member pointers let RefreshAll and ApplyBit treat all the lists alike, so a new quality list
    // needs a row here and its bit in the apply order, but no code of its own.
    uint32_t (GraphicSettings::CContext::*get)() const;
    void (GraphicSettings::CContext::*set)(uint32_t);
};
constexpr QualityList LISTS[] = {
    {15, 16, u"Animation", {{u"Low", 0}, {u"Medium", 1}, {u"High", 2}}, 3, OPTION_DIRTY_ANIMATION, "animation",
     &GraphicSettings::CContext::GetAnimation, &GraphicSettings::CContext::SetAnimation},
    {17, 18, u"Anti-aliasing", {{u"None", 0}, {u"FXAA", 1}, {u"SMAA low", 2}, {u"SMAA high", 3}}, 4,
     OPTION_DIRTY_ANTIALIASING, "antiAliasing", &GraphicSettings::CContext::GetAntiAliasing, &GraphicSettings::CContext::SetAntiAliasing},
    {19, 20, u"Environment", {{u"Low", 0}, {u"Medium", 1}, {u"High", 2}}, 3, OPTION_DIRTY_ENVIRONMENT,
     "environment", &GraphicSettings::CContext::GetEnvironment, &GraphicSettings::CContext::SetEnvironment},
    {21, 22, u"Level of detail distance", {{u"Low", 0}, {u"Medium", 1}, {u"High", 2}, {u"Ultra", 3}}, 4,
     OPTION_DIRTY_LOD_DISTANCE, "lodDistance", &GraphicSettings::CContext::GetLodDistance, &GraphicSettings::CContext::SetLodDistance},
    {23, 24, u"Reflections", {{u"None", 0}, {u"Terrain and sky", 1}, {u"All", 2}}, 3, OPTION_DIRTY_REFLECTIONS,
     "reflections", &GraphicSettings::CContext::GetReflections, &GraphicSettings::CContext::SetReflections},
    {25, 26, u"Textures", {{u"Low", 2}, {u"Medium", 1}, {u"High", 0}}, 3, OPTION_DIRTY_TEXTURE_DETAIL,
     "textureDetail", &GraphicSettings::CContext::GetTextureDetail, &GraphicSettings::CContext::SetTextureDetail},
    {27, 28, u"Render sampling", {{u"Subsample", 0}, {u"Native", 1}, {u"Supersample", 2}}, 3, OPTION_DIRTY_SAMPLING,
     "sampling", &GraphicSettings::CContext::GetSampling, &GraphicSettings::CContext::SetSampling},
    {29, 30, u"Shadows", {{u"None", 0}, {u"Low", 1}, {u"Medium", 2}, {u"High", 3}, {u"Ultra", 4}}, 5,
     OPTION_DIRTY_SHADOWS, "shadows", &GraphicSettings::CContext::GetShadows, &GraphicSettings::CContext::SetShadows},
    {31, 32, u"Shaders", {{u"Low", 1}, {u"Medium", 2}, {u"High", 3}}, 3, OPTION_DIRTY_SHADERS, "shaders",
     &GraphicSettings::CContext::GetShaders, &GraphicSettings::CContext::SetShaders},
    {33, 34, u"Postprocessing", {{u"None", 0}, {u"Low", 1}, {u"High", 2}}, 3, OPTION_DIRTY_POST_PROC, "postProc",
     &GraphicSettings::CContext::GetPostProc, &GraphicSettings::CContext::SetPostProc},
    {35, 36, u"Character limit", {{u"Lowest", 0}, {u"Low", 1}, {u"Medium", 2}, {u"High", 3}, {u"Highest", 4}}, 5,
     OPTION_DIRTY_CHAR_MODEL_LIMIT, "charModelLimit", &GraphicSettings::CContext::GetCharModelLimit, &GraphicSettings::CContext::SetCharModelLimit},
    {37, 38, u"Character model quality", {{u"Lowest", 0}, {u"Low", 1}, {u"Medium", 2}, {u"High", 3}, {u"Highest", 4}},
     5, OPTION_DIRTY_CHAR_MODEL_QUALITY, "charModelQuality", &GraphicSettings::CContext::GetCharModelQuality,
     &GraphicSettings::CContext::SetCharModelQuality},
};
// The switches: box code, text, switch number, dirty bit.
struct Switch {
    uint32_t code;
    const char16_t* text;
    // The number given to GetFlag and SetFlag. It is separate from the dirty bit below, which only
    // marks the change and picks the row in ApplyBit.
    uint32_t flag;
    uint32_t dirty;
    const char* name;
};
constexpr Switch SWITCHES[] = {
    {45, u"Ambient occlusion", FLAG_SSAO, OPTION_DIRTY_SSAO, "ssao"},
    {39, u"Best texture filtering", FLAG_BEST_TEXTURE_FILTERING, OPTION_DIRTY_BEST_TEXTURE_FILTERING,
     "bestTextureFiltering"},
    {41, u"Depth blur", FLAG_DEPTH_BLUR, OPTION_DIRTY_DEPTH_BLUR, "depthBlur"},
    {42, u"Effect level of detail", FLAG_EFFECT_LOD, OPTION_DIRTY_EFFECT_LOD, "effectLod"},
    {40, u"High-resolution character textures", FLAG_HIGH_RES_CHARACTER, OPTION_DIRTY_HIGH_RES_CHARACTER,
     "highResCharacter"},
    {43, u"Light adaptation", FLAG_LIGHT_ADAPTATION, OPTION_DIRTY_LIGHT_ADAPTATION, "lightAdaptation"},
    {47, u"Vertical sync", FLAG_VSYNC, OPTION_DIRTY_VSYNC, "verticalSync"},
};
// The values are the setting's own steps and not frames per second: the row 60 stores 1.
constexpr Entry FRAME_LIMITS[] = {{u"Unlimited", 0}, {u"60", 1}, {u"30", 2}};
constexpr Entry PRESETS[] = {{u"Best appearance", PRESET_BEST_APPEARANCE},
                             {u"Automatic", PRESET_AUTOMATIC},
                             {u"Best performance", PRESET_BEST_PERFORMANCE}};
// Stops the enumeration in FillDisplayList even when a device keeps reporting modes.
constexpr uint32_t DISPLAY_MODES_MAX = 4096;
// Compared with greater-than, so 4096 MB passes and 4095 does not; the texture limit below works
// the same way, with 2048 as the first size that passes.
constexpr uint64_t FOUR_GB_MB = 4095;
constexpr uint64_t LARGE_TEXTURE_MB = 2047;

// Data runs in a circle: OnNotify marks what changed, Apply reads the marked controls into the
// settings context, and RefreshAll writes the context back into the controls. The display mode
// goes beside this, through m_displayDirty, because it can be refused and needs a way back.
class COptionGraphicsPage final : public CCtlController, public IGraphicSettingsNotify {
public:
    // entry is an index into m_entries, refresh a rate in Hz with 0 for the default. The zero
    // values stand for the plain window.
    struct Choice {
        uint32_t entry = 0;
        uint32_t refresh = 0;
    };

    void OnCreate(void*) override {
        GraphicSettings::CContext* gs = GsContextGet();
        // The context now holds a pointer to this page, which OnDestroy has to take back.
        if (gs)
            gs->AddNotify(this);
        // 0 means that the size is unknown, and an unknown size withholds nothing.
        const uint64_t space = s_graphicsHooks.addressSpaceMb ? s_graphicsHooks.addressSpaceMb() : 0;
        // On this 64-bit build only the address space limits the top choices.
        m_fourGb = space == 0 || space > FOUR_GB_MB;
        m_largeTextures = space == 0 || space > LARGE_TEXTURE_MB;

        OptionCreateHeader(m_frameId, &m_rows, HEADER_DISPLAY, u"Display");
        OptionCreateDropList(m_frameId, &m_rows, LABEL_RESOLUTION, LIST_RESOLUTION, u"Resolution");
        OptionCreateDropList(m_frameId, &m_rows, LABEL_REFRESH, LIST_REFRESH, u"Refresh rate");
        const uint32_t limit = OptionCreateDropList(m_frameId, &m_rows, LABEL_FRAME_LIMIT, LIST_FRAME_LIMIT,
                                                    u"Frame limiter");
        for (const Entry& e : FRAME_LIMITS)
            OptionDropListAdd(limit, e.value, e.text);
        const float gamma = gs ? gs->GetGamma() : 1.0f;
        OptionCreateSlider(m_frameId, &m_rows, LABEL_GAMMA, SLIDER_GAMMA, u"Gamma",
                           CtlSliderRange{0, OPTION_GAMMA_SLIDER_MAX}, OptionSliderFromGamma(gamma), nullptr);
        // The edit field gets a wide row of its own and no text yet; RefreshAll fills it with the
        // current gamma.
        FrameCreate(m_frameId, 48, EDIT_GAMMA, CtlEditProc, nullptr);
        m_rows.Add(OPTION_ROW_WIDE, EDIT_GAMMA, 0);
        OptionCreateCheckBox(m_frameId, &m_rows, BOX_STEREO, gs && gs->GetFlag(FLAG_STEREO), u"Stereoscopic 3D",
                             nullptr);
        OptionCreateHeader(m_frameId, &m_rows, HEADER_QUALITY, u"Quality");
        const uint32_t preset = OptionCreateDropList(m_frameId, &m_rows, LABEL_PRESET, LIST_PRESET, u"Presets");
        {
            // No preset: shown only as the list's choice, no row of the open list.
            TArray<char16_t> none;
            UiLiteral(&none, u"");
            Ui::DropListAddTextItem(preset, PRESET_NONE, none.Data());
        }
        for (const Entry& e : PRESETS)
            OptionDropListAdd(preset, e.value, e.text);
        OptionDropListSelect(preset, PRESET_NONE);
        for (const QualityList& q : LISTS) {
            const uint32_t list = OptionCreateDropList(m_frameId, &m_rows, q.labelCode, q.listCode, q.label);
            for (uint32_t i = 0; i < q.entryCount; ++i) {
                const Entry& e = q.entries[i];
                // With too little address space the top two choices, High (3) and Highest (4), are
                // not added to the list.
                if (q.dirty == OPTION_DIRTY_CHAR_MODEL_QUALITY && e.value >= 3 && !m_fourGb)
                    continue;
                // The texture scale runs downwards, so 0 is the highest detail and the one to
                // withhold.
                if (q.dirty == OPTION_DIRTY_TEXTURE_DETAIL && e.value == 0 && !m_largeTextures)
                    continue;
                OptionDropListAdd(list, e.value, e.text);
            }
        }
        for (const Switch& s : SWITCHES)
            OptionCreateCheckBox(m_frameId, &m_rows, s.code, gs && gs->GetFlag(s.flag), s.text, nullptr);
        // The order matters: SelectCurrentDisplay searches the entries FillDisplayList builds, and
        // RefreshAll selects by value in lists that must already have their rows.
        FillDisplayList();
        SelectCurrentDisplay();
        RefreshAll();
    }

    void OnDestroy() override {
        // Taken off the list before Revert, so the mode change made there no longer calls back
        // into a page that is going away.
        if (GraphicSettings::CContext* gs = GsContextGet())
            gs->RemoveNotify(this);
        // A page closed before the player kept the new mode puts the old one back.
        if (m_confirming)
            Revert();
    }

    void OnMeasure(FrameMeasureRecord* record) override { *record->nativeSize = m_rows.Measure(); }
    void OnArrange(FrameArrangeRecord* record) override { m_rows.Arrange(m_frameId, record->width, record->height); }

    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId == FRAME_MSG_TIMER) {
            // The slider's delayed gamma arrives here. Other timers are ignored.
            if (static_cast<const FrameTimerRecord*>(in)->id == TIMER_OPTIONS_APPLY)
                Apply();
            return;
        }
        if (msgId == FRAME_MSG_NOTIFY)
            OnNotify(*static_cast<FrameNotifyRecord*>(in));
    }

    // IGraphicSettingsNotify
    void OnScreenModeChanged(const uint32_t&, const uint32_t&) override {
        // While Apply runs, the page itself is changing the mode. Selecting here would overwrite
        // m_applied and the lists halfway through, and with them the choice to roll back to.
        if (!m_applying)
            SelectCurrentDisplay();
    }
    // The entries are rebuilt, so an old index may now mean another mode; the selection has to be
    // found again after the refill.
    void OnDisplayOptionChanged() override {
        FillDisplayList();
        SelectCurrentDisplay();
        RefreshAll();
    }

    // The apply step (tests and the gamma timer).
    void Apply() {
        // Works in two stages, the display mode first and the marked settings after it. Apply
        // takes the values from the controls, so a caller sets the control and the mark before
        // calling.
        GraphicSettings::CContext* gs = GsContextGet();
        if (!gs)
            return;
        m_applying = true;
        if (m_displayDirty) {
            // Cleared before the attempt, so a refused mode is not tried again by the next change
            // of some other setting.
            m_displayDirty = false;
            if (!ApplyDisplay(Chosen())) {
                // Back to the last applied entry and rate.
                OptionReport("graphics: display mode refused, rolled back");
                // m_applied still holds the choice from before, since it is replaced only after a
                // success.
                const bool again = ApplyDisplay(m_applied);
                if (!again) {
                    // A second refusal: a window at the desktop size, and on.
                    OptionReport("graphics: display mode refused twice, a window at the desktop size");
                    if (s_graphicsHooks.fallBackToWindow)
                        s_graphicsHooks.fallBackToWindow();
                    // Brings the context in line with the window, so that SelectCurrentDisplay
                    // finds the windowed entry.
                    gs->SetScreenMode(SCREEN_MODE_WINDOWED);
                }
                m_applying = false;
                SelectCurrentDisplay();
                // The other marks are dropped with the refused mode. RefreshAll then puts their
                // controls back to what the context holds, so controls and settings agree again.
                m_dirty = 0;
                RefreshAll();
                return;
            }
            // Kept aside before m_applied moves on; comparing the two keeps a choice equal to the
            // present one from asking the player anything.
            const Choice before = m_applied;
            m_applied = Chosen();
            // A new mode is kept only when the player says so in time.
            if (before.entry != m_applied.entry || before.refresh != m_applied.refresh)
                Confirm(before);
        }
        for (uint32_t bit : OPTION_GRAPHICS_APPLY_ORDER) {
            if (m_dirty & bit)
                ApplyBit(gs, bit);
            // Called once at this point of the order when any bit is marked, not just this one. It
            // works because the marks stay in place during the walk and are cleared after it.
            if (bit == OPTION_GRAPHICS_MAP_REFRESH_AFTER && m_dirty && s_graphicsHooks.refreshMaps)
                s_graphicsHooks.refreshMaps();
        }
        m_dirty = 0;
        m_applying = false;
        // Shows what the context really holds now, should it differ from what was asked for.
        RefreshAll();
    }

    uint32_t Dirty() const { return m_dirty; }

    void Confirm(const Choice& before) {
        // The new question takes the same child code, so an earlier one still open has to go
        // first.
        FrameDestroyIfValid(FrameGetChild(m_frameId, CONFIRM_DISPLAY));
        // A second change while the first waits goes back to the mode before both.
        if (!m_confirming)
            m_beforeConfirm = before;
        m_confirming = true;
        TArray<char16_t> keep, revert;
        UiLiteral(&keep, u"Keep");
        UiLiteral(&revert, u"Revert");
        // Keep is passed as the first button, and OnNotify takes the first answer as keep.
        // Swapping the two texts would turn the answers round.
        TimeoutDialogCreate(m_frameId, CONFIRM_DISPLAY, u"Keep this display mode?", keep.Data(), revert.Data(),
                            CONFIRM_SECONDS);
        OptionReport("graphics: display mode to keep within %u s", CONFIRM_SECONDS);
    }

    // The confirmation's answer: Keep, or Revert and the time-out.
    void Confirmed(bool keep) {
        // With the flag down, closing the page no longer reverts the mode, and the next change
        // records a new mode to go back to.
        if (keep) {
            m_confirming = false;
            OptionReport("graphics: display mode kept");
            return;
        }
        Revert();
        // The lists still show the mode just given up, so they are set from the context again.
        SelectCurrentDisplay();
    }

private:
    void Revert() {
        m_confirming = false;
        // The index is checked because the entries can be refilled while the question is open.
        // m_applied follows only when the old mode was really taken.
        if (m_beforeConfirm.entry < m_entries.Count() && ApplyDisplay(m_beforeConfirm))
            m_applied = m_beforeConfirm;
        OptionReport("graphics: display mode reverted");
    }

    Choice Chosen() const {
        // Starts at entry 0 and rate 0, the plain window, and keeps those where a list has no
        // usable selection.
        Choice c;
        int32_t entry = 0;
        if (CtlDropListGetSelection(FrameGetChild(m_frameId, LIST_RESOLUTION), &entry) && entry >= 0 &&
            static_cast<uint32_t>(entry) < m_entries.Count())
            c.entry = static_cast<uint32_t>(entry);
        int32_t rate = 0;
        // A refresh row's value is the rate in Hz itself, whereas a resolution row's value is an
        // index.
        if (CtlDropListGetSelection(FrameGetChild(m_frameId, LIST_REFRESH), &rate))
            c.refresh = static_cast<uint32_t>(rate);
        return c;
    }

    bool ApplyDisplay(const Choice& c) {
        GraphicSettings::CContext* gs = GsContextGet();
        // Returns false before anything is changed, as does a refusal by the hook below; the
        // context is then still on the old mode.
        if (!gs || c.entry >= m_entries.Count())
            return false;
        const OptionDisplayEntry& e = m_entries[c.entry];
        OptionReport("graphics: display mode %u, %u x %u, %u Hz", e.mode, e.width, e.height, c.refresh);
        if (s_graphicsHooks.applyDisplay && !s_graphicsHooks.applyDisplay(e.mode, e.width, e.height, c.refresh))
            return false;
        // Remembered so that running without a device does not count as a failure: only a device
        // that was there before and is gone afterwards does.
        const bool hadDevice = GrDeviceIsAvailable();
        // The window modes leave the stored fullscreen size and rate alone. For fullscreen both
        // are stored before SetScreenMode, so they are in place when the mode changes.
        if (e.mode == SCREEN_MODE_FULLSCREEN) {
            gs->SetFullscreenSize(Pair{static_cast<int32_t>(e.width), static_cast<int32_t>(e.height)});
            gs->SetRefreshRate(c.refresh);
        }
        gs->SetScreenMode(e.mode);
        // The change failed when the device did not come back.
        return !hadDevice || GrDeviceIsAvailable();
    }

    // Applies exactly one bit by reading its control. Frame limit, gamma and stereo have their own
    // branches; the rest are found in the two tables.
    void ApplyBit(GraphicSettings::CContext* gs, uint32_t bit) {
        if (bit == OPTION_DIRTY_FRAME_LIMIT) {
            const int32_t v = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, LIST_FRAME_LIMIT));
            gs->SetFrameLimit(static_cast<uint32_t>(v));
            OptionReport("graphics: frameLimit %d", v);
            return;
        }
        if (bit == OPTION_DIRTY_GAMMA) {
            // Read from the slider and not from the edit field, so a typed gamma lands on the
            // nearest slider position.
            const float gamma =
                OptionGammaFromSlider(CtlSliderGetValue(FrameGetChild(m_frameId, SLIDER_GAMMA)));
            gs->SetGamma(gamma);
            OptionReport("graphics: gamma %.2f", gamma);
            return;
        }
        if (bit == OPTION_DIRTY_STEREO) {
            const bool on = CtlBtnIsChecked(FrameGetChild(m_frameId, BOX_STEREO));
            gs->SetFlag(FLAG_STEREO, on);
            OptionReport("graphics: stereo %d", on ? 1 : 0);
            return;
        }
        for (const QualityList& q : LISTS) {
            if (q.dirty != bit)
                continue;
            int32_t v = 0;
            // Without a selection nothing is written and the setting stays as it is.
            if (!CtlDropListGetSelection(FrameGetChild(m_frameId, q.listCode), &v))
                return;
            (gs->*q.set)(static_cast<uint32_t>(v));
            OptionReport("graphics: %s %d", q.name, v);
            return;
        }
        for (const Switch& s : SWITCHES) {
            if (s.dirty != bit)
                continue;
            const bool on = CtlBtnIsChecked(FrameGetChild(m_frameId, s.code));
            gs->SetFlag(s.flag, on);
            OptionReport("graphics: %s %d", s.name, on ? 1 : 0);
            return;
        }
    }

    void FillDisplayList() {
        TArray<OptionDisplayMode> modes;
        if (s_graphicsHooks.enumModes) {
            s_graphicsHooks.enumModes(&modes);
        } else {
            // The device's modes on adapter 0, until it has no more.
            for (uint32_t index = 0; index < DISPLAY_MODES_MAX; ++index) {
                OptionDisplayMode m{};
                // A failed call or a mode without a size ends the list; the modes read so far are
                // kept.
                if (!GrDeviceEnumDisplayMode(0, index, &m.width, &m.height, &m.bitsPerPixel, &m.refresh) || !m.width ||
                    !m.height)
                    break;
                modes.Add(m);
            }
        }
        OptionBuildDisplayEntries(modes.Data(), modes.Count(), &m_entries, &m_rates);
        const uint32_t list = FrameGetChild(m_frameId, LIST_RESOLUTION);
        CtlDropListClear(list);
        for (uint32_t i = 0; i < m_entries.Count(); ++i) {
            const OptionDisplayEntry& e = m_entries[i];
            char16_t text[48];
            if (e.mode == SCREEN_MODE_WINDOWED)
                StrCopy(text, u"Windowed", 48);
            else if (e.mode == SCREEN_MODE_WINDOWED_FULLSCREEN)
                StrCopy(text, u"Windowed fullscreen", 48);
            else
                StrPrintf(text, 48, u"%u x %u", e.width, e.height);
            // The row's value is its index in m_entries, which is what Chosen reads back. List and
            // entries must therefore be refilled together.
            OptionDropListAdd(list, static_cast<int32_t>(i), text);
        }
    }

    // Selects current when the entry offers it and the entry's first rate otherwise. With rates 60
    // and 144, a current of 144 stays and 75 becomes 60.
    void FillRefreshList(uint32_t entry, uint32_t current) {
        const uint32_t list = FrameGetChild(m_frameId, LIST_REFRESH);
        CtlDropListClear(list);
        if (entry >= m_entries.Count())
            return;
        const OptionDisplayEntry& e = m_entries[entry];
        bool found = false;
        for (uint32_t i = 0; i < e.rateCount; ++i) {
            const uint32_t rate = m_rates[e.firstRate + i];
            char16_t text[32];
            if (rate)
                StrPrintf(text, 32, u"%u Hz", rate);
            else
                StrCopy(text, u"Default", 32);
            OptionDropListAdd(list, static_cast<int32_t>(rate), text);
            found = found || rate == current;
        }
        // firstRate can be read without a check because OptionBuildDisplayEntries gives each entry
        // at least one rate.
        OptionDropListSelect(list, static_cast<int32_t>(found ? current : m_rates[e.firstRate]));
        // A window takes no rate of its own, so the list can be used in fullscreen only.
        FrameEnable(list, e.mode == SCREEN_MODE_FULLSCREEN);
    }

    // Sets both display lists from the context. The size counts only for fullscreen entries, as
    // the window entries carry 0 x 0. When nothing matches, entry 0, the plain window, is shown.
    void SelectCurrentDisplay() {
        GraphicSettings::CContext* gs = GsContextGet();
        if (!gs)
            return;
        Pair size{};
        gs->GetFullscreenSize(&size);
        uint32_t chosen = 0;
        for (uint32_t i = 0; i < m_entries.Count(); ++i) {
            const OptionDisplayEntry& e = m_entries[i];
            if (e.mode != gs->GetScreenMode())
                continue;
            if (e.mode == SCREEN_MODE_FULLSCREEN &&
                (static_cast<int32_t>(e.width) != size.x || static_cast<int32_t>(e.height) != size.y))
                continue;
            chosen = i;
            break;
        }
        OptionDropListSelect(FrameGetChild(m_frameId, LIST_RESOLUTION), static_cast<int32_t>(chosen));
        FillRefreshList(chosen, gs->GetRefreshRate());
        // What is in effect now becomes the choice Apply rolls back to.
        m_applied = Choice{chosen, gs->GetRefreshRate()};
    }

    // Copies the context into the quality lists, switches, frame limit and gamma. The display
    // lists are left out, as SelectCurrentDisplay looks after them, and the marks stay untouched.
    void RefreshAll() {
        const GraphicSettings::CContext* gs = GsContextGet();
        if (!gs)
            return;
        for (const QualityList& q : LISTS)
            OptionDropListSelect(FrameGetChild(m_frameId, q.listCode), static_cast<int32_t>((gs->*q.get)()));
        OptionDropListSelect(FrameGetChild(m_frameId, LIST_FRAME_LIMIT), static_cast<int32_t>(gs->GetFrameLimit()));
        for (const Switch& s : SWITCHES)
            CtlBtnSetChecked(FrameGetChild(m_frameId, s.code), gs->GetFlag(s.flag));
        CtlBtnSetChecked(FrameGetChild(m_frameId, BOX_STEREO), gs->GetFlag(FLAG_STEREO));
        // The slider shows the nearest position, while the field below shows the stored gamma to
        // two decimals.
        OptionSliderSet(FrameGetChild(m_frameId, SLIDER_GAMMA), OptionSliderFromGamma(gs->GetGamma()));
        char16_t text[16];
        OptionGammaFormat(gs->GetGamma(), text, 16);
        CtlEditSetText(FrameGetChild(m_frameId, EDIT_GAMMA), text);
    }

    void OnNotify(FrameNotifyRecord& record) {
        const uint32_t code = record.childCode;
        if (code == CONFIRM_DISPLAY) {
            if (record.notifyId != DLG_TIMEOUT_NOTIFY_FIRST && record.notifyId != DLG_TIMEOUT_NOTIFY_SECOND)
                return;
            record.handled = 1;
            Confirmed(record.notifyId == DLG_TIMEOUT_NOTIFY_FIRST);
            return;
        }
        if (code == LIST_PRESET) {
            if (record.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION || !record.value)
                return;
            record.handled = 1;
            // Read before the next line puts the list back to its empty row, after which the
            // choice would be lost.
            const int32_t preset = CtlDropListGetSelectedValue(FrameGetChild(m_frameId, LIST_PRESET));
            OptionDropListSelect(FrameGetChild(m_frameId, LIST_PRESET), PRESET_NONE);
            if (preset == PRESET_NONE)
                return;
            if (GraphicSettings::CContext* gs = GsContextGet()) {
                OptionReport("graphics: preset %d", preset);
                // Goes straight into the context without any dirty bit, so the controls need
                // RefreshAll to show the new values.
                gs->ApplyPreset(static_cast<uint32_t>(preset));
            }
            RefreshAll();
            return;
        }
        if (code == LIST_RESOLUTION || code == LIST_REFRESH) {
            if (record.notifyId != CTL_DROP_LIST_NOTIFY_SELECTION || !record.value)
                return;
            record.handled = 1;
            // The new size has its own rates, and Apply reads both lists, so this one must be
            // refilled first. Passing 0 as the current rate selects the first rate unless the
            // entry itself offers 0.
            if (code == LIST_RESOLUTION)
                FillRefreshList(Chosen().entry, 0);
            m_displayDirty = true;
            Apply();
            return;
        }
        if (code == SLIDER_GAMMA) {
            if (record.notifyId != CTL_SLIDER_NOTIFY_CHANGED)
                return;
            record.handled = 1;
            char16_t text[16];
            // The field follows the slider at once, while the setting itself waits for the timer.
            OptionGammaFormat(OptionGammaFromSlider(static_cast<int32_t>(record.value)), text, 16);
            CtlEditSetText(FrameGetChild(m_frameId, EDIT_GAMMA), text);
            m_dirty |= OPTION_DIRTY_GAMMA;
            // Spares applying gamma for each step of a drag. If another control calls Apply before
            // the timer fires, the marked gamma goes along with it, and the timer then finds no
            // mark left.
            FrameSetTimer(m_frameId, TIMER_OPTIONS_APPLY, GAMMA_APPLY_DELAY);
            return;
        }
        if (code == EDIT_GAMMA) {
            // Typing alone changes nothing; the text is taken on Enter or when the field loses the
            // focus.
            if (record.notifyId != CTL_EDIT_NOTIFY_UNFOCUS && record.notifyId != CTL_EDIT_NOTIFY_ENTER)
                return;
            record.handled = 1;
            char16_t text[64];
            CtlEditGetText(FrameGetChild(m_frameId, EDIT_GAMMA), 64, text);
            const float gamma = OptionGammaParse(text);
            // Writes back the number that was understood, so odd or out-of-range input is replaced
            // by the clamped value.
            OptionGammaFormat(gamma, text, 64);
            CtlEditSetText(FrameGetChild(m_frameId, EDIT_GAMMA), text);
            // Has to come before Apply, because ApplyBit takes gamma from the slider.
            OptionSliderSet(FrameGetChild(m_frameId, SLIDER_GAMMA), OptionSliderFromGamma(gamma));
            m_dirty |= OPTION_DIRTY_GAMMA;
            Apply();
            return;
        }
        if (code == LIST_FRAME_LIMIT || code == BOX_STEREO) {
            if (!Changed(record, code == BOX_STEREO))
                return;
            m_dirty |= code == BOX_STEREO ? OPTION_DIRTY_STEREO : OPTION_DIRTY_FRAME_LIMIT;
            Apply();
            return;
        }
        for (const QualityList& q : LISTS)
            if (q.listCode == code && Changed(record, false)) {
                m_dirty |= q.dirty;
                Apply();
                return;
            }
        for (const Switch& s : SWITCHES)
            if (s.code == code && Changed(record, true)) {
                m_dirty |= s.dirty;
                Apply();
                return;
            }
    }

    // box picks which kind of notification counts as a change. A match also claims the record by
    // setting handled, so callers compare the code first and call this only for their own control.
    static bool Changed(FrameNotifyRecord& record, bool box) {
        const bool changed = box ? record.notifyId == CTL_BTN_NOTIFY_CHECKED || record.notifyId == CTL_BTN_NOTIFY_UNCHECKED
                                 : record.notifyId == CTL_DROP_LIST_NOTIFY_SELECTION && record.value;
        if (changed)
            record.handled = 1;
        return changed;
    }

    COptionRows m_rows;
    // Its index is the row value of the resolution list and the entry of a Choice.
    TArray<OptionDisplayEntry> m_entries;
    // The rates of all entries in one array; firstRate and rateCount of an entry cut out its part.
    TArray<uint32_t> m_rates;
    // The last display choice known to be in effect, renewed by SelectCurrentDisplay and after
    // each successful change.
    Choice m_applied;
    // Has a meaning only while m_confirming is set. Further changes in that time leave it alone.
    Choice m_beforeConfirm;
    // One bit for each setting changed and not yet applied. The gamma bit can stay set between
    // messages, until its timer or another Apply.
    uint32_t m_dirty = 0;
    bool m_displayDirty = false;
    bool m_confirming = false;
    // Set while Apply works, to hold back OnScreenModeChanged. Each way out of Apply after setting
    // it must clear it.
    bool m_applying = false;
    // Fixed in OnCreate and used there to leave out list rows; it does not change later.
    bool m_fourGb = true;
    bool m_largeTextures = true;
};

}  // namespace OptGraphic

// Replaces the whole set, so a hook left null in the argument is removed. The address space is
// asked for in OnCreate alone, so that hook has to be in place before a page is created.
void OptionGraphicsSetHooks(const OptionGraphicsHooks& hooks) { OptGraphic::s_graphicsHooks = hooks; }

void OptionGraphicsPageProc(const FrameMsgHeader* hdr, void* in, void* out) {
    TCtlInstance<OptGraphic::COptionGraphicsPage>::Proc(hdr, in, out);
}
