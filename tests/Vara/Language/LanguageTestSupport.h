#pragma once
// The language module under test: recording stand-ins for the modules it
// tells (interface context, client runtime, mission messages, frame system,
// audio, cinematics), text data written by the project's writer into a
// temporary archive, and a system language of the test's choosing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Engine/Text/TextPack.h"
#include "Engine/Text/TextWrite.h"
#include "Vara/Language/LanguageApi.h"
#include "Vara/Param/Param.h"
#include "tests/Engine/Text/TextArchiveSupport.h"

struct LanguageRecord {
    std::vector<std::string> calls;
    int savedText = -1;
    int savedVoice = -1;
    bool voiceFollowsText = false;
    bool frameUp = false;
    int systemLanguage = 0;

    static LanguageRecord* s_current;
    static void Note(const std::string& call) { s_current->calls.push_back(call); }
    static std::string With(const char* name, unsigned value) { return std::string(name) + " " + std::to_string(value); }
};
inline LanguageRecord* LanguageRecord::s_current = nullptr;

inline LanguageHooks LanguageRecordingHooks() {
    LanguageHooks hooks = {};
    hooks.uiSavedTextLanguage = [] { return LanguageRecord::s_current->savedText; };
    hooks.uiSavedVoiceLanguage = [] { return LanguageRecord::s_current->savedVoice; };
    hooks.uiVoiceFollowsText = [] { return LanguageRecord::s_current->voiceFollowsText; };
    hooks.uiSetTextLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("ui text", l)); };
    hooks.uiSetVoiceLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("ui voice", l)); };
    hooks.missionSendTextLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("mission text", l)); };
    hooks.missionSendVoiceLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("mission voice", l)); };
    hooks.frameIsInitialized = [] { return LanguageRecord::s_current->frameUp; };
    hooks.frameSetLanguage = [](unsigned l, unsigned mode) {
        LanguageRecord::Note(LanguageRecord::With("frame", l) + " mode " + std::to_string(mode));
    };
    hooks.audioSetVoiceLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("audio", l)); };
    hooks.cinemaSetLanguage = [](unsigned l) { LanguageRecord::Note(LanguageRecord::With("cinema", l)); };
    return hooks;
}

class LanguageTest : public TextArchiveTest {
protected:
    static constexpr uint32_t PARAM_FLAG_YOTD = 6;

    void SetUp() override {
        TextArchiveTest::SetUp();
        WriteTextData(0x3F);
        LanguageRecord::s_current = &m_record;
        LanguageReset();
        LanguageSetHooks(LanguageRecordingHooks());
        LanguageSetSystemSource([] { return LanguageRecord::s_current->systemLanguage; }, nullptr);
        ParamSetFlag(PARAM_FLAG_YOTD, 0);
    }
    void TearDown() override {
        LanguageSetHooks(LanguageHooks{});
        LanguageSetSystemSource(nullptr, nullptr);
        LanguageReset();
        ParamSetFlag(PARAM_FLAG_YOTD, 0);
        LanguageRecord::s_current = nullptr;
        TextReleasePackFiles();
        TextArchiveTest::TearDown();
    }

    // The text pack files and string files of a data set with one text in
    // each language of the mask (the languages with string files).
    void WriteTextData(uint32_t languageMask) {
        ASSERT_NE(m_archive, nullptr);
        CTextDataWriter writer(16, FIRST_FILE_ID, 8);
        for (unsigned language = 0; language < TEXT_LANGUAGES; ++language) {
            if (languageMask >> language & 1) {
                ASSERT_TRUE(writer.SetText(language, 1, LanguageGetName(static_cast<int>(language))));
            }
        }
        ASSERT_TRUE(writer.WriteStringFiles(m_archive));
        writer.WritePackFiles(m_archive);
        m_archive->Flush();
        // Files opened before stay open until released.
        TextReleasePackFiles();
    }

    std::vector<std::string> Calls() {
        std::vector<std::string> calls;
        calls.swap(m_record.calls);
        return calls;
    }

    LanguageRecord m_record;
};
