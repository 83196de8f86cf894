// The settings' side of the vendor's game-settings file: which options it
// carries under which names, writing them after every export of the local
// preferences and taking back what the vendor's tool changed after every
// import. The file is written and read only when VL_GFE_SETTINGS is 1.

#include <cmath>

#include "Core/Basics/ArgSecret.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Error/Linux/ErrLinux.h"
#include "Vara/GraphicSettings/GsGfe.h"
#include "Vara/GraphicSettings/GsInt.h"
#include "Vara/Pref/Pref.h"

using namespace GraphicSettings;

namespace {

constexpr char16_t GFE_SETTING[] = u"VL_GFE_SETTINGS";
// Largest gamma difference that does not count as a change by the user. The file holds gamma as
// rounded text, so the value read back need not equal the stored one exactly.
constexpr float GAMMA_CHANGE = 0.01f;
constexpr unsigned PATH_CHARS = 1024;
constexpr unsigned COMMAND_CHARS = 4096;

// Gates both the export and the import. It stays off until GsReadGfeSetting or GsEnableGfe turns
// it on.
bool s_enabled = false;

// In these lists the name is the text in the file and the number is what Options stores. Each list
// must keep within GFE_ENUM_VALUES_MAX entries, and each name below GFE_NAME_CHARS characters.
constexpr GfeEnumValue LOW_HIGH[] = {{"low", 0}, {"medium", 1}, {"high", 2}};
constexpr GfeEnumValue ANTIALIASING[] = {{"none", 0}, {"fxaa", 1}, {"smaa_low", 2}, {"smaa_high", 3}};
constexpr GfeEnumValue LOD_DISTANCE[] = {{"low", 0}, {"medium", 1}, {"high", 2}, {"ultra", 3}};
constexpr GfeEnumValue REFLECTIONS[] = {{"none", 0}, {"terrain", 1}, {"all", 2}};
constexpr GfeEnumValue SAMPLING[] = {{"subsample", 0}, {"native", 1}, {"supersample", 2}};
// The numbers start at 1, unlike in the other lists, which is why FileValue clamps this option.
constexpr GfeEnumValue SHADERS[] = {{"low", 1}, {"medium", 2}, {"high", 3}};
constexpr GfeEnumValue SHADOWS[] = {{"off", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"ultra", 4}};
// The numbers run against the names: "high" is stored as 0 and "low" as 2.
constexpr GfeEnumValue TEXTURE_DETAIL[] = {{"low", 2}, {"medium", 1}, {"high", 0}};
constexpr GfeEnumValue CHAR_MODEL[] = {{"lowest", 0}, {"low", 1}, {"medium", 2}, {"high", 3}, {"highest", 4}};
// "60" and "30" are names here, not numbers: the setting stores 1 and 2 for them.
constexpr GfeEnumValue FRAME_LIMIT[] = {{"unlimited", 0}, {"60", 1}, {"30", 2}};
constexpr GfeEnumValue SCREEN_MODE[] = {{"windowed", 0}, {"fullscreen", 1}, {"windowed_fullscreen", 2}};

// The enum options in the file's order, with the stored value each mirrors.
struct EnumOption {
    const char* name;
    const GfeEnumValue* values;
    uint32_t count;
    // A pointer to member lets the same table row read the setting for the export and write it on
    // import.
    uint32_t Options::*field;
};
// The array's length is deduced as N, so the count cannot get out of step with the list.
template <size_t N>
constexpr EnumOption Enum(const char* name, const GfeEnumValue (&values)[N], uint32_t Options::*field) {
    return {name, values, N, field};
}
const EnumOption ENUM_OPTIONS[] = {
    Enum("animation", LOW_HIGH, &Options::animation),
    Enum("antiAliasing", ANTIALIASING, &Options::antiAliasing),
    Enum("environment", LOW_HIGH, &Options::environment),
    Enum("lodDistance", LOD_DISTANCE, &Options::lodDistance),
    Enum("postProc", LOW_HIGH, &Options::postProc),
    Enum("reflections", REFLECTIONS, &Options::reflections),
    Enum("sampling", SAMPLING, &Options::sampling),
    Enum("shaders", SHADERS, &Options::shaders),
    Enum("shadows", SHADOWS, &Options::shadows),
    Enum("textureDetail", TEXTURE_DETAIL, &Options::textureDetail),
    Enum("charModelLimit", CHAR_MODEL, &Options::charModelLimit),
    Enum("charModelQuality", CHAR_MODEL, &Options::charModelQuality),
    Enum("frameLimit", FRAME_LIMIT, &Options::frameLimit),
    Enum("screenMode", SCREEN_MODE, &Options::screenMode),
};

struct BoolOption {
    const char* name;
    // A bit position, not a mask: users shift by it.
    uint32_t flag;
};
constexpr BoolOption BOOL_OPTIONS[] = {
    {"bestTextureFiltering", FLAG_BEST_TEXTURE_FILTERING}, {"depthBlur", FLAG_DEPTH_BLUR},
    {"effectLod", FLAG_EFFECT_LOD},           {"highResCharacter", FLAG_HIGH_RES_CHARACTER},
    {"verticalSync", FLAG_VSYNC},
};

// The value an enum option can carry: shaders outside 1..3 are clamped for
// the file, the setting keeps its value.
uint32_t FileValue(const EnumOption& option, const Options& o, const char* logFormat) {
    // Shaders of 0 are carried as 1 and of 7 as 3. Other options pass through here unchanged and
    // are left to Listed.
    const uint32_t value = o.*option.field;
    if (option.field != &Options::shaders || (value >= 1 && value <= 3))
        return value;
    LogPrintfA(LOG_DEBUG, logFormat, value);
    return value < 1 ? 1 : 3;
}

// A value without a name in the list is written as the list's first.
uint32_t Listed(const EnumOption& option, uint32_t value) {
    // Ensures that RegisterEnum and SetEnum get a number they know, as both assert on others. A
    // textureDetail of 9, for example, becomes 2, the number of the first entry "low".
    for (uint32_t i = 0; i < option.count; ++i) {
        if (option.values[i].value == value)
            return value;
    }
    return option.values[0].value;
}

void Utf8(const char16_t* text, TString<char>* out) { out->AssignToUtf8(TStrView<char16_t>(text)); }

// Splits the program path at its last slash: "/opt/game/run" gives the folder "/opt/game/" and the
// file name "run". Without a slash the folder is empty and the whole text is the file name.
void FillApplication(GfeApplication* app, uint32_t build) {
    char16_t program[PATH_CHARS] = {};
    EnvGetModuleFileName(PATH_CHARS, program);
    const char16_t* slash = StrRChr(program, u'/');
    const char16_t* fileName = slash ? slash + 1 : program;
    char16_t folder[PATH_CHARS] = {};
    StrCopy(folder, program, PATH_CHARS);
    // The copy has the same offsets as the original, so this cuts it right after the slash.
    folder[fileName - program] = 0;
    char16_t dataFolder[PATH_CHARS] = {};
    EnvGetUserDataFolder(PATH_CHARS, dataFolder);
    app->displayName = "Vorlane 2";
    app->versionName.Printf("Build %u", build);
    Utf8(folder, &app->installPath);
    Utf8(dataFolder, &app->configPath);
    Utf8(fileName, &app->executable);
    // The vendor's tool may show or keep the command line: passwords and
    // tokens on it are dropped with the switches that name them.
    static char16_t s_command[COMMAND_CHARS];
    // Only the filtered copy is converted and stored, so the filter must run before the
    // conversion.
    ArgSecretDropText(EnvGetCommandLine(true), COMMAND_CHARS, s_command);
    Utf8(s_command, &app->execCmd);
}

}  // namespace

