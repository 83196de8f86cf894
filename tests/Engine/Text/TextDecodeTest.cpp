// Decoding coded strings over records in memory: the order of requests,
// substitution as records arrive, keys, languages, the show-ids mode, the
// final check and cancelling.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Engine/Text/TextDecode.h"
#include "Services/Crypt/CptRc4.h"
#include "tests/Engine/Text/TextTestSupport.h"

namespace {

// Passes requests to the in-memory source, recording them; with hold set
// they wait for an advance with elapsed time, as the string cache does for
// records it has not loaded yet.
class CRecordingSource final : public ITextSource {
public:
    explicit CRecordingSource(ITextSource* inner) : m_inner(inner) {}
    void Request(unsigned language, uint32_t id, TextDecodeRequest* request) override {
        m_requested.push_back(id);
        if (hold)
            m_held.push_back({language, id, request});
        else
            m_inner->Request(language, id, request);
    }
    void Advance(uint32_t elapsedMs) override {
        if (elapsedMs) {
            std::vector<Held> held;
            held.swap(m_held);
            for (const Held& h : held)
                m_inner->Request(h.language, h.id, h.request);
        }
        m_inner->Advance(elapsedMs);
    }
    bool IsLanguage(unsigned language) override { return m_inner->IsLanguage(language); }

    std::vector<uint32_t> Requested() {
        std::vector<uint32_t> out;
        out.swap(m_requested);
        return out;
    }
    bool hold = false;

private:
    struct Held {
        unsigned language;
        uint32_t id;
        TextDecodeRequest* request;
    };
    ITextSource* m_inner;
    std::vector<uint32_t> m_requested;
    std::vector<Held> m_held;
};

class TextDecoding : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        TextSetSource(&m_recording);
    }

    CRecordingSource m_recording{&m_strings.Source()};
};

TEST_F(TextDecoding, InnerItemsAreRequestedFirstAndTheOuterOnceTheyAreText) {
    m_strings.Set(0, 10, u"Outer(%str1%, %num1%)");
    m_strings.Set(0, 11, u"inner %str2%");
    EXPECT_EQ(Decode(u"{10 n1=1234567 c1=({11 s2=\"deep\"})}"), u"Outer(inner deep, 1,234,567)");
    EXPECT_EQ(m_recording.Requested(), (std::vector<uint32_t>{11, 10}));
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
}

TEST_F(TextDecoding, TheSameIdTwiceIsSubstitutedByItsFirstArrival) {
    m_strings.Set(0, 12, u"ab");
    EXPECT_EQ(Decode(u"{12}{12}\"-\"{12}"), u"ab" u"ab" u"-" u"ab");
    EXPECT_EQ(m_recording.Requested(), (std::vector<uint32_t>{12, 12, 12}));
}

// Hands the n-th arrival of any id the n-th record (the last one after
// them), as a source whose record changed between two requests would.
class CChangingSource final : public ITextSource {
public:
    explicit CChangingSource(std::initializer_list<const char16_t*> texts) {
        for (const char16_t* text : texts) {
            TArray<uint8_t> record;
            EXPECT_TRUE(TextWriteRecord(text, static_cast<unsigned>(std::char_traits<char16_t>::length(text)), 0, &record));
            m_records.emplace_back(record.begin(), record.end());
        }
    }
    void Request(unsigned, uint32_t id, TextDecodeRequest* request) override { m_pending.push_back({id, request}); }
    void Advance(uint32_t) override {
        std::vector<std::pair<uint32_t, TextDecodeRequest*>> pending;
        pending.swap(m_pending);
        for (const auto& [id, request] : pending) {
            const size_t n = std::min(m_arrivals++, m_records.size() - 1);
            TextDecodeOnString(request, id, m_records[n].data());
        }
    }
    bool IsLanguage(unsigned) override { return true; }

private:
    std::vector<std::vector<uint8_t>> m_records;
    std::vector<std::pair<uint32_t, TextDecodeRequest*>> m_pending;
    size_t m_arrivals = 0;
};

TEST_F(TextDecoding, ALaterArrivalOfAnIdAlreadySubstitutedChangesNothingWhateverItsRecord) {
    // The second record holds a word below the characters, which no literal
    // run may: substituted, it would empty the result. Nothing is left to
    // substitute it into, so the first record's text stands.
    CChangingSource source({u"ab", u"a\u0001b"});
    TextSetSource(&source);
    EXPECT_EQ(Decode(u"{12}\"-\"{12}"), u"ab" u"-" u"ab");
    TextSetSource(&m_recording);
}

