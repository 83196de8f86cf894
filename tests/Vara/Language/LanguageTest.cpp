// The language choices: defaults and fallbacks, the start-up choice, the
// notifications of a change in their order, alternates and checks.

#include "tests/Support/TestAssertion.h"
#include "tests/Vara/Language/LanguageTestSupport.h"

namespace {

// Drives the language module through its public calls and compares both the languages it reports
// and the log of what it told other modules. The fixture's hooks append one line per notification
// to m_record, and Calls() returns that log and empties it, so an expectation covers just the
// steps since the last call. Text data has to be in the archive before LanguageInit;
// LanguageSelectFromSystem then applies the saved choices and the restrictions. Masks hold one bit
// per language: ALL sets bits 0 to 5, which makes 6 the first number out of range.
constexpr uint32_t ALL = 0x3F;

TEST_F(LanguageTest, AGermanSystemFallsBackToChineseWithYotdAndToEnglishWithout) {
    m_record.systemLanguage = LANGUAGE_GERMAN;
    for (const bool yotd : {false, true}) {
        // Each pass starts from a reset module, so the result with the flag on does not depend on
        // the pass with it off.
        LanguageReset();
        ParamSetFlag(PARAM_FLAG_YOTD, yotd);
        LanguageInit(ALL);
        // Before the restrictions of the start-up choice, German is usable.
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_VOICE), LANGUAGE_GERMAN);
        LanguageSelectFromSystem();
        const int fallback = yotd ? LANGUAGE_CHINESE_SIMPLIFIED : LANGUAGE_ENGLISH;
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), fallback) << yotd;
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_VOICE), fallback) << yotd;
        EXPECT_EQ(TextGetLanguage(), static_cast<unsigned>(fallback));
        // English is chosen although it is restricted.
        int reason = 0;
        EXPECT_FALSE(LanguageCheck(LANGUAGE_ENGLISH, LANGUAGE_USE_TEXT, &reason));
        EXPECT_EQ(reason, LANGUAGE_REASON_RESTRICTED);
    }
}

// The logs are compared whole, so a missing, extra or reordered call fails. No LanguageInit is
// needed first: LanguageSet works straight after the fixture's reset.
TEST_F(LanguageTest, AChangeIsToldInOrderAndTheSameLanguageAgainTellsNothing) {
    m_record.frameUp = true;
    LanguageSet(LANGUAGE_FRENCH, LANGUAGE_USE_TEXT);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ui text 2", "mission text 2", "frame 2 mode 0"}));
    EXPECT_EQ(TextGetLanguage(), 2u);
    EXPECT_EQ(ClientGetLanguage(), LANGUAGE_FRENCH);
    LanguageSet(LANGUAGE_FRENCH, LANGUAGE_USE_TEXT);
    EXPECT_TRUE(Calls().empty());

    // A voice change tells the mission before the interface, the reverse of a text change, and
    // leaves out the frame system even though it is up.
    LanguageSet(LANGUAGE_SPANISH, LANGUAGE_USE_VOICE);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"mission voice 4", "ui voice 4", "audio 4", "cinema 4"}));
    LanguageSet(LANGUAGE_SPANISH, LANGUAGE_USE_VOICE);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(LanguageGetSelected(LANGUAGE_USE_VOICE), LANGUAGE_SPANISH);

    // Without the frame system nobody sets its language.
    m_record.frameUp = false;
    LanguageSet(LANGUAGE_GERMAN, LANGUAGE_USE_TEXT);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ui text 3", "mission text 3"}));
    EXPECT_EQ(ClientGetLanguage(), LANGUAGE_GERMAN);
}

