#pragma once
// The command-line parser: a wide command line turned into typed values by
// a definition table of the caller's. Arguments are flagged ("-name value",
// "-name=value", "-name:value", "-namevalue", "/name", "-flag+", "-flag-",
// combined flags "-nosound-nomusic") or positional; "@file" reads a response
// file and "#" hands the rest of the line to the caller. Values are read back
// by id or by name after the parse, whatever its result.

#include "Core/Collections/Array.h"

#include <cstdint>

constexpr uint32_t CMD_POS_MASK = 0x000000FF;
constexpr uint32_t CMD_POS_OPTIONAL = 1;
constexpr uint32_t CMD_POS_REQUIRED = 2;
constexpr uint32_t CMD_TYPE_MASK = 0x0000FF00;
constexpr uint32_t CMD_TYPE_FLAG = 0x000;
constexpr uint32_t CMD_TYPE_FLOAT = 0x100;
constexpr uint32_t CMD_TYPE_INT = 0x200;
constexpr uint32_t CMD_TYPE_STRING = 0x300;
constexpr uint32_t CMD_TYPE_UNSIGNED = 0x400;
constexpr uint32_t CMD_FLAG_DEFAULT_ON = 0x20000;
constexpr uint32_t CMD_FLAG_CASE_SENSITIVE = 0x1000000;
// The value is a secret (a password, a token): the parser reads it as any
// other; whoever shows, logs or forwards the command line hides it.
constexpr uint32_t CMD_FLAG_SECRET = 0x2000000;

enum CmdErrorCode : uint32_t {
    CMD_ERROR_INVALID_ARGUMENT = 0,  // "Invalid argument: %s"
    CMD_ERROR_INVALID_FILE = 1,      // "Invalid file: %s"
    CMD_ERROR_INVALID_VALUE = 2,     // "Argument %s invalid value: %s"
    CMD_ERROR_TOO_FEW = 3,           // "Too few arguments"
    CMD_ERROR_TOO_MANY = 4,          // "Too many arguments: %s"
};

// Response files name further response files at most this deep.
constexpr unsigned CMD_MAX_FILE_DEPTH = 16;

struct CmdDef {
    uint32_t flags;
    const char16_t* name;  // as typed after '-' or '/'; null for positional arguments
    uint32_t id;
};

// What follows a "#" token.
using CmdRestProc = void (*)(const char16_t* rest, void* userData);
// A positional argument beyond the definitions; nonzero accepts it.
using CmdExtraArgProc = uint32_t (*)(const char16_t* token, void* userData);
// Each error; the texts are valid during the call only.
using CmdErrorProc = void (*)(const char16_t* message, uint32_t errorCode, const char16_t* argument,
                              const char16_t* value, void* userData);

// The parser's copy of one definition and its value.
struct CmdEntry {
    uint32_t flags;
    const char16_t* name;
    uint32_t id;
    union {
        uint32_t flag;
        float number;
        int32_t integer;
        uint32_t unsignedValue;
        const char16_t* string;
    } value;
    char16_t* ownedString;  // the copy behind a string value, or null
    uint32_t nameLength;
    uint32_t given;
};

struct CmdParseState;

class CCmdParser {
public:
    void Release();
    void AddRef() { ++m_refCount; }
    unsigned GetRefCount() const { return m_refCount; }

    // Parses a command line, or with null the process's own (its argument
    // vector, one token per argument, the program path left out). Values and
    // given flags accumulate over parses. False when the last token failed or
    // required positional arguments are missing.
    bool Parse(CmdRestProc restProc, CmdExtraArgProc extraArgProc, CmdErrorProc errorProc,
               const char16_t* commandLine, void* userData);

    // A getter returns the value as the asked type. Names match as on the
    // command line (the longest definition name that begins the text); a name
    // or id the table does not define gives 0 or "".
    uint32_t GetFlag(const char16_t* name) const;
    uint32_t GetFlag(uint32_t id) const;
    float GetFloat(const char16_t* name) const;
    float GetFloat(uint32_t id) const;
    int32_t GetInt(const char16_t* name) const;
    int32_t GetInt(uint32_t id) const;
    // Owned by the parser: valid until the argument is assigned again.
    const char16_t* GetString(const char16_t* name) const;
    const char16_t* GetString(uint32_t id) const;
    uint32_t GetUnsigned(const char16_t* name) const;
    uint32_t GetUnsigned(uint32_t id) const;
    uint32_t WasGiven(const char16_t* name) const;
    uint32_t WasGiven(uint32_t id) const;

private:
    friend bool CmdCreate(unsigned count, const CmdDef* defs, CCmdParser** outParser);
    friend void CmdSetDefinitions(CCmdParser* parser, const CmdDef* defs, unsigned count);
    friend struct CmdParseState;
    friend bool CmdMatchName(const CCmdParser* parser, const char16_t** cursor, int* inOutEntry);
    friend struct MemAccess;
    CCmdParser() = default;
    ~CCmdParser();
    CCmdParser(const CCmdParser&) = delete;
    CCmdParser& operator=(const CCmdParser&) = delete;

    const CmdEntry* EntryByName(const char16_t* name) const;
    const CmdEntry* EntryById(uint32_t id) const;
    void FreeStrings();

    unsigned m_refCount = 1;
    TArray<CmdEntry> m_entries;
    TArray<uint32_t> m_idIndex;
    unsigned m_requiredCount = 0;
    TArray<uint32_t> m_positional;
};

// A parser over the definitions with one reference.
bool CmdCreate(unsigned count, const CmdDef* defs, CCmdParser** outParser);
void CmdSetDefinitions(CCmdParser* parser, const CmdDef* defs, unsigned count);
