// The numeric program id that the platform service sees, and where it comes
// from ("ProgramSource").

#include <atomic>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Sync.h"
#include "Services/Config/Config.h"
#include "Services/RapidXml/XParser.h"
#include "Services/StsLib/StsMain.h"
#include "Services/StsLib/StsMonitor.h"
#include "Services/StsLib/StsServer.h"

namespace {

constexpr uint32_t PROGRAM_HASH_RANGE = 9000000;
constexpr uint32_t PROGRAM_HASH_BASE = 1000000;
constexpr uint32_t PROGRAM_HASH100_RANGE = 90000;

struct ProgramSourceName {
    const char16_t* name;
    uint32_t source;
};
constexpr ProgramSourceName PROGRAM_SOURCE_NAMES[] = {
    {u"Baked", STS_PROGRAM_SOURCE_BAKED},       {u"Directory", STS_PROGRAM_SOURCE_DIRECTORY},
    {u"Hash", STS_PROGRAM_SOURCE_HASH},         {u"Hash100", STS_PROGRAM_SOURCE_HASH100},
    {u"Metadata", STS_PROGRAM_SOURCE_METADATA}, {u"Override", STS_PROGRAM_SOURCE_OVERRIDE},
};

constinit CCriticalSection s_programLock;
constinit uint32_t s_programSource = STS_PROGRAM_SOURCE_NONE;
constinit uint32_t s_programId = 0;
constinit char s_programName[STS_PROGRAM_NAME_BYTES] = {};

// Decimal digits from text up to stop (or the end); false when there are
// none, another character comes first, or the value passes 32 bits.
bool ProgramParseDecimal(const char* text, const char* stop, uint32_t* out) {
    if (text == stop || !*text)
        return false;
    uint64_t value = 0;
    const char* p = text;
    for (; p != stop && *p; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > UINT32_MAX)
            return false;
    }
    if (stop && p != stop)
        return false;
    *out = static_cast<uint32_t>(value);
    return true;
}

uint32_t ProgramIdFromName(const char* name) {
    const char* first = StrChr(name, '.');
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t z = 0;
    if (!first)
        return ProgramParseDecimal(name, nullptr, &x) ? x : 0;
    const char* second = StrChr(first + 1, '.');
    if (!second) {
        if (ProgramParseDecimal(name, first, &x) && x)
            return ProgramParseDecimal(first + 1, nullptr, &y) && y ? x : 0;
        return ProgramParseDecimal(first + 1, nullptr, &y) ? y : 0;
    }
    if (StrChr(second + 1, '.'))
        return 0;
    if (ProgramParseDecimal(first + 1, second, &y) && ProgramParseDecimal(second + 1, nullptr, &z) && z)
        return y;
    return 0;
}

void ProgramReadMetadataId(const ConfigVar* var, uint32_t* source, uint32_t* id) {
    const char16_t* file = ConfigVarGetString(var, 1, u"");
    char16_t expanded[ENV_MAX_PATH];
    if (!EnvExpandStrings(ENV_MAX_PATH, expanded, file) || StrLen(expanded) >= ENV_MAX_PATH)
        expanded[0] = 0;
    char16_t path[ENV_MAX_PATH];
    StsAppGetConfigPath(ENV_MAX_PATH, path, expanded);
    CStsXml* xml = StsFileReadXml(path, nullptr, false, STS_MONITOR_MAX_BYTES);
    const IXmlNode* root = StsXmlGetRoot(xml);
    const IXmlNode* program = root && !StrCmp(root->Name(), "Program") ? root : XmlChild(root, "Program");
    const char* text = program ? program->AttributeValue("Id") : nullptr;
    uint32_t value = 0;
    if (text && ProgramParseDecimal(text, nullptr, &value)) {
        *id = value;
    } else {
        LogPrintfA(LOG_ERROR, "StsProgram: metadata program source missing %S/Program/@Id", path);
        *source = STS_PROGRAM_SOURCE_NONE;
    }
    StsXmlFree(xml);
}

}  // namespace