TEST_F(TextDecoding, TheRecordsOfTheRequestsLanguageAndGenderAreUsed) {
    m_strings.Set(0, 20, u"the actor[f:\"actress\"]");
    m_strings.Set(2, 20, u"[le] [f]table");
    EXPECT_EQ(Decode(u"{20}", 0, false), u"the actor");
    EXPECT_EQ(Decode(u"{20}", 0, true), u"the actress");
    EXPECT_EQ(Decode(u"{20}", 2), u"la table");
    // A language without the record, and an id past the language's records: the empty text.
    EXPECT_EQ(Decode(u"{20}", 3), u"");
    EXPECT_EQ(Decode(u"{21}\"xy\""), u"xy");
}

TEST_F(TextDecoding, EncipheredRecordsNeedTheirKey) {
    constexpr uint64_t KEY = 0x0123456789ABCDEFull;
    m_strings.Set(0, 30, u"Secret \u00e9\u4e2d", KEY);
    m_strings.Set(0, 31, u"Hidden", KEY);
    EXPECT_EQ(Decode(u"{30}"), u"");
    // A key in the coded string, then one filed for the id.
    EXPECT_EQ(Decode(u"{30#81985529216486895}"), u"Secret \u00e9\u4e2d");
    TextSetStringKey(31, KEY);
    EXPECT_EQ(TextGetStringKey(31), KEY);
    EXPECT_EQ(Decode(u"{31}"), u"Hidden");
    // The coded string's own key comes first.
    EXPECT_NE(Decode(u"{31#99999}"), u"Hidden");
    TextSetStringKey(0, KEY);
    EXPECT_EQ(TextGetStringKey(0), 0u);
}

// A decipherer that holds keys by text id (RC4 under the key's derived
// bytes, as records are enciphered) and records which ids it was asked.
class CTestDecipherer final : public ITextDecipherer {
public:
    bool DecipherText(uint32_t textId, uint8_t* data, uint32_t bytes) override {
        asked.push_back(textId);
        const auto found = keys.find(textId);
        if (found == keys.end())
            return false;
        uint8_t value[8];
        BytesStoreLe64(value, found->second);
        TArray<uint8_t> derived;
        CryptDeriveRc4Key(sizeof value, value, &derived);
        CKeyRc4 cipher;
        cipher.SetKey(derived.Count(), derived.Data());
        cipher.Process(data, data, bytes);
        return true;
    }
    std::map<uint32_t, uint64_t> keys;
    std::vector<uint32_t> asked;
};

TEST_F(TextDecoding, RecordsWithoutAKeyOfTheirOwnAreOpenedByTheDecipherer) {
    constexpr uint64_t KEY = 0x0123456789ABCDEFull;
    m_strings.Set(0, 30, u"Secret \u00e9\u4e2d", KEY);
    m_strings.Set(0, 31, u"Hidden", KEY);
    m_strings.Set(0, 32, u"Plain");
    CTestDecipherer decipherer;
    TextSetAssetDecipherer(&decipherer);
    EXPECT_EQ(TextGetAssetDecipherer(), &decipherer);
    // Without its key the record stays unreadable (and plain records are
    // never handed over).
    EXPECT_EQ(Decode(u"{32}\"/\"{30}"), u"Plain/");
    EXPECT_EQ(decipherer.asked, (std::vector<uint32_t>{30}));
    decipherer.keys[30] = KEY;
    EXPECT_EQ(Decode(u"{30}\"/\"{32}"), u"Secret \u00e9\u4e2d/Plain");
    // A key of the coded string's own or one filed for the id comes first.
    decipherer.asked.clear();
    TextSetStringKey(31, KEY);
    EXPECT_EQ(Decode(u"{31}{30#81985529216486895}"), u"HiddenSecret \u00e9\u4e2d");
    EXPECT_TRUE(decipherer.asked.empty());
    TextSetAssetDecipherer(nullptr);
    EXPECT_EQ(Decode(u"{30}"), u"");
}

TEST_F(TextDecoding, OddSixteenBitRecordsAreReadAsIndices) {
    // Base 0, 16 bits and three data bytes: indices 2 and 3 of the table.
    m_strings.SetRecord(0, 40, {9, 0, 0, 0, 16, 0, 2, 0, 3});
    EXPECT_EQ(Decode(u"{40}"), std::u16string() + TEXT_PACK_CHARS[2] + TEXT_PACK_CHARS[3]);
    // A packed record with a base but no key, and one with 0 bits per character.
    m_strings.SetRecord(0, 41, {7, 0, 0x41, 0, 8, 0, 40});
    m_strings.SetRecord(0, 42, {7, 0, 0, 0, 0, 0, 40});
    m_strings.SetRecord(0, 43, {4, 0, 0, 0, 16, 0});
    EXPECT_EQ(Decode(u"{41}{42}{43}\"()\""), u"()");
}

