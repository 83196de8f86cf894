#pragma once
// The options dialog (dialog 62): four tabs, general, graphics, sound and
// controls, a version line and a performance line refreshed once a second.
// Each tab shows one page, built anew from the current settings whenever
// the tab is chosen; every page writes its setting the moment the player
// changes a control (the graphics page through its apply step, below).
//
// The pages share the row helpers of this header: headers, labelled drop
// lists, labelled sliders and check boxes, stacked in one column by the
// page's row list. The labels are the dialog's own words: the string files
// of this build hold none of its texts.
//
// The interface root opens the dialog (UiRootSetOptionsPage); the program
// fills the hooks. Client context thread only.

#include <cstdint>

#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Controls/CtlSlider.h"
#include "Engine/Frame/Frame.h"

enum EOptionDialogTab : uint32_t {
    OPTION_DIALOG_TAB_GENERAL = 0,
    OPTION_DIALOG_TAB_GRAPHICS = 1,
    OPTION_DIALOG_TAB_SOUND = 2,
    OPTION_DIALOG_TAB_CONTROLS = 3,
    OPTION_DIALOG_TABS = 4,
};

enum EOptionDialogChild : uint32_t {
    OPTION_DIALOG_CHILD_PAGE = 0,
    OPTION_DIALOG_CHILD_VERSION = 1,
    OPTION_DIALOG_CHILD_PERFORMANCE = 2,
};

constexpr uint32_t OPTION_DIALOG_ID = 62;
constexpr float OPTION_DIALOG_WIDTH = 500, OPTION_DIALOG_HEIGHT = 660;
constexpr float OPTION_DIALOG_BAND = 18;
constexpr float OPTION_DIALOG_PERFORMANCE_SECONDS = 1.0f;
constexpr uint32_t OPTION_DIALOG_PERFORMANCE_TIMER = 0;

// What the dialog asks of the program; an empty entry answers 0.
struct OptionDialogHooks {
    uint32_t (*buildId)() = nullptr;
    // The frames drawn over the last statistics period.
    uint32_t (*framesPerSecond)() = nullptr;
    // The game connection's latest round-trip sample and the average of its
    // last (up to 10) non-zero samples, in milliseconds.
    uint32_t (*latestPing)() = nullptr;
    uint32_t (*averagePing)() = nullptr;
    // Each setting written, apply step and accepted bind, as a line (the
    // program logs it); null: not told.
    void (*report)(const char* line) = nullptr;
    // Bit n of the player flags the server sent (false before it did).
    bool (*playerFlag)(uint32_t bit) = nullptr;
};
void OptionDialogSetHooks(const OptionDialogHooks& hooks);
const OptionDialogHooks& OptionDialogGetHooks();
// A line through the report hook.
void OptionReportLine(const char* line);
template <class... A>
void OptionReport(const char* format, A... args) {
    if (!OptionDialogGetHooks().report)
        return;
    char line[160];
    StrPrintf(line, sizeof line, format, args...);
    OptionReportLine(line);
}

// Whether the tab is offered in the view: general and controls everywhere
// but view 17 (the persistent scene), graphics and sound in every view.
bool OptionDialogTabShown(uint32_t tab, uint32_t view);

// The dialog's page (the interface root's options page).
void OptionDialogProc(const FrameMsgHeader* hdr, void* in, void* out);
// Shows a tab's page (the dialog's tab notification calls it).
void OptionDialogSelectTab(uint32_t dialogPage, uint32_t tab);
// The page frame of the tab shown now (inside its scrolling view when the
// tab scrolls), or 0.
uint32_t OptionDialogGetPage(uint32_t dialogPage);

void OptionGeneralPageProc(const FrameMsgHeader* hdr, void* in, void* out);
void OptionGraphicsPageProc(const FrameMsgHeader* hdr, void* in, void* out);
void OptionSoundPageProc(const FrameMsgHeader* hdr, void* in, void* out);

// Where the sound page learns of the output devices (null: the audio
// engine's game-side context, its driver list and its device-list
// listener).
namespace Audio {
class IAuDeviceListListener;
}
struct OptionSoundHooks {
    unsigned (*listDevices)(TArray<AudioDriverInfo>* out) = nullptr;
    // The page's listener while it stands, null when it goes.
    void (*watchDevices)(Audio::IAuDeviceListListener* listener) = nullptr;
};
void OptionSoundSetHooks(const OptionSoundHooks& hooks);
void OptionControlsPageProc(const FrameMsgHeader* hdr, void* in, void* out);

// ---- rows ----


enum EOptionRowKind : uint32_t {
    OPTION_ROW_HEADER = 0,
    OPTION_ROW_SUB_HEADER = 1,
    OPTION_ROW_CHECK_BOX = 2,
    OPTION_ROW_DROP_LIST = 3,
    OPTION_ROW_SLIDER = 4,
    OPTION_ROW_BUTTON = 5,
    OPTION_ROW_WIDE = 6,  // one control across the column (the bind rows)
};
struct OptionRow {
    uint32_t kind;
    uint32_t labelCode;    // the row's label, or the control for one-frame rows
    uint32_t controlCode;  // the control of a labelled row
    float height;
};
constexpr float OPTION_ROW_HEIGHT = 24;
constexpr float OPTION_ROW_GAP = 4;
constexpr float OPTION_CONTROL_WIDTH = 250;
constexpr float OPTION_PAGE_MARGIN = 10;

// The rows of a page in their order, top down; the page arranges them.
class COptionRows {
public:
    void Add(uint32_t kind, uint32_t labelCode, uint32_t controlCode, float height = OPTION_ROW_HEIGHT);
    void Clear() { m_rows.Clear(); }
    Coord2f Measure() const;
    void Arrange(uint32_t page, float width, float height) const;
    unsigned Count() const { return m_rows.Count(); }

private:
    TArray<OptionRow> m_rows;
};