bool StsProgramFromDirectory(const char16_t* exePath, uint32_t* outId, char* outName, unsigned nameBytes) {
    *outId = STS_PROGRAM_ID_DEFAULT;
    if (nameBytes)
        outName[0] = 0;
    char path[ENV_MAX_PATH * 3];
    StrConvertWideToUtf8(path, exePath, sizeof path);
    for (char* p = path; *p; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    const char* found = StrStrI(path, "/Tolmerin/");
    if (!found)
        return false;
    char name[STS_PROGRAM_NAME_BYTES];
    StrCopy(name, found + 10, sizeof name);
    if (char* slash = StrChr(name, '/'))
        *slash = 0;
    const uint32_t id = ProgramIdFromName(name);
    if (char* dot = StrChr(name, '.'))
        *dot = 0;
    if (!id || !name[0])
        return false;
    *outId = id;
    StrCopy(outName, name, nameBytes);
    return true;
}

void StsProgramInitialize(const Config* config) {
    const ConfigVar* var = StsSettingFind(config, StsAppGetName(), u"ProgramSource", nullptr);
    const char16_t* value = ConfigVarGetString(var, 0, u"Directory");
    uint32_t source = STS_PROGRAM_SOURCE_DIRECTORY;
    bool known = false;
    for (const ProgramSourceName& entry : PROGRAM_SOURCE_NAMES) {
        if (!StrCmpI(entry.name, value)) {
            source = entry.source;
            known = true;
        }
    }
    if (!known)
        LogPrintfA(LOG_ERROR, "StsProgram: invalid program source, %S", value);
    uint32_t id = 0;
    char name[STS_PROGRAM_NAME_BYTES] = {};
    switch (source) {
    case STS_PROGRAM_SOURCE_DIRECTORY: {
        char16_t exePath[ENV_MAX_PATH];
        EnvGetModuleFileName(ENV_MAX_PATH, exePath);
        StsProgramFromDirectory(exePath, &id, name, sizeof name);
        break;
    }
    case STS_PROGRAM_SOURCE_OVERRIDE: {
        const char16_t* text = ConfigVarGetString(var, 1, u"");
        if (!text[0]) {
            LogPrintfA(LOG_ERROR, "StsProgram: program source missing override value");
            source = STS_PROGRAM_SOURCE_NONE;
        } else {
            id = StrToUnsigned(text, nullptr, 10);
        }
        break;
    }
    case STS_PROGRAM_SOURCE_METADATA:
        ProgramReadMetadataId(var, &source, &id);
        break;
    default:
        break;
    }
    CCriticalSectionScope scope(s_programLock);
    s_programSource = source;
    s_programId = id;
    StrCopy(s_programName, name, sizeof s_programName);
}

uint32_t StsProgramGetId() {
    uint32_t source;
    uint32_t id;
    {
        CCriticalSectionScope scope(s_programLock);
        source = s_programSource;
        id = s_programId;
    }
    switch (source) {
    case STS_PROGRAM_SOURCE_DIRECTORY:
    case STS_PROGRAM_SOURCE_METADATA:
    case STS_PROGRAM_SOURCE_OVERRIDE:
        return id;
    case STS_PROGRAM_SOURCE_HASH:
        return StsProgramHashId();
    case STS_PROGRAM_SOURCE_HASH100:
        return (StsServerGetHash() % PROGRAM_HASH100_RANGE) * 100 + STS_PROGRAM_ID_DEFAULT % 100 + PROGRAM_HASH_BASE;
    default:
        return STS_PROGRAM_ID_DEFAULT;
    }
}

uint32_t StsProgramGetSource() {
    CCriticalSectionScope scope(s_programLock);
    return s_programSource;
}

const char* StsProgramGetName() {
    CCriticalSectionScope scope(s_programLock);
    return s_programName;
}

uint32_t StsProgramHashId() { return StsServerGetHash() % PROGRAM_HASH_RANGE + PROGRAM_HASH_BASE; }

void StsProgramReset() {
    CCriticalSectionScope scope(s_programLock);
    s_programSource = STS_PROGRAM_SOURCE_NONE;
    s_programId = 0;
    s_programName[0] = 0;
}