TEST_F(TextDecoding, ShowIdsModeFramesEveryText) {
    m_strings.Set(0, 42, u"Hello");
    EXPECT_TRUE(TextToggleShowIds());
    EXPECT_EQ(Decode(u"{42}"), u"[42: Hello]");
    EXPECT_FALSE(TextToggleShowIds());
    EXPECT_EQ(Decode(u"{42}"), u"Hello");
}

TEST_F(TextDecoding, ControlCharactersEmptyTheResultButLineFeedsStayAndReturnsGo) {
    CLogCapture log;
    m_strings.Set(0, 50, u"two\r\nlines");
    m_strings.Set(0, 51, u"a\tb");
    m_strings.Set(0, 52, std::u16string(u"x\x0001y"));
    EXPECT_EQ(Decode(u"{50}"), u"two\nlines");
    EXPECT_TRUE(CLogCapture::Take().empty());
    EXPECT_EQ(Decode(u"{51}\"keep\""), u"");
    EXPECT_EQ(Decode(u"{52}\"keep\""), u"");
    const std::vector<std::string> lines = CLogCapture::Take();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Error:Invalid string:");
    EXPECT_EQ(lines[1], "Error:0061 0009 0062 ");
    EXPECT_EQ(lines[2], "Error:Invalid string:");
    EXPECT_EQ(lines[3], "Error:0078 0001 0079 ");
}

struct Cancelling {
    TextResults* results;
    void* victim;
    static void Call(void* param, const char16_t* text) {
        auto* self = static_cast<Cancelling*>(param);
        self->results->texts.push_back(text);
        TextDecodeCancel(&TextResults::Store, self->victim);
    }
};

TEST_F(TextDecoding, ACancelFromAnotherResultFunctionStopsTheRequestWithoutACall) {
    m_strings.Set(0, 60, u"first");
    m_strings.Set(0, 61, u"second");
    m_recording.hold = true;
    TextResults first;
    TextResults second;
    Cancelling canceller{&first, &second};
    TextDecodeAsync(TextCoded(Coded(u"{60}").c_str()), &Cancelling::Call, &canceller);
    TextDecodeAsync(TextCoded(Coded(u"{61}").c_str()), &TextResults::Store, &second);
    TextDecodeAsync(TextCoded(Coded(u"{61}").c_str()), &TextResults::Store, &second);
    EXPECT_TRUE(first.texts.empty());
    EXPECT_EQ(TextDecodeGetActiveCount(), 3u);
    TextAdvance(16);
    EXPECT_EQ(first.texts, std::vector<std::u16string>{u"first"});
    EXPECT_TRUE(second.texts.empty());
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
}

struct Chaining {
    TextResults results;
    std::u16string next;
    static void Call(void* param, const char16_t* text) {
        auto* self = static_cast<Chaining*>(param);
        self->results.texts.push_back(text);
        if (!self->next.empty()) {
            const std::u16string coded = self->next;
            self->next.clear();
            TextDecodeAsync(TextCoded(coded.c_str()), &Chaining::Call, self);
            // The result function may also cancel itself; its request is freed by its own release.
            TextDecodeCancel(&Chaining::Call, self);
        }
    }
};

TEST_F(TextDecoding, AResultFunctionMayDecodeAgainAndCancelItself) {
    m_strings.Set(0, 70, u"one");
    m_strings.Set(0, 71, u"two");
    Chaining chain;
    chain.next = Coded(u"{71}");
    TextDecodeAsync(TextCoded(Coded(u"{70}").c_str()), &Chaining::Call, &chain);
    EXPECT_EQ(chain.results.texts, (std::vector<std::u16string>{u"one", u"two"}));
    EXPECT_EQ(TextDecodeGetActiveCount(), 0u);
}

TEST_F(TextDeathTest, OnlyDecodableStringsAreTaken) {
    TextSetSource(&m_strings.Source());
    TextResults results;
    EXPECT_ASSERTION(TextDecodeAsync(TextAppendStr(TextCoded(u""), 5), &TextResults::Store, &results),
                     "(codedString[0] & ~WORD_BIT_MORE) >= WORD_VALUE_BASE");
    EXPECT_ASSERTION(TextDecodeAsync(TextCoded(u""), &TextResults::Store, &results), "codedString[0]");
    EXPECT_ASSERTION(TextDecodeAsync(TextEncodeStr(5), nullptr, &results), "resultFunc");
}

}  // namespace
