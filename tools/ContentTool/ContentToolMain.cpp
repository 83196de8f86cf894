// vl2-content --data FOLDER [--key HEX] [--map NAMESPACE] QUERY
// Loads the common content set from the archive "Vl2.dat" of the folder (as
// vl2-datagen content writes it), adds the map namespace when asked, and
// prints the records a query finds, one line each:
//   uid TYPE UID | dataid TYPE ID | guid GUID | name NAME | type TYPE (all
//   records of the type, both sets) | maptype MAPID
// The key is the content key in hexadecimal; without it enciphered packs fail.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/Str.h"
#include "Core/Common/Prop.h"
#include "Services/File3/File.h"
#include "Services/JobManager/JobManager.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "tests/Support/TestPlatformStartup.h"

namespace {

constexpr uint32_t PROGRAM_ID = 111;

// The folder, map and query words point into argv and are not owned here. An empty key means that
// none was given, and main then passes LoadCommon size 0 and a null pointer.
struct Options {
    const char* folder = nullptr;
    std::vector<uint8_t> key;
    const char* map = nullptr;
    std::vector<const char*> query;
};

// Exit code 2 marks a malformed command, apart from 1 for a failed load or a record not found and
// 0 for an answered query.
int Usage() {
    std::fprintf(stderr,
                 "usage: vl2-content --data FOLDER [--key HEX] [--map NAMESPACE] QUERY\n"
                 "  QUERY: uid TYPE UID | dataid TYPE ID | guid GUID | name NAME | type TYPE | maptype MAPID\n");
    return 2;
}

// UTF-8 never needs more UTF-16 units than it has bytes: a two-byte character becomes one unit, a
// four-byte one becomes two. The byte length plus one for the terminator is therefore always room
// enough.
std::u16string Wide(const char* text) {
    std::vector<char16_t> wide(std::strlen(text) + 1);
    StrConvertUtf8ToWide(wide.data(), text, static_cast<unsigned>(wide.size()));
    return std::u16string(wide.data());
}

std::string Utf8(const char16_t* text) {
    if (!text)
        return "";
    std::vector<char> bytes(StrCalcUtf8Bytes(text));
    StrConvertWideToUtf8(bytes.data(), text, static_cast<unsigned>(bytes.size()));
    return std::string(bytes.data());
}

// Turns each pair of digits into one byte in text order, so "0aff" gives 0x0A, 0xFF. An empty text
// or an odd number of digits is refused. Bytes are appended as they are read, so after a failure
// the vector may hold the pairs before the bad one.
bool ParseHex(const char* text, std::vector<uint8_t>* bytes) {
    const size_t length = std::strlen(text);
    if (!length || length % 2)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair, &end, 16);
        // strtoul stops at the first character that is no hex digit; for "0g" end points at the g,
        // which refuses the pair.
        if (*end)
            return false;
        bytes->push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// Options and query words may be mixed freely: an option takes the argument after it, and whatever
// is left joins the query in its order.
bool ParseOptions(int argc, char** argv, Options* options) {
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!std::strcmp(arg, "--data") && i + 1 < argc) {
            options->folder = argv[++i];
        } else if (!std::strcmp(arg, "--key") && i + 1 < argc) {
            if (!ParseHex(argv[++i], &options->key)) {
                std::fprintf(stderr, "vl2-content: the key is not hexadecimal\n");
                return false;
            }
        } else if (!std::strcmp(arg, "--map") && i + 1 < argc) {
            options->map = argv[++i];
        } else {
            options->query.push_back(arg);
        }
    }
    // RunQuery reads query[0] without a test of its own and relies on this check for at least one
    // word.
    return options->folder && !options->query.empty();
}

// Base 0 lets the prefix choose the notation: "16", "0x10" and "020" all give 16. The value is
// written only on success.
bool ParseNumber(const char* text, uint32_t* value) {
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text, &end, 0);
    // An empty text also leaves end at a terminator, hence the separate test of the first
    // character. The parse is 64 bits wide so that 4294967296 is seen as too large instead of
    // being cut to 0.
    if (!*text || *end || parsed > 0xFFFFFFFFull)
        return false;
    *value = static_cast<uint32_t>(parsed);
    return true;
}

