// vl2-text --data FOLDER [--lang CODE] [--female] [--show-ids] NOTATION...
// Decodes coded strings, written in the text notation, with the text data
// of the archive "Vl2.dat" in the folder (as vl2-datagen text writes it),
// and prints each result as a line of UTF-8. The language is a code (en, ko,
// fr, de, es, zh-Hans) or an id 0-5; English by default.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Language.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Engine/Text/Text.h"
#include "Engine/Text/TextNotation.h"
#include "Engine/Text/TextPack.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

// Decodes notations given on the command line against a packed text archive and prints one line
// for each that succeeds. main parses the options, starts the platform, file, job, language and
// text services, opens the archive as the default one and loads the text pack from it. Each
// notation then goes through DecodeOne, which parses and validates it, starts an asynchronous
// decode and pumps the text service until Result is filled. Language and the female flag are
// global text settings, made before the first decode.
constexpr uint32_t PROGRAM_ID = 111;
// String files load on the job threads; a frame of the tool's own.
constexpr uint32_t FRAME_MS = 16;
// Bounds the wait for one notation, in real time rather than in frames, since loading runs beside
// the loop.
constexpr auto DECODE_LIMIT = std::chrono::seconds(30);

struct Options {
    const char* folder = nullptr;
    int language = LANGUAGE_ENGLISH;
    bool female = false;
    bool showIds = false;
    std::vector<const char*> notations;
};

int Usage() {
    std::fprintf(stderr,
                 "usage: vl2-text --data FOLDER [--lang CODE] [--female] [--show-ids] NOTATION...\n"
                 "  CODE: en, ko, fr, de, es, zh-Hans or 0-5\n"
                 "  NOTATION: e.g. '{2 c1=({10})}' or '{1 n1=1234567}'\n");
    return 2;
}

// UTF-16 needs no more units than UTF-8 has bytes, so the byte count plus one for the terminator
// is enough room. Four bytes give at most two units.
std::u16string Wide(const char* text) {
    std::vector<char16_t> wide(std::strlen(text) + 1);
    StrConvertUtf8ToWide(wide.data(), text, static_cast<unsigned>(wide.size()));
    return std::u16string(wide.data());
}

// The result is read up to its terminator, so the size StrCalcUtf8Bytes gives has to cover the
// terminator as well.
std::string Utf8(const char16_t* text) {
    std::vector<char> bytes(StrCalcUtf8Bytes(text));
    StrConvertWideToUtf8(bytes.data(), text, static_cast<unsigned>(bytes.size()));
    return std::string(bytes.data());
}

// Takes a language code or a one-digit id. "3" selects id 3, while "33" fails because a second
// character follows. On failure *language keeps its value.
bool ParseLanguage(const char* text, int* language) {
    for (int id = LANGUAGE_FIRST; id < LANGUAGES; ++id) {
        if (!StrCmpI(Wide(text).c_str(), LanguageGetCode(id)) || (text[0] == '0' + id && !text[1])) {
            *language = id;
            return true;
        }
    }
    return false;
}

// Returns false both for a bad option, after a message, and for a missing folder or notation,
// without one. The caller then prints the usage.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--data") && i + 1 < argc) {
            options->folder = argv[++i];
        } else if (!std::strcmp(arg, "--lang") && i + 1 < argc) {
            if (!ParseLanguage(argv[++i], &options->language)) {
                std::fprintf(stderr, "vl2-text: no language \"%s\"\n", argv[i]);
                return false;
            }
        } else if (!std::strcmp(arg, "--female")) {
            options->female = true;
        } else if (!std::strcmp(arg, "--show-ids")) {
            options->showIds = true;
        } else if (arg[0] == '-' && arg[1] == '-') {
            // A "--data" or "--lang" that ends the command line also lands here, as it has no
            // value to take.
            std::fprintf(stderr, "vl2-text: unknown option %s\n", arg);
            return false;
        } else {
            options->notations.push_back(arg);
        }
    }
    return options->folder && !options->notations.empty();
}

