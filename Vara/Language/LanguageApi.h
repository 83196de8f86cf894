#pragma once
// The language module: the client's two language choices, the text
// language and the voice language. It decides them at start-up from the
// saved preferences, the system language and the command line, tells every
// module that depends on them when they change, loads the text pack files,
// and offers an alternate text language that can be switched on for a while
// without changing the choice.
//
// Language ids (Core/Basics/Language.h): 0 English, 1 Korean, 2 French,
// 3 German, 4 Spanish, 5 Chinese. A language is usable for a use when it is
// available (text: it has string files; voice: the audio data has it) and
// not restricted; at start-up every language but Chinese is restricted.
//
// Runs on the client context thread.

#include <cstdint>

constexpr unsigned LANGUAGE_USE_TEXT = 0;
constexpr unsigned LANGUAGE_USE_VOICE = 1;
constexpr unsigned LANGUAGE_USES = 2;

// Reasons of LanguageCheck.
constexpr int LANGUAGE_REASON_NONE = 0;
constexpr int LANGUAGE_REASON_RESTRICTED = 1;
constexpr int LANGUAGE_REASON_UNAVAILABLE = 3;

// Frame-language modes: 0 a choice, 2 an alternate language, 3 English as the alternate.
constexpr unsigned LANGUAGE_FRAME_MODE_SELECT = 0;
constexpr unsigned LANGUAGE_FRAME_MODE_ALTERNATE = 2;
constexpr unsigned LANGUAGE_FRAME_MODE_ALTERNATE_ENGLISH = 3;

// What the module needs of the client and tells its listeners. Modules that
// are not there leave their entries null, which reads as: nothing is saved,
// the frame system is not up, and nobody listens. The system language is
// LanguageSystemDefault (Core/Basics/Language.h).
struct LanguageHooks {
    // The interface context: the saved text and voice languages (outside
    // 0-5: none), whether the voice follows the text (its flag 14), and the
    // stores of a new choice.
    int (*uiSavedTextLanguage)();
    int (*uiSavedVoiceLanguage)();
    bool (*uiVoiceFollowsText)();
    void (*uiSetTextLanguage)(unsigned language);
    void (*uiSetVoiceLanguage)(unsigned language);
    // The mission messages: record the language and, when the mission
    // context is ready, tell the game server (messages 288 and 289).
    void (*missionSendTextLanguage)(unsigned language);
    void (*missionSendVoiceLanguage)(unsigned language);
    // The frame system.
    bool (*frameIsInitialized)();
    void (*frameSetLanguage)(unsigned language, unsigned mode);
    // The audio engine's and the cinematics' voice language.
    void (*audioSetVoiceLanguage)(unsigned language);
    void (*cinemaSetLanguage)(unsigned language);
};

// Replaces the hooks (the client's start-up, and tests).
void LanguageSetHooks(const LanguageHooks& hooks);

// Loads the text pack files of the file layer (TextLoadPackFiles), keeps the
// voice mask, moves every use whose language is not available to its
// default, and sets the frame language. The files come with the game's
// data: a missing or damaged one leaves everything as it was, logs
// LANGUAGE_TEXT_DATA_ERROR with its archive file id and gives false with
// the id, for the client to tell the player and end.
bool LanguageInit(uint32_t voiceMask, uint32_t* failedFileId = nullptr);
inline constexpr char LANGUAGE_TEXT_DATA_ERROR[] =
    "The game's text data (archive file %u) is missing or damaged. Start the game with -repair to restore it.";
// The start-up choice of both uses from the saved preferences, the system
// language and the command line.
void LanguageSelectFromSystem();

// The default language of a use: the system language when usable for text
// (and, for voice, for voice), else Chinese with the "yotd" flag, else English.
int LanguageDefault(unsigned use);
// The same, by its older name.
int LanguageGetDefault(unsigned use);
// The effective language (the alternate when one is set) and the selected one.
int LanguageGet(unsigned use);
int LanguageGetSelected(unsigned use);
// Selects the language (0-5) and notifies, unless it is already selected.
void LanguageSet(int language, unsigned use);
// Whether the language is usable for the use; else the reason.
bool LanguageCheck(int language, unsigned use, int* reason);
bool LanguageTrySet(int language, unsigned use, int* reason);
bool LanguageIsAvailable(int language, unsigned use);
bool LanguageIsRestricted(int language);
// The text id of the language's name.
uint32_t LanguageGetDescTextId(int language);
// Switches the alternate text language between English and the default.
void LanguageToggleAlternate();
// Drops alternates whose selected language is usable again.
void LanguageClearAlternate();

// Back to the state before start-up (tests).
void LanguageReset();
// The languages (a mask of ids) whose data a use has, as start-up reads
// them from the data (tests).
void LanguageSetAvailable(unsigned use, uint32_t mask);
