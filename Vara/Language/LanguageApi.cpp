/*
 * Keeps one record for text and one for voice, each with a selected language, a temporary
 * alternate and two bit masks that say which languages have data and which are restricted. Apart
 * from the reset, a selection changes only in Select, which stores it and then notifies the
 * listeners of that use. The alternate text language goes round Select and reaches only the text
 * module and the frame system. LanguageSelectFromSystem accepts a saved language only if the
 * available mask has it, so the masks must be filled before a saved choice can count.
 */
#include "Vara/Language/LanguageApi.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Text/TextPack.h"
#include "Vara/Net/NetCli.h"
#include "Vara/Param/Param.h"

namespace {

// The command-line flag of the edition whose fallback language is Chinese.
constexpr uint32_t PARAM_FLAG_YOTD = 6;
// Every language but Chinese.
constexpr uint32_t RESTRICT_ALL_BUT_CHINESE = 0xFFFFFFDF;
// Lies outside the valid ids, so HasBit and IsUsable give false for it and an unsaved choice falls
// through to the default.
constexpr int LANGUAGE_NONE = -1;

// In both masks bit n stands for language id n. The alternate, when set, hides the selected
// language from LanguageGet without replacing it.
struct LanguageUse {
    int selected = LANGUAGE_NONE;
    int alternate = LANGUAGE_NONE;
    uint32_t available = 0;
    uint32_t restricted = 0;
};

// The text ids of each language's name; the second is read by nothing here.
constexpr uint32_t s_langDesc[LANGUAGES][2] = {
    {48848, 47293}, {46731, 48979}, {46746, 47053}, {47403, 46358}, {46721, 48417}, {46649, 49529},
};

constinit LanguageUse s_uses[LANGUAGE_USES] = {};
// Read by LanguageIsRestricted; nothing sets it.
constinit uint32_t s_restricted = 0;
constinit LanguageHooks s_hooks = {};

bool ValidateLanguage(int language) { return language >= 0 && language < LANGUAGES; }

// The range test must come before the shift, as shifting by -1 or by 32 and more is undefined. A
// mask of 0x21 has bits 0 and 5 and so holds English and Chinese.
bool HasBit(uint32_t mask, int language) { return ValidateLanguage(language) && (mask >> language & 1); }

// Indexes s_uses without a check, so use must be below LANGUAGE_USES; the callers here pass the
// constants.
bool IsUsable(int language, unsigned use) {
    return HasBit(s_uses[use].available, language) && !HasBit(s_uses[use].restricted, language);
}

int SystemLanguage() { return LanguageSystemDefault(); }

// The end of every default chain: its result is taken without asking whether it is available or
// restricted.
int Fallback() { return ParamGetFlag(PARAM_FLAG_YOTD) ? LANGUAGE_CHINESE_SIMPLIFIED : LANGUAGE_ENGLISH; }

// Step 1 of the default: the system language when usable for text.
int DefaultText() {
    const int language = SystemLanguage();
    return IsUsable(language, LANGUAGE_USE_TEXT) ? language : Fallback();
}

bool FrameIsInitialized() { return s_hooks.frameIsInitialized && s_hooks.frameIsInitialized(); }

// Before the frame system is up the call is simply dropped, not kept for later; LanguageInit sends
// the text language again at its end.
void SetFrameLanguage(int language, unsigned mode) {
    if (FrameIsInitialized() && s_hooks.frameSetLanguage)
        s_hooks.frameSetLanguage(static_cast<unsigned>(language), mode);
}

// The text module, the network client and ClientSetLanguage are called directly and hear of every
// change; the others only when their hook is set.
void NotifyText(int language) {
    const unsigned id = static_cast<unsigned>(language);
    TextSetLanguage(id);
    if (s_hooks.uiSetTextLanguage)
        s_hooks.uiSetTextLanguage(id);
    NetVaraClientSetLanguage(id);
    ClientSetLanguage(language);
    if (s_hooks.missionSendTextLanguage)
        s_hooks.missionSendTextLanguage(id);
    SetFrameLanguage(language, LANGUAGE_FRAME_MODE_SELECT);
}

void NotifyVoice(int language) {
    const unsigned id = static_cast<unsigned>(language);
    if (s_hooks.missionSendVoiceLanguage)
        s_hooks.missionSendVoiceLanguage(id);
    if (s_hooks.uiSetVoiceLanguage)
        s_hooks.uiSetVoiceLanguage(id);
    if (s_hooks.audioSetVoiceLanguage)
        s_hooks.audioSetVoiceLanguage(id);
    if (s_hooks.cinemaSetLanguage)
        s_hooks.cinemaSetLanguage(id);
}

// Selects and notifies when the language differs from the selected one.
void Select(int language, unsigned use) {
    LanguageUse& state = s_uses[use];
    // Selecting the current language again returns before the alternate is dropped, so an active
    // alternate survives such a call.
    if (state.selected == language)
        return;
    // Stored before the notifications, so a listener that calls LanguageGet already sees the new
    // language.
    state.selected = language;
    state.alternate = LANGUAGE_NONE;
    if (use == LANGUAGE_USE_TEXT)
        NotifyText(language);
    else
        NotifyVoice(language);
}

int Saved(int (*hook)()) { return hook ? hook() : LANGUAGE_NONE; }

// The result repeats the asserted condition so that callers can still leave before indexing s_uses
// if the assertion does not stop the program.
bool CheckUse(unsigned use) {
    ASSERTMSG(use < LANGUAGE_USES, "(unsigned)use < LANGUAGE_USES");
    return use < LANGUAGE_USES;
}

}  // namespace