// German, the system language, is restricted here, so whatever cannot be used ends at English. Row
// one has no saved voice (-1) and gets English; in row two the voice follows the Chinese text and
// the saved English is ignored; in row three French is refused but the saved Chinese voice stands;
// in row four 9 is no language.
TEST_F(LanguageTest, TheStartUpChoicePrefersTheSavedLanguages) {
    m_record.systemLanguage = LANGUAGE_GERMAN;
    LanguageInit(ALL);
    const struct {
        int savedText;
        int savedVoice;
        bool followsText;
        int text;
        int voice;
    } cases[] = {
        {LANGUAGE_CHINESE_SIMPLIFIED, -1, false, LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_ENGLISH},
        {LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_ENGLISH, true, LANGUAGE_CHINESE_SIMPLIFIED,
         LANGUAGE_CHINESE_SIMPLIFIED},
        {LANGUAGE_FRENCH, LANGUAGE_CHINESE_SIMPLIFIED, false, LANGUAGE_ENGLISH, LANGUAGE_CHINESE_SIMPLIFIED},
        {9, 9, false, LANGUAGE_ENGLISH, LANGUAGE_ENGLISH},
    };
    // LanguageInit is not repeated, so each row starts with the languages of the row before and
    // LanguageSelectFromSystem has to replace both.
    for (const auto& c : cases) {
        m_record.savedText = c.savedText;
        m_record.savedVoice = c.savedVoice;
        m_record.voiceFollowsText = c.followsText;
        LanguageSelectFromSystem();
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), c.text) << c.savedText;
        EXPECT_EQ(LanguageGet(LANGUAGE_USE_VOICE), c.voice) << c.savedText;
    }
}

TEST_F(LanguageTest, DefaultsNeedTheSystemLanguageUsableForTheirUse) {
    m_record.systemLanguage = LANGUAGE_GERMAN;
    // Replaces the fixture's full data set, and must come before LanguageInit, which reads it.
    // German is bit 3: set in 0x09 but clear in the voice mask 0x01, hence the split defaults
    // below.
    WriteTextData(0x09);  // English and German
    LanguageInit(0x01);        // English voices only
    EXPECT_EQ(LanguageDefault(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    EXPECT_EQ(LanguageDefault(LANGUAGE_USE_VOICE), LANGUAGE_ENGLISH);
    EXPECT_EQ(LanguageGetDefault(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    // LanguageDefault follows the flag at the time of the call, so its voice answer moves to
    // Chinese without a new init, while LanguageGet keeps the English taken earlier.
    ParamSetFlag(PARAM_FLAG_YOTD, 1);
    // The fallback is not itself checked: Chinese has no voices here.
    EXPECT_EQ(LanguageDefault(LANGUAGE_USE_VOICE), LANGUAGE_CHINESE_SIMPLIFIED);
    // The module's init took the defaults for both uses.
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_VOICE), LANGUAGE_ENGLISH);
    EXPECT_EQ(LanguageGetDescTextId(LANGUAGE_GERMAN), 47403u);
    EXPECT_EQ(LanguageGetDescTextId(LANGUAGE_CHINESE_SIMPLIFIED), 46649u);
}

TEST_F(LanguageTest, TheAlternateTogglesBackWithoutTouchingTheChoice) {
    m_record.systemLanguage = LANGUAGE_GERMAN;
    m_record.frameUp = true;
    LanguageInit(ALL);
    // Drops whatever the init logged, so the comparison below sees the toggles alone.
    Calls();
    LanguageToggleAlternate();
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_ENGLISH);
    EXPECT_EQ(LanguageGetSelected(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    EXPECT_EQ(TextGetLanguage(), 0u);
    LanguageToggleAlternate();
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    EXPECT_EQ(TextGetLanguage(), 3u);
    // The interface and the mission hear nothing of an alternate; the frame system gets mode 3 on
    // the way out and mode 2 on the way back.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"frame 0 mode 3", "frame 3 mode 2"}));

    LanguageToggleAlternate();
    // Clearing an active alternate has the same effect as toggling back, down to the same two
    // frame calls.
    LanguageClearAlternate();
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_GERMAN);
    EXPECT_EQ(TextGetLanguage(), 3u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"frame 0 mode 3", "frame 3 mode 2"}));

    // Restricted English is no alternate.
    LanguageSelectFromSystem();
    const int chosen = LanguageGet(LANGUAGE_USE_TEXT);
    LanguageToggleAlternate();
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), chosen);
}

