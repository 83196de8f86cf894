// Texts as the interface shows them: a cached string with a number and a
// plural ending decoded through the string cache against ICU's
// MessageFormat on the same text, and encoding a coded string with a number
// and a name against concatenating a std::u16string.
// Each Vl/Peer pair gets its ratio printed after the run (below 1: ours is faster).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unicode/msgfmt.h>
#include <unicode/unistr.h>

#include <filesystem>
#include <string>

#include "Engine/Text/Text.h"
#include "Engine/Text/TextCache.h"
#include "Engine/Text/TextRecord.h"
#include "Engine/Text/TextStringFile.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "bench/Support/BenchJobs.h"
#include "bench/Support/BenchPlatform.h"

namespace {

constexpr uint32_t STRING_FILE_ID = 7000;
// The text's position in the string file: it has to match the order of the texts array in
// CBenchStrings, where entry 0 is a filler.
constexpr uint32_t APPLES_ID = 1;
const char16_t APPLES_TEXT[] = u"You have %num1% apple[s].";
// ICU's form of APPLES_TEXT. Keep the two wordings in step, or the pair no longer formats the same
// sentence.
const char16_t APPLES_PATTERN[] = u"You have {0, plural, one {# apple} other {# apples}}.";

// An archive in a temporary folder holding one string file, loaded into the
// calling thread's string cache.
class CBenchStrings {
public:
    CBenchStrings() {
        BenchPlatformStartup();
        TextStartup();
        TextSetMaxTextId(TEXT_MAX_TEXT_STRS);
        FileStartup();
        BenchJobsStartup();
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/vl-textbench-XXXXXX";
        m_folder = mkdtemp(folder);
        char16_t path[512];
        StrConvertUtf8ToWide(path, (m_folder + "/Text.dat").c_str(), 512);
        unsigned error = 0;
        m_archive = FileArchiveOpen(path, 111, FILE_OPEN_FLAG_READ | FILE_OPEN_FLAG_WRITE, 0, 0, &error, nullptr,
                                    nullptr, 1);
        FileSetDefaultArchive(m_archive);
        TArray<uint8_t> records;
        // The filler takes index 0, which puts the apples text at index 1, the value of APPLES_ID.
        const std::u16string texts[] = {u"none", APPLES_TEXT};
        for (const std::u16string& text : texts)
            TextWriteRecord(text.data(), static_cast<unsigned>(text.size()), 0, &records);
        TArray<uint8_t> file;
        TextWriteStringFile(true, records.Data(), records.Count(), &file);
        m_archive->Write(STRING_FILE_ID, 0, file.Count(), file.Data(), 0, nullptr, nullptr);
        m_archive->Flush();
        // From here the descriptors are chained by address: m_manifest points to m_language, that
        // to m_ref, and that to m_name. They are members so that the addresses last as long as the
        // object, and a copied or moved object would still point into the old one.
        FileConvertIdToPath(STRING_FILE_ID, 0, m_name);
        m_ref.filename = m_name;
        m_language = TextPackLanguage{1, &m_ref};
        m_manifest = TextPackManifest{2, 1, &m_language};
        uint32_t mask = 0;
        TextCacheSetup(&m_manifest, &mask);
        // The first decode loads the file.
        bool done = false;
        TextDecodeAsync(TextEncodeStr(APPLES_ID), [](void* param, const char16_t*) { *static_cast<bool*>(param) = true; },
                        &done);
        // Advances the text system until the callback has set the flag. The callback writes
        // through a pointer to this local, so the constructor must not go on before it has run.
        while (!done)
            TextAdvance(0);
        TextFrameEnd();
    }
    ~CBenchStrings() {
        // The archive stops being the default before its reference is given up, and the folder is
        // deleted last, after the archive's release.
        FileSetDefaultArchive(nullptr);
        m_archive->Release();
        std::filesystem::remove_all(m_folder);
    }

private:
    std::string m_folder;
    IFileSystem* m_archive = nullptr;
    char16_t m_name[FILE_ID_PATH_CHARS] = {};
    TextPackFileRef m_ref = {};
    TextPackLanguage m_language = {};
    TextPackManifest m_manifest = {};
};

// Adds the first character of the decoded text to the caller's sum, so each decode has a visible
// result. A text starting with "You" adds 89, the code of Y.
void Take(void* param, const char16_t* text) { *static_cast<size_t*>(param) += text[0]; }

void DecodeOwn(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the archive and the cache are set up only once.
    static CBenchStrings strings;
    TArray<char16_t> coded;
    size_t sink = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        // The number cycles through 0 to 4999, so the singular is needed once in 5000 decodes.
        // DecodeIcu takes the same sequence.
        const TextParam params[] = {TextParam::Number(1, count++ % 5000)};
        TextDecodeAsync(TextSetBufferStrWithParamArray(&coded, APPLES_ID, params, 1), &Take, &sink);
    }
    benchmark::DoNotOptimize(sink);
}

void DecodeIcu(benchmark::State& state) {
    UErrorCode status = U_ZERO_ERROR;
    // The pattern is parsed once, outside the timed loop, so the loop measures formatting alone.
    icu::MessageFormat format(icu::UnicodeString(APPLES_PATTERN), icu::Locale::getEnglish(), status);
    icu::UnicodeString text;
    size_t sink = 0;
    uint32_t count = 0;
    for (auto _ : state) {
        const icu::Formattable args[] = {icu::Formattable(static_cast<int32_t>(count++ % 5000))};
        // format appends to its target, so without this the text would grow with each iteration.
        text.remove();
        icu::FieldPosition position;
        format.format(args, 1, text, position, status);
        sink += text.charAt(0);
    }
    benchmark::DoNotOptimize(sink);
    // One check at the end is enough: ICU calls return at once when status already holds a
    // failure, so an error from the constructor or an earlier format is still there.
    if (U_FAILURE(status))
        state.SkipWithError("ICU could not format");
}

void EncodeOwn(benchmark::State& state) {
    uint32_t count = 0;
    for (auto _ : state) {
        const TextCoded coded = TextEncodeStrWithParams(
            APPLES_ID, {TextParam::Number(1, count), TextParam::Literal(7, TextLiteral(u"the orchard"))});
        // The coded words are used before TextFrameEnd can run, since that call recycles the
        // scratch buffers. With the pre-increment it comes after every 16th encode.
        benchmark::DoNotOptimize(coded.words);
        // The view recycles the scratch buffers once a frame.
        if (++count % 16 == 0)
            TextFrameEnd();
    }
}

void EncodeConcatenate(benchmark::State& state) {
    uint32_t count = 0;
    for (auto _ : state) {
        std::u16string text = u"You have ";
        const std::string number = std::to_string(count);
        // The digits are ASCII, so appending by iterator widens each char to one char16_t without
        // a conversion step.
        text.append(number.begin(), number.end());
        text += u" apples in ";
        text += u"the orchard";
        // The string is built anew each time, so its allocations are part of the cost: the fixed
        // pieces alone come to 31 units (9 + 11 + 11).
        benchmark::DoNotOptimize(text.data());
        ++count;
    }
}

}  // namespace

BENCHMARK(DecodeOwn)->Name("Text/CachedDecodeWithNumberAndPlural/Vl");
BENCHMARK(DecodeIcu)->Name("Text/CachedDecodeWithNumberAndPlural/Peer");
BENCHMARK(EncodeOwn)->Name("Text/EncodeNumberAndName/Vl");
BENCHMARK(EncodeConcatenate)->Name("Text/EncodeNumberAndName/Peer");
