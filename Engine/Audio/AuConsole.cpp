// The audio console, the dotted property queries and audio path resolution.

#include <atomic>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Path.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuPropertySet.h"
#include "Engine/Audio/AuThreads.h"
#include "Services/File3/FileId.h"
#include "Services/Path/PathSvc.h"

using Audio::ContextGet;

namespace {

constexpr unsigned LINE_CHARS = 256;  // 255 characters and the terminator
constexpr unsigned PIECE_CHARS = 16;  // a token's text: 15 characters

// While this is null, ResolveAudioPath hands paths through unchanged and never looks at the base
// folder.
std::atomic<AuPathRedirectProc> s_redirect{nullptr};
char16_t s_baseFolder[PATH_MAX_CHARS];
bool s_baseFolderSet = false;

}  // namespace

// Only the pointer is kept and no reference is taken here. The release store pairs with the
// acquire load in AuConsoleWrite, so a writer that sees the sink also sees what was set up before
// it was installed.
void AuConsoleSetSink(Audio::IAuConsoleSink* sink) {
    ContextGet().m_consoleSink.store(sink, std::memory_order_release);
}
void AuConsoleSetEnabled(bool enabled) { ContextGet().m_consoleEnabled.store(enabled, std::memory_order_release); }
bool AuConsoleIsEnabled() { return ContextGet().m_consoleEnabled.load(std::memory_order_acquire); }

// Text reaches the sink on the calling thread at once, and is dropped when there is no sink or the
// console is disabled. AuSendTextLines instead queues its text for the game side.
void AuConsoleWrite(const char16_t* text) {
    Audio::CContext& context = ContextGet();
    Audio::IAuConsoleSink* sink = context.m_consoleSink.load(std::memory_order_acquire);
    if (sink && context.m_consoleEnabled.load(std::memory_order_acquire))
        sink->Write(text);
}

// Splits the text at carriage returns and queues one message per line, so "a\rb" becomes the two
// messages "a" and "b". Null text sends nothing.
void AuSendTextLines(const char16_t* text) {
    AU_ASSERT_AUDIO_THREAD();
    if (!text)
        return;
    const char16_t* cursor = text;
    char16_t line[LINE_CHARS];
    while (StrTokenize(&cursor, line, LINE_CHARS, u"\r")) {
        Audio::AuTextPayload payload;
        // The payload takes its own copy of the characters, because the line buffer is overwritten
        // by the next token.
        StrCopy(payload.text, line, LINE_CHARS);
        ContextGet().m_audioToGame.Push(Audio::VARA_NOTIFY_TEXT, AuMessageDataCreate(payload), nullptr);
    }
}