// Each creates its frames as children of the page by child code and adds
// its row; texts are the words as shown (null: none).
uint32_t OptionCreateCheckBox(uint32_t parent, COptionRows* rows, uint32_t code, bool checked, const char16_t* text,
                              const char16_t* tooltip);
uint32_t OptionCreateHeader(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text);
uint32_t OptionCreateSubHeader(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text);
uint32_t OptionCreateDropList(uint32_t parent, COptionRows* rows, uint32_t labelCode, uint32_t listCode,
                              const char16_t* text);
uint32_t OptionCreateSlider(uint32_t parent, COptionRows* rows, uint32_t labelCode, uint32_t sliderCode,
                            const char16_t* text, CtlSliderRange range, int32_t value, const char16_t* tooltip);
uint32_t OptionCreateButton(uint32_t parent, COptionRows* rows, uint32_t code, const char16_t* text);
// Sets a slider's value kept within its range (a stored value outside it
// shows at the nearer end).
void OptionSliderSet(uint32_t slider, int32_t value);
// A drop-list entry with the words as shown.
void OptionDropListAdd(uint32_t list, int32_t value, const char16_t* text);
// Selects the entry of the value when the list has it (no notification of a choice).
void OptionDropListSelect(uint32_t list, int32_t value);

// ---- the graphics page's pure parts ----

// The gamma box's text: only digits and the first '.' count; the number is
// kept within 0.5 to 3.5 (nothing readable gives 0.5).
float OptionGammaParse(const char16_t* text);
// "%.2f".
void OptionGammaFormat(float gamma, char16_t* text, unsigned chars);
// Slider position 0..1000 and gamma.
constexpr int32_t OPTION_GAMMA_SLIDER_MAX = 1000;
float OptionGammaFromSlider(int32_t position);
int32_t OptionSliderFromGamma(float gamma);

// The graphics page's dirty bits.
enum EOptionGraphicsDirty : uint32_t {
    OPTION_DIRTY_ANIMATION = 0x1,
    OPTION_DIRTY_ANTIALIASING = 0x2,
    OPTION_DIRTY_BEST_TEXTURE_FILTERING = 0x4,
    OPTION_DIRTY_DEPTH_BLUR = 0x8,
    OPTION_DIRTY_EFFECT_LOD = 0x10,
    OPTION_DIRTY_ENVIRONMENT = 0x20,
    OPTION_DIRTY_FRAME_LIMIT = 0x40,
    OPTION_DIRTY_GAMMA = 0x80,
    OPTION_DIRTY_HIGH_RES_CHARACTER = 0x100,
    OPTION_DIRTY_LIGHT_ADAPTATION = 0x200,
    OPTION_DIRTY_LOD_DISTANCE = 0x400,
    OPTION_DIRTY_POST_PROC = 0x800,
    OPTION_DIRTY_REFLECTIONS = 0x1000,
    OPTION_DIRTY_SAMPLING = 0x2000,
    OPTION_DIRTY_SHADERS = 0x4000,
    OPTION_DIRTY_SHADOWS = 0x8000,
    OPTION_DIRTY_SSAO = 0x10000,
    OPTION_DIRTY_STEREO = 0x20000,
    OPTION_DIRTY_TEXTURE_DETAIL = 0x40000,
    OPTION_DIRTY_VSYNC = 0x80000,
    OPTION_DIRTY_CHAR_MODEL_LIMIT = 0x100000,
    OPTION_DIRTY_CHAR_MODEL_QUALITY = 0x200000,
};
// The order in which the apply step hands the dirty settings on.
extern const uint32_t OPTION_GRAPHICS_APPLY_ORDER[22];
// The map refresh runs after this bit's turn (and before the next).
constexpr uint32_t OPTION_GRAPHICS_MAP_REFRESH_AFTER = OPTION_DIRTY_LIGHT_ADAPTATION;

// A display entry of the resolution list.
struct OptionDisplayEntry {
    uint32_t mode;  // 0 windowed, 1 fullscreen, 2 windowed fullscreen
    uint32_t width, height;
    uint32_t firstRate, rateCount;
};
struct OptionDisplayMode {
    uint32_t width, height, bitsPerPixel, refresh;
};
// The resolution list from the device's modes: the windowed and windowed-
// fullscreen entries first, then one fullscreen entry per size of more than
// 23 bits and at least 589,824 pixels, by width then height, each with its
// rates ascending.
void OptionBuildDisplayEntries(const OptionDisplayMode* modes, unsigned count, TArray<OptionDisplayEntry>* entries,
                               TArray<uint32_t>* rates);

// The page's display-mode step: asks the program to take a mode and
// answers whether the device came back (null: the settings context alone).
struct OptionGraphicsHooks {
    // The device's display modes on adapter 0 (null: the device's own list).
    void (*enumModes)(TArray<OptionDisplayMode>* modes) = nullptr;
    // Asked before the mode is set: false refuses it (null: every mode is
    // tried; the step fails when the device does not come back).
    bool (*applyDisplay)(uint32_t mode, uint32_t width, uint32_t height, uint32_t refresh) = nullptr;
    // A window at the desktop size, the last resort after two refusals.
    void (*fallBackToWindow)() = nullptr;
    // Every loaded map refreshes its graphics-dependent modules.
    void (*refreshMaps)() = nullptr;
    // The process's address space in MB (RLIMIT_AS; 0: unlimited).
    uint64_t (*addressSpaceMb)() = nullptr;
};
void OptionGraphicsSetHooks(const OptionGraphicsHooks& hooks);