void GsEnableGfe(bool on) { s_enabled = on; }

bool GsIsGfeEnabled() { return s_enabled; }

// Only the exact text "1" turns the feature on. An unset variable or any other text turns it off,
// even after an earlier GsEnableGfe(true).
void GsReadGfeSetting() {
    char16_t value[8] = {};
    s_enabled = EnvGetVariable(GFE_SETTING, 8, value) && StrCmp(value, u"1") == 0;
}

namespace GraphicSettings {

// Registers everything once, on the first enabled export or import. A second run would trip the
// duplicate asserts in the settings object, so later calls return at once and GsGfeSetAll brings
// the values up to date.
void CContext::InitGfe() {
    if (m_gfeRegistered)
        return;
    m_gfeRegistered = true;
    char16_t dataFolder[PATH_CHARS] = {};
    EnvGetUserDataFolder(PATH_CHARS, dataFolder);
    char16_t program[PATH_CHARS] = {};
    EnvGetModuleFileName(PATH_CHARS, program);
    const char16_t* slash = StrRChr(program, u'/');
    TString<char16_t> path;
    GfeMakePath(dataFolder, slash ? slash + 1 : program, &path);
    // A path that was set beforehand is kept; the default one only fills an empty path.
    if (m_gfe->GetPath()[0] == 0)
        m_gfe->SetPath(path.Str());
    FillApplication(&m_gfe->Application(), CrashGetBuildId());
    for (const EnumOption& option : ENUM_OPTIONS)
        m_gfe->RegisterEnum(option.name, option.values, option.count,
                            Listed(option, FileValue(option, m_options, "CContext::InitGfe: Clamping invalid 'shader' value: %u")));
    m_gfe->RegisterFloat("gamma", GAMMA_MIN, GAMMA_MAX, m_options.gamma);
    for (const BoolOption& option : BOOL_OPTIONS)
        m_gfe->RegisterBool(option.name, GetFlag(option.flag));
    m_gfe->SetResolution(static_cast<uint32_t>(m_options.fullscreenSize.x),
                         static_cast<uint32_t>(m_options.fullscreenSize.y));
    m_gfe->SetRefreshRate(m_options.refresh);
}

// Every option and the resolution from the stored values.
static void GsGfeSetAll(CGfeSettings* gfe, const Options& o, const char* logFormat) {
    // The options must already be registered, since the setters assert on unknown names. Both
    // callers run InitGfe first.
    for (const EnumOption& option : ENUM_OPTIONS)
        gfe->SetEnum(option.name, Listed(option, FileValue(option, o, logFormat)));
    gfe->SetFloat("gamma", o.gamma);
    // The shift binds tighter than the mask: with flag 5 and flags 0x20, the shift gives 1 and the
    // option is on.
    for (const BoolOption& option : BOOL_OPTIONS)
        gfe->SetBool(option.name, o.flags >> option.flag & 1);
    gfe->SetResolution(static_cast<uint32_t>(o.fullscreenSize.x), static_cast<uint32_t>(o.fullscreenSize.y));
    gfe->SetRefreshRate(o.refresh);
}

void CContext::OnPrefExportGfeOverride() {
    if (!s_enabled)
        return;
    InitGfe();
    // The setters mark the object dirty even for equal values, so the write below follows each
    // enabled export.
    GsGfeSetAll(m_gfe, m_options, "CContext::OnPrefExportGfeOverride: Clamping invalid 'shader' value: %u");
    if (m_gfe->IsDirty())
        m_gfe->Write();
}

// Loads the stored settings into the settings object, lets the file overwrite them, then takes the
// result back and decides whether the user changed something.
void CContext::ImportGfe() {
    if (!s_enabled)
        return;
    InitGfe();
    // What the file does not name keeps the stored value.
    GsGfeSetAll(m_gfe, m_options, "CContext::InitGfe: Clamping invalid 'shader' value: %u");
    // Without a usable file the stored settings stay exactly as they are.
    if (!m_gfe->Read())
        return;
    // Works on a copy, so settings the file does not carry keep their values and m_options stays
    // available for the comparison.
    Options read = m_options;
    for (const EnumOption& option : ENUM_OPTIONS)
        m_gfe->GetEnum(option.name, &(read.*option.field));
    m_gfe->GetFloat("gamma", &read.gamma);
    for (const BoolOption& option : BOOL_OPTIONS) {
        bool on = false;
        if (m_gfe->GetBool(option.name, &on))
            read.flags = on ? read.flags | 1u << option.flag : read.flags & ~(1u << option.flag);
    }
    uint32_t width = 0, height = 0;
    // A negative size in the file arrives here as a huge unsigned number, so the upper limit below
    // catches it too. If either side is unusable, both go back to the stored size.
    m_gfe->GetResolution(&width, &height);
    read.fullscreenSize = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
    read.refresh = m_gfe->GetRefreshRate();
    // A size the display cannot show is no change: the stored one stays.
    if (!width || !height || width > 0xFFFF || height > 0xFFFF)
        read.fullscreenSize = m_options.fullscreenSize;
    // Used only for the comparison. With a stored gamma of 1.0 and 1.005 in the file, the copy
    // gets 1.0 and no change is seen, while the value kept is still 1.005.
    Options compare = read;
    if (std::fabs(read.gamma - m_options.gamma) <= GAMMA_CHANGE)
        compare.gamma = m_options.gamma;
    const bool changed = !GsOptionsEqual(compare, m_options);
    // Must follow the comparison, which needs the old values. A real change then clears the
    // automatic flag, so the settings count as chosen by hand.
    m_options = read;
    if (changed)
        m_options.flags &= ~(1u << FLAG_AUTOMATIC);
}

}  // namespace GraphicSettings