namespace {

// Takes the next piece of a dotted path (at most 15 characters).
bool NextPiece(const char16_t** cursor, char16_t* piece) { return StrTokenize(cursor, piece, PIECE_CHARS, u"."); }

// A name piece starts with a letter; a piece that starts with a digit is an
// index.
bool IsNamePiece(const char16_t* piece) {
    const char16_t c = piece[0];
    // The letter test is ASCII only and comes first, so an empty piece fails before its text
    // reaches Token64.
    return ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && Token64::IsValidName(piece);
}

void AnswerFloat(float value) {
    // Four decimals are always sent: 0.5 is answered as "0.5000".
    char16_t text[64];
    StrPrintf(text, 64, u"%.4f", value);
    AuSendTextLines(text);
}

void AnswerToken(Token64 token) {
    char16_t text[PIECE_CHARS];
    Token64::ToString(text, PIECE_CHARS, token);
    AuSendTextLines(text);
}

// Declared ahead because PrintArray and PrintTable call each other as a path goes down through
// nested containers.
void PrintTable(const char16_t* rest, const IAuScriptContainer* table);

// Takes one piece of the path as an index and passes the rest on to a nested container. For
// "3.gain", item 3 is fetched and, if it is a table, PrintTable looks up "gain" in it. When no
// piece is left the whole array is sent as text. Every call uses up a piece, so the path's length
// bounds the recursion.
void PrintArray(const char16_t* rest, const IAuScriptContainer* array) {
    if (!array) {
        AuSendTextLines(u"Array not found.");
        return;
    }
    const char16_t* cursor = rest;
    char16_t piece[PIECE_CHARS];
    if (!NextPiece(&cursor, piece)) {
        TString<char16_t> text;
        array->GetText(&text);
        AuSendTextLines(text.Str());
        return;
    }
    const int32_t index = StrToLong(piece, nullptr, 0);
    IAuScriptContainer::Value item;
    if (!array->GetItem(index, &item)) {
        char16_t text[LINE_CHARS];
        StrPrintf(text, LINE_CHARS, u"Error: Property not found on index %i of array %s", index, piece);
        AuSendTextLines(text);
        return;
    }
    switch (item.kind) {
    case IAuScriptContainer::VALUE_FLOAT:
        AnswerFloat(item.number);
        break;
    case IAuScriptContainer::VALUE_TOKEN:
        AnswerToken(item.token);
        break;
    case IAuScriptContainer::VALUE_CONTAINER:
        // A null container also takes the PrintTable branch, which answers that the table does not
        // exist.
        if (item.container && item.container->GetKind() == IAuScriptContainer::KIND_ARRAY)
            PrintArray(cursor, item.container);
        else
            PrintTable(cursor, item.container);
        break;
    default:
        ASSERT_NO_VALID_CASE(item.kind);
        break;
    }
}

// The table's counterpart of PrintArray: one piece is taken as a member name, and the remaining
// path goes to whatever container that member holds. With no piece left, the table's whole text is
// the answer.
void PrintTable(const char16_t* rest, const IAuScriptContainer* table) {
    if (!table) {
        AuSendTextLines(u"Table does not exist.");
        return;
    }
    const char16_t* cursor = rest;
    char16_t piece[PIECE_CHARS];
    if (!NextPiece(&cursor, piece)) {
        TString<char16_t> text;
        table->GetText(&text);
        AuSendTextLines(text.Str());
        return;
    }
    // A piece that is not a valid name is refused here, before a Token64 is built from it.
    if (!IsNamePiece(piece)) {
        char16_t text[LINE_CHARS];
        StrPrintf(text, LINE_CHARS, u"Error: Index Specified But Property %s is table", piece);
        AuSendTextLines(text);
        return;
    }
    IAuScriptContainer::Value member;
    if (!table->GetMember(Token64(piece), &member)) {
        AuSendTextLines(u"Error: Property Not Found");
        return;
    }
    switch (member.kind) {
    case IAuScriptContainer::VALUE_FLOAT:
        AnswerFloat(member.number);
        break;
    case IAuScriptContainer::VALUE_TOKEN:
        AnswerToken(member.token);
        break;
    case IAuScriptContainer::VALUE_CONTAINER:
        // Null is ruled out first because the next branches call GetKind on the container.
        if (!member.container)
            AuSendTextLines(u"Property Not Found");
        else if (member.container->GetKind() == IAuScriptContainer::KIND_ARRAY)
            PrintArray(cursor, member.container);
        else if (member.container->GetKind() == IAuScriptContainer::KIND_TABLE)
            PrintTable(cursor, member.container);
        else
            AuSendTextLines(u"Property Not Found");
        break;
    default:
        AuSendTextLines(u"Property Not Found");
        break;
    }
}

}  // namespace