// Reads the fields by their schema offsets as little-endian words, as the record is raw bytes and
// not a C++ structure.
void PrintRecord(const void* record) {
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    Guid guid;
    std::memcpy(&guid, bytes + ContentSchema::RECORD_GUID, sizeof guid);
    char guidText[40];
    GuidToStr(guid, guidText, sizeof guidText);
    // The name takes two steps: the record's word leads to a 16-byte range of the arena, and the
    // first word of that range leads to the text. Without a range the name prints as empty.
    const uint8_t* name = ContentArenaRange(BytesLoadLe32(bytes + ContentSchema::RECORD_NAME), 16);
    std::printf("type %u uid %u dataid %u guid %s name \"%s\"\n", BytesLoadLe32(bytes + ContentSchema::RECORD_TYPE),
                BytesLoadLe32(bytes + ContentSchema::RECORD_UID), BytesLoadLe32(bytes + ContentSchema::RECORD_DATA_ID),
                guidText, name ? Utf8(ContentArenaText(BytesLoadLe32(name))).c_str() : "");
}

int Print(const void* record) {
    if (!record) {
        std::printf("not found\n");
        return 1;
    }
    PrintRecord(record);
    return 0;
}

// Each verb is accepted only with its exact number of words and with numbers that parse; anything
// else falls through to the usage text at the end. Type numbers must also be below CONTENT_TYPES
// before they reach a lookup.
int RunQuery(const std::vector<const char*>& query) {
    Content::CContext* content = ContentContext();
    const std::string verb = query[0];
    uint32_t a = 0, b = 0;
    if (verb == "uid" && query.size() == 3 && ParseNumber(query[1], &a) && ParseNumber(query[2], &b) &&
        a < Content::CONTENT_TYPES)
        return Print(content->FindByUid(a, b));
    if (verb == "dataid" && query.size() == 3 && ParseNumber(query[1], &a) && ParseNumber(query[2], &b) &&
        a < Content::CONTENT_TYPES)
        return Print(content->FindByDataId(a, b));
    if (verb == "guid" && query.size() == 2) {
        Guid guid;
        if (!GuidFromStr(query[1], &guid))
            return Usage();
        return Print(content->FindByGuid(guid));
    }
    if (verb == "name" && query.size() == 2) {
        // The wide text stays in a local so that it outlives the ContentName built from its
        // pointer.
        const std::u16string name = Wide(query[1]);
        return Print(content->FindByName(ContentName(name.c_str())));
    }
    if (verb == "type" && query.size() == 2 && ParseNumber(query[1], &a) && a < Content::CONTENT_TYPES) {
        // GetNext keeps its place in the cursor, which starts at 0, and ends the loop with null. A
        // type without records still returns 0, unlike a lookup that finds nothing.
        uint32_t cursor = 0;
        while (const void* record = content->GetNext(a, &cursor))
            PrintRecord(record);
        std::printf("%u records\n", content->Count(a));
        return 0;
    }
    // The number here is a map id, not a content type, so it has no upper bound to meet.
    if (verb == "maptype" && query.size() == 2 && ParseNumber(query[1], &a)) {
        std::printf("map %u type %u\n", a, ContentGetMapType(a));
        return 0;
    }
    return Usage();
}

}  // namespace

// The command line is parsed before any service starts, so a wrong command can return at once with
// nothing to shut down. After that every path, failed or not, runs through the one teardown at the
// end.
int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, &options))
        return Usage();
    TestPlatformStartup();
    PlatformInit();
    FileStartup();
    JmStartup(nullptr);
    ContentStartup();
    PropContext* context = PropContextCreate(0);
    PropContextSet(context);
    const std::u16string path = Wide((std::string(options.folder) + "/Vl2.dat").c_str());
    unsigned openError = 0;
    IFileSystem* archive =
        FileArchiveOpen(path.c_str(), PROGRAM_ID, FILE_OPEN_FLAG_READ, 0, 0, &openError, nullptr, nullptr, 1);
    // Stays 1 when the archive does not open or a load fails; only a query that runs replaces it.
    int result = 1;
    if (!archive) {
        std::fprintf(stderr, "vl2-content: cannot open %s/Vl2.dat (error %u)\n", options.folder, openError);
    } else {
        // LoadCommon is handed only the key, no archive, so the default archive has to be in place
        // before it.
        FileSetDefaultArchive(archive);
        if (!ContentContext()->LoadCommon(static_cast<unsigned>(options.key.size()),
                                          options.key.empty() ? nullptr : options.key.data())) {
            std::fprintf(stderr, "vl2-content: the content packs do not load%s\n",
                         options.key.empty() ? " (enciphered packs need --key)" : "");
        } else if (options.map && !ContentContext()->LoadMap(Wide(options.map).c_str())) {
            std::fprintf(stderr, "vl2-content: the map namespace does not load\n");
        } else {
            result = RunQuery(options.query);
        }
    }
    PropContextSet(nullptr);
    PropContextDestroy(context);
    // Content goes first, then the default archive is cleared, and only then is the archive
    // released, so the default never refers to a released one.
    ContentReleaseCommon();
    FileSetDefaultArchive(nullptr);
    if (archive)
        archive->Release();
    JmShutdown();
    return result;
}