void LanguageSetHooks(const LanguageHooks& hooks) { s_hooks = hooks; }

// Puts the records back without notifying anyone and keeps the installed hooks.
void LanguageReset() {
    for (LanguageUse& use : s_uses)
        use = LanguageUse();
    s_restricted = 0;
}

void LanguageSetAvailable(unsigned use, uint32_t mask) {
    if (CheckUse(use))
        s_uses[use].available = mask;
}

bool LanguageInit(uint32_t voiceMask, uint32_t* failedFileId) {
    uint32_t textMask = 0;
    uint32_t badFile = 0;
    if (!TextLoadPackFiles(TEXT_PACK_MANIFEST_FILE_ID, TEXT_PACK_VOICES_FILE_ID, TEXT_PACK_VARIANTS_FILE_ID, &textMask,
                           &badFile)) {
        // Without its texts the client can show nothing: a repair of the
        // data brings the file back.
        LogPrintfA(LOG_ERROR, LANGUAGE_TEXT_DATA_ERROR, badFile);
        if (failedFileId)
            *failedFileId = badFile;
        return false;
    }
    // The masks are replaced only after the load has succeeded, so a failed load leaves the
    // earlier state in place.
    s_uses[LANGUAGE_USE_TEXT].available = textMask;
    s_uses[LANGUAGE_USE_VOICE].available = voiceMask;
    for (unsigned use = 0; use < LANGUAGE_USES; ++use) {
        // Only availability counts here, not restriction. On a first start the selected language
        // is -1, which is never available, so each use gets its default.
        if (!LanguageIsAvailable(LanguageGet(use), use))
            LanguageSet(LanguageDefault(use), use);
    }
    // Needed even when the loop changed nothing, because a language that was kept sends no
    // notification.
    SetFrameLanguage(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_FRAME_MODE_SELECT);
    return true;
}

void LanguageSelectFromSystem() {
    // The mask has every bit set but bit 5. A saved French (2) is therefore refused, and with a
    // French system and no flag the text ends at English through Fallback.
    s_uses[LANGUAGE_USE_TEXT].restricted = RESTRICT_ALL_BUT_CHINESE;
    s_uses[LANGUAGE_USE_VOICE].restricted = RESTRICT_ALL_BUT_CHINESE;

    const int savedText = Saved(s_hooks.uiSavedTextLanguage);
    int text = savedText;
    if (!IsUsable(text, LANGUAGE_USE_TEXT)) {
        const int system = SystemLanguage();
        text = IsUsable(system, LANGUAGE_USE_TEXT) ? system : Fallback();
    }
    Select(text, LANGUAGE_USE_TEXT);

    const bool followsText = s_hooks.uiVoiceFollowsText && s_hooks.uiVoiceFollowsText();
    // Following the text means the saved text language, not the one just selected. It must still
    // pass the voice masks, otherwise the voice default is used.
    int voice = followsText ? savedText : Saved(s_hooks.uiSavedVoiceLanguage);
    if (!IsUsable(voice, LANGUAGE_USE_VOICE)) {
        voice = LanguageDefault(LANGUAGE_USE_VOICE);
        ASSERTMSG(ValidateLanguage(voice), "ValidateLanguage(language)");
    }
    Select(voice, LANGUAGE_USE_VOICE);
}