// Answers a dotted query by trying the float properties, then the token properties, then
// containers: the script's variables when an id is given, otherwise the global arrays and after
// them the global tables. For "list.2.gain" the name is "list", and "2.gain" is left for the
// container to walk.
void AuQueryProperty(const char16_t* text, uint32_t scriptId) {
    AU_ASSERT_AUDIO_THREAD();
    Audio::CContextAudioThread& audio = ContextGet().AudioHalf();
    const char16_t* cursor = text ? text : u"";
    char16_t piece[PIECE_CHARS];
    if (!NextPiece(&cursor, piece)) {
        AuSendTextLines(u"Error: Property Not Specified");
        return;
    }
    if (!IsNamePiece(piece)) {
        AuSendTextLines(u"Error: Not Valid Token");
        return;
    }
    const Token64 name(piece);
    IAuScript* script = nullptr;
    PropertySet* store = audio.GetPropertyManager();
    // Id 0 asks for the global properties. Any other id must match a script still in the live
    // list, so one that ReapScripts has already removed gets the invalid id answer.
    if (scriptId) {
        for (IAuScript* live : audio.GetLiveScripts())
            if (live->GetId() == scriptId)
                script = live;
        if (!script) {
            AuSendTextLines(u"Error: Invalid Script Id.");
            return;
        }
        store = script->GetProperties();
    }
    float number = 0.0f;
    PropertySetGetFloat(store, name, &number);
    // A stored zero looks the same as a missing property here, so the search goes on to tokens and
    // containers. If they hold nothing either, the last line sends the zero.
    if (number != 0.0f) {
        AnswerFloat(number);
        return;
    }
    Token64 token;
    if (PropertySetGetToken(store, name, &token) && token != TOKEN64_INVALID) {
        AnswerToken(token);
        return;
    }
    IAuEngineHooks& hooks = AuHooks();
    if (script) {
        IAuScriptContainer* variables = script->GetVariables();
        if (cursor && StrCmp(cursor, u".") == 0) {
            PrintTable(cursor, variables);
            return;
        }
        IAuScriptContainer::Value entry;
        if (variables && variables->GetMember(name, &entry)) {
            switch (entry.kind) {
            case IAuScriptContainer::VALUE_FLOAT:
                AuConsolePrintf(u"%.4f", entry.number);
                return;
            case IAuScriptContainer::VALUE_TOKEN: {
                char16_t tokenText[PIECE_CHARS];
                Token64::ToString(tokenText, PIECE_CHARS, entry.token);
                // This goes straight to the console sink, so it is lost while the console is
                // disabled, whereas AnswerToken would queue a message.
                AuConsoleWrite(tokenText);
                return;
            }
            case IAuScriptContainer::VALUE_CONTAINER:
                if (entry.container && entry.container->GetKind() == IAuScriptContainer::KIND_ARRAY)
                    PrintArray(cursor, entry.container);
                else
                    PrintTable(cursor, entry.container);
                return;
            default:
                ErrorAssertFailedFormat(__FILE__, __LINE__, "No valid case for switch variable 'entry->type'");
                return;
            }
        }
    } else if (IAuScriptContainer* array = hooks.GetGlobalArray(name)) {
        PrintArray(cursor, array);
        return;
    } else if (IAuScriptContainer* table = hooks.GetGlobalTable(name)) {
        PrintTable(cursor, table);
        return;
    }
    // Reached with number still zero. A query with a script id ends here without trying the global
    // arrays and tables.
    AnswerFloat(number);
}

// ---- Paths ----

void AuSetPathRedirect(AuPathRedirectProc proc) { s_redirect.store(proc, std::memory_order_release); }

// Null drops the folder set earlier, and the next BaseFolder call falls back to the program
// directory.
void AuSetBaseFolder(const char16_t* folder) {
    StrCopy(s_baseFolder, folder ? folder : u"", PATH_MAX_CHARS);
    s_baseFolderSet = folder != nullptr;
}

namespace {

// The program directory is looked up on first need and then kept until AuSetBaseFolder is called
// again.
const char16_t* BaseFolder() {
    if (!s_baseFolderSet) {
        PathGetProgramDirectory(s_baseFolder, PATH_MAX_CHARS);
        s_baseFolderSet = true;
    }
    return s_baseFolder;
}

// Each character is read only after the one before it proved not to be the terminator. "C:/a" and
// "/a" are rooted, while "C:a" is not.
bool IsRooted(const char16_t* path) {
    return PathIsSlash(path[0]) || (path[0] && path[1] == u':' && PathIsSlash(path[2]));
}

}  // namespace

void ResolveAudioPath(const char16_t* path, char16_t* out, unsigned outChars) {
    if (!outChars)
        return;
    const char16_t* from = path ? path : u"";
    char16_t redirected[PATH_MAX_CHARS];
    AuPathRedirectProc redirect = s_redirect.load(std::memory_order_acquire);
    if (!redirect) {
        StrCopy(out, from, outChars);
        return;
    }
    // When the redirect returns false the original path stays in use and its output buffer is
    // never read.
    if (redirect(from, redirected, PATH_MAX_CHARS))
        from = redirected;
    // A path that names a file id or is not relative is used as it stands; only the others are
    // placed under the base folder.
    if (FileConvertPathToId(from, nullptr) != 0 || !PathIsRelative(from))
        StrCopy(out, from, outChars);
    else
        PathJoin(out, BaseFolder(), from, outChars);
}

// Joins the name to the caller's folder. A file id, a rooted name or a missing folder goes through
// ResolveAudioPath instead, so the redirect applies to those cases and not to the joined path.
void AuResolveFilePath(const char16_t* name, char16_t* out, unsigned outChars, const char16_t* baseFolder) {
    const char16_t* from = name ? name : u"";
    if (FileConvertPathToId(from, nullptr) != 0 || !baseFolder || !baseFolder[0] || IsRooted(from))
        ResolveAudioPath(from, out, outChars);
    else
        PathJoin(out, baseFolder, from, outChars);
}