TEST_F(LanguageTest, ChecksGiveTheirReasons) {
    // 0x2F is 0x3F without bit 4, which is Spanish.
    WriteTextData(0x2F);  // no Spanish strings
    LanguageInit(ALL);
    int reason = -1;
    EXPECT_FALSE(LanguageCheck(6, LANGUAGE_USE_TEXT, &reason));
    EXPECT_EQ(reason, LANGUAGE_REASON_UNAVAILABLE);
    EXPECT_FALSE(LanguageCheck(-1, LANGUAGE_USE_TEXT, &reason));
    EXPECT_EQ(reason, LANGUAGE_REASON_UNAVAILABLE);
    EXPECT_FALSE(LanguageCheck(LANGUAGE_SPANISH, LANGUAGE_USE_TEXT, &reason));
    EXPECT_EQ(reason, LANGUAGE_REASON_UNAVAILABLE);
    EXPECT_TRUE(LanguageCheck(LANGUAGE_SPANISH, LANGUAGE_USE_VOICE, &reason));
    // The reason is written on success too; otherwise the unavailable from the check before would
    // still stand here.
    EXPECT_EQ(reason, LANGUAGE_REASON_NONE);
    LanguageSelectFromSystem();
    // French has strings in 0x2F (bit 2), so the refusal comes from the restrictions that
    // LanguageSelectFromSystem has just applied, not from missing data.
    EXPECT_FALSE(LanguageTrySet(LANGUAGE_FRENCH, LANGUAGE_USE_TEXT, &reason));
    EXPECT_EQ(reason, LANGUAGE_REASON_RESTRICTED);
    EXPECT_TRUE(LanguageTrySet(LANGUAGE_CHINESE_SIMPLIFIED, LANGUAGE_USE_TEXT, &reason));
    EXPECT_EQ(LanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_CHINESE_SIMPLIFIED);
    EXPECT_FALSE(LanguageIsAvailable(6, LANGUAGE_USE_TEXT));
    EXPECT_FALSE(LanguageIsRestricted(LANGUAGE_FRENCH));
}

using LanguageDeathTest = LanguageTest;

// The text packs come with the game's data: a damaged or missing one is
// named, and nothing changes until a load succeeds.
TEST_F(LanguageTest, MissingOrDamagedTextDataIsNamedAndChangesNothing) {
    const uint8_t damaged[] = {'P', 'F', 1, 0, 't', 'x', 't', 'V', 12, 0, 0, 0, 'v', 'a'};
    // Overwrites the variants pack that the fixture's SetUp wrote; the other pack files stay as
    // they were.
    m_archive->Write(TEXT_PACK_VARIANTS_FILE_ID, 0, sizeof damaged, damaged, 0, nullptr, nullptr);
    m_archive->Flush();
    uint32_t failed = 0;
    EXPECT_FALSE(LanguageInit(ALL, &failed));
    EXPECT_EQ(failed, TEXT_PACK_VARIANTS_FILE_ID);
    EXPECT_TRUE(Calls().empty()) << "no language was chosen";
    EXPECT_FALSE(LanguageIsAvailable(LANGUAGE_ENGLISH, LANGUAGE_USE_TEXT));
    // Files opened before stay open: a start that finds one gone opens anew.
    TextReleasePackFiles();
    m_archive->DeleteFile(TEXT_PACK_VOICES_FILE_ID);
    m_archive->Flush();
    EXPECT_FALSE(LanguageInit(ALL, &failed));
    // The variants pack is still damaged at this point, so this also shows that a missing voices
    // pack is reported ahead of it.
    EXPECT_EQ(failed, TEXT_PACK_VOICES_FILE_ID);
    EXPECT_FALSE(LanguageInit(ALL)) << "the file id is optional";
}

using LanguageDeathTest = LanguageTest;

// LanguageCheck answers false for 6, but LanguageSet asserts on it, so callers with an unchecked
// number have to ask first. The second argument is the text of the failed condition: rewording the
// assertion means changing it here.
TEST_F(LanguageDeathTest, ALanguageOrUseOutOfRangeIsAProgrammingError) {
    EXPECT_ASSERTION(LanguageSet(6, LANGUAGE_USE_TEXT), "ValidateLanguage(language)");
    // Text and voice are the two uses, so 2 is the first value past them; the unsigned cast in the
    // condition turns a negative use into a large number that fails as well.
    EXPECT_ASSERTION(LanguageGet(2), "(unsigned)use < LANGUAGE_USES");
}

}  // namespace