int LanguageDefault(unsigned use) {
    if (!CheckUse(use))
        return LANGUAGE_ENGLISH;
    const int language = DefaultText();
    // Voice starts from the text default and must pass its own masks too: a Chinese system with
    // Chinese texts but no Chinese audio gets Fallback for voice.
    if (use == LANGUAGE_USE_VOICE && !IsUsable(language, LANGUAGE_USE_VOICE))
        return Fallback();
    return language;
}

int LanguageGetDefault(unsigned use) { return LanguageDefault(use); }

// Gives -1 while nothing has been selected for the use.
int LanguageGet(unsigned use) {
    if (!CheckUse(use))
        return LANGUAGE_ENGLISH;
    const LanguageUse& state = s_uses[use];
    return state.alternate != LANGUAGE_NONE ? state.alternate : state.selected;
}

int LanguageGetSelected(unsigned use) { return CheckUse(use) ? s_uses[use].selected : LANGUAGE_ENGLISH; }

// Checks only the ranges; a caller that must respect the available and restricted masks goes
// through LanguageTrySet.
void LanguageSet(int language, unsigned use) {
    ASSERTMSG(ValidateLanguage(language), "ValidateLanguage(language)");
    if (!ValidateLanguage(language) || !CheckUse(use))
        return;
    Select(language, use);
}

bool LanguageCheck(int language, unsigned use, int* reason) {
    *reason = LANGUAGE_REASON_NONE;
    if (!CheckUse(use))
        return false;
    // Tested first, so a language that is both missing and restricted is reported as unavailable.
    // A bad use gives false with the reason left at none.
    if (!LanguageIsAvailable(language, use)) {
        *reason = LANGUAGE_REASON_UNAVAILABLE;
        return false;
    }
    if (HasBit(s_uses[use].restricted, language)) {
        *reason = LANGUAGE_REASON_RESTRICTED;
        return false;
    }
    return true;
}

bool LanguageTrySet(int language, unsigned use, int* reason) {
    if (!LanguageCheck(language, use, reason))
        return false;
    LanguageSet(language, use);
    return true;
}

bool LanguageIsAvailable(int language, unsigned use) {
    return CheckUse(use) && HasBit(s_uses[use].available, language);
}

// Looks at the module-wide mask, not at the per-use masks that LanguageCheck reads.
bool LanguageIsRestricted(int language) { return HasBit(s_restricted, language); }

uint32_t LanguageGetDescTextId(int language) {
    ASSERTMSG(ValidateLanguage(language), "language < arrsize(s_langDesc)");
    return ValidateLanguage(language) ? s_langDesc[language][0] : s_langDesc[LANGUAGE_ENGLISH][0];
}

void LanguageToggleAlternate() {
    const int defaultLanguage = DefaultText();
    ASSERTMSG(ValidateLanguage(defaultLanguage), "ValidateLanguage(alternateLanguage)");
    const int effective = LanguageGet(LANGUAGE_USE_TEXT);
    const int target = effective == LANGUAGE_ENGLISH ? defaultLanguage : LANGUAGE_ENGLISH;
    // When the default is English and English is showing, the target equals the effective language
    // and there is nothing to switch.
    if (target == effective || !IsUsable(target, LANGUAGE_USE_TEXT))
        return;
    // Written directly instead of through Select, so the selected language is kept and neither the
    // interface, the network client nor the mission hooks are told.
    s_uses[LANGUAGE_USE_TEXT].alternate = target;
    TextSetLanguage(static_cast<unsigned>(target));
    SetFrameLanguage(target, target == LANGUAGE_ENGLISH ? LANGUAGE_FRAME_MODE_ALTERNATE_ENGLISH
                                                        : LANGUAGE_FRAME_MODE_ALTERNATE);
}

void LanguageClearAlternate() {
    LanguageUse& text = s_uses[LANGUAGE_USE_TEXT];
    // While the selected language is not usable, the alternate stays in force.
    if (text.alternate != LANGUAGE_NONE && IsUsable(text.selected, LANGUAGE_USE_TEXT)) {
        text.alternate = LANGUAGE_NONE;
        TextSetLanguage(static_cast<unsigned>(text.selected));
        SetFrameLanguage(text.selected, LANGUAGE_FRAME_MODE_ALTERNATE);
    }
    LanguageUse& voice = s_uses[LANGUAGE_USE_VOICE];
    if (voice.alternate != LANGUAGE_NONE && LanguageIsAvailable(voice.selected, LANGUAGE_USE_VOICE) &&
        !HasBit(voice.restricted, voice.selected))
        voice.alternate = LANGUAGE_NONE;
}