// Receives a decode through the callback's untyped parameter. DecodeOne keeps it on its stack, so
// no request may still point at it once that function returns.
struct Result {
    bool done = false;
    std::u16string text;
    static void Store(void* param, const char16_t* text) {
        Result* result = static_cast<Result*>(param);
        // The text is copied before done is set, so a finished result has its text.
        result->text = text;
        result->done = true;
    }
};

// Decodes one notation; false (with a message) when it is malformed or
// not a valid coded string.
bool DecodeOne(const char* notation, std::u16string* out) {
    TArray<char16_t> words;
    char error[256];
    if (!TextNotationParse(Wide(notation).c_str(), &words, error, sizeof error)) {
        std::fprintf(stderr, "vl2-text: %s: %s\n", notation, error);
        return false;
    }
    // Outside text: checked quietly before the decoder, which takes only valid strings.
    if (!words.Count() || !TextValidateCoded(words.Data())) {
        std::fprintf(stderr, "vl2-text: %s: not a valid coded string\n", notation);
        return false;
    }
    Result result;
    TextDecodeAsync(TextCoded(words.Data()), &Result::Store, &result);
    // The loop tests done first, so a decode completed inside TextDecodeAsync needs no frame.
    const auto end = std::chrono::steady_clock::now() + DECODE_LIMIT;
    while (!result.done && std::chrono::steady_clock::now() < end)
        TextAdvance(FRAME_MS);
    if (!result.done) {
        // Cancels by the same callback and parameter the request was made with, so a late load
        // cannot write into the dead Result.
        TextDecodeCancel(&Result::Store, &result);
        std::fprintf(stderr, "vl2-text: %s: the string files did not load\n", notation);
        return false;
    }
    *out = result.text;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();

    TestPlatformStartup();
    PlatformInit();
    FileStartup();
    JmStartup(nullptr);
    LanguageStartup();
    TextStartup();
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    TextSetMaxTextId(TEXT_MAX_TEXT_STRS);

    const std::u16string path = Wide(options.folder) + u"/Vl2.dat";
    unsigned openError = 0;
    IFileSystem* archive =
        FileArchiveOpen(path.c_str(), PROGRAM_ID, FILE_OPEN_FLAG_READ, 0, 0, &openError, nullptr, nullptr, 1);
    if (!archive) {
        std::fprintf(stderr, "vl2-text: cannot open %s/Vl2.dat (error %u)\n", options.folder, openError);
        return 1;
    }
    FileSetDefaultArchive(archive);

    int status = 0;
    // Holds one bit for each language whose string files were found. With mask 5, languages 0 and
    // 2 pass the test below and language 1 is refused.
    uint32_t mask = 0;
    uint32_t failed = 0;
    if (!TextLoadPackFiles(TEXT_PACK_MANIFEST_FILE_ID, TEXT_PACK_VOICES_FILE_ID, TEXT_PACK_VARIANTS_FILE_ID, &mask,
                           &failed)) {
        std::fprintf(stderr, "vl2-text: the text data of %s (archive file %u) is missing or damaged\n",
                     options.folder, failed);
        status = 1;
    } else if (!(mask >> options.language & 1)) {
        std::fprintf(stderr, "vl2-text: %s has no string files of language %s\n", options.folder,
                     Utf8(LanguageGetCode(options.language)).c_str());
        status = 1;
    } else {
        TextSetLanguage(static_cast<unsigned>(options.language));
        TextSetFemale(options.female);
        if (options.showIds)
            TextToggleShowIds();
        // A failed notation sets the exit status to 1, but those after it are still decoded.
        for (const char* notation : options.notations) {
            std::u16string text;
            if (DecodeOne(notation, &text))
                std::printf("%s\n", Utf8(text.c_str()).c_str());
            else
                status = 1;
        }
    }

    // The context is unset before it is destroyed, and the pack files are released while their
    // archive is still open.
    PropContextSet(nullptr);
    PropContextDestroy(context);
    TextReleasePackFiles();
    FileSetDefaultArchive(nullptr);
    archive->Release();
    JmShutdown();
    return status;
}
