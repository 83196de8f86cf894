#pragma once
// The text engine under test: a property context of the test's own with the
// text context in it, the id limit of the client, coded strings written in
// the notation, and decoding over records in memory.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Engine/Text/Text.h"
#include "Engine/Text/TextNotation.h"
#include "Engine/Text/TextParser.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextSource.h"
#include "tests/Support/LogCapture.h"
#include "tests/Support/TestAssertion.h"
#include "tests/Support/TestPropContext.h"

// The words of a coded string in notation, with TERM_FINAL.
inline std::u16string Coded(const char16_t* notation) {
    TArray<char16_t> words;
    char error[128] = "";
    EXPECT_TRUE(TextNotationParse(notation, &words, error, sizeof error)) << error;
    return std::u16string(words.Data(), words.Count());
}

// The words of a coded string up to and including its TERM_FINAL.
inline std::u16string WordsOf(TextCoded coded) {
    std::u16string words(coded.words);
    words += u'\0';
    return words;
}

// The words the quiet validator accepted, or npos.
inline size_t CParserValidateQuiet(const std::u16string& words) {
    const char16_t* end = CParser::Validate(words.data(), words.data() + words.size(), false);
    return end ? static_cast<size_t>(end - words.data()) : std::u16string::npos;
}

inline std::u16string Notation(const std::u16string& words) {
    TArray<char16_t> out;
    TextNotationFormat(words.data(), static_cast<unsigned>(words.size()), &out);
    return std::u16string(out.Data());
}

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (const char16_t ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (ch >> 12));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Records of texts, per language, served by the in-memory source.
class CTestStrings {
public:
    void Set(unsigned language, uint32_t id, const std::u16string& text, uint64_t key = 0) {
        TArray<uint8_t> record;
        EXPECT_TRUE(TextWriteRecord(text.data(), static_cast<unsigned>(text.size()), key, &record));
        SetRecord(language, id, std::vector<uint8_t>(record.begin(), record.end()));
    }
    void SetRecord(unsigned language, uint32_t id, std::vector<uint8_t> record) {
        m_records[language][id] = std::move(record);
        Publish(language);
    }
    CTextMemorySource& Source() { return m_source; }

private:
    void Publish(unsigned language) {
        std::vector<const uint8_t*>& table = m_tables[language];
        table.clear();
        for (const auto& [id, record] : m_records[language]) {
            if (table.size() <= id)
                table.resize(id + 1, nullptr);
            table[id] = record.data();
        }
        m_source.SetLanguage(language, static_cast<uint32_t>(table.size()), table.data());
    }

    std::map<uint32_t, std::vector<uint8_t>> m_records[TEXT_LANGUAGES];
    std::vector<const uint8_t*> m_tables[TEXT_LANGUAGES];
    CTextMemorySource m_source;
};

// Holds every record request until released, as the string cache does for
// records it has not loaded yet.
class CHoldingTextSource final : public ITextSource {
public:
    explicit CHoldingTextSource(ITextSource* inner) : m_inner(inner) {}
    void Request(unsigned language, uint32_t id, TextDecodeRequest* request) override {
        m_held.push_back({language, id, request});
    }
    void Advance(uint32_t elapsedMs) override { m_inner->Advance(elapsedMs); }
    bool IsLanguage(unsigned language) override { return m_inner->IsLanguage(language); }
    void Release() {
        std::vector<Held> held;
        held.swap(m_held);
        for (const Held& h : held)
            m_inner->Request(h.language, h.id, h.request);
        TextAdvance(1);
    }

private:
    struct Held {
        unsigned language;
        uint32_t id;
        TextDecodeRequest* request;
    };
    ITextSource* m_inner;
    std::vector<Held> m_held;
};

// The results of decodes, in the order their result functions ran.
struct TextResults {
    std::vector<std::u16string> texts;

    static void Store(void* param, const char16_t* text) { static_cast<TextResults*>(param)->texts.push_back(text); }
};

class TextTest : public TTestPropContext<TextStartup> {
protected:
    void SetUp() override {
        TTestPropContext<TextStartup>::SetUp();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        TextSetSource(&m_strings.Source());
    }
    void TearDown() override {
        TextFrameEnd();
        TTestPropContext<TextStartup>::TearDown();
    }

    // The finished text of a coded string decoded in a language, which the
    // in-memory source completes at once.
    std::u16string Decode(const std::u16string& coded, unsigned language = 0, bool female = false) {
        TextSetLanguage(language);
        TextSetFemale(female);
        TextResults results;
        TextDecodeAsync(TextCoded(coded.c_str()), &TextResults::Store, &results);
        EXPECT_EQ(results.texts.size(), 1u);
        return results.texts.empty() ? u"<none>" : results.texts[0];
    }
    std::u16string Decode(const char16_t* notation, unsigned language = 0, bool female = false) {
        return Decode(Coded(notation), language, female);
    }

    CTestStrings m_strings;
};

using TextDeathTest = TextTest;
