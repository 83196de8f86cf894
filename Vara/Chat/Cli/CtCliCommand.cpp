// The slash-command processor.

#include "Vara/Chat/Cli/CtCliCommand.h"

#include <cerrno>

#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Env.h"
#include "Core/Platform/Common/FileSystem.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Handle.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/Char/CharConstRules.h"
#include "Vara/Char/CharWorld.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Chat/ChatConst.h"
#include "Vara/Chat/Cli/CtCliContext.h"
#include "Vara/Const/ConstChat.h"
#include "Vara/World/AssetEncryption/GaeCliContext.h"
#include "Vara/World/Comm/CommCli.h"
#include "Vara/World/Frame/WldChat.h"
#include "Vara/World/Debug/MoveHist.h"
#include "Vara/World/Mission/MsCliApi.h"
#include "Vara/World/Qa/QaCliContext.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/World/Hint/HintContext.h"
#include "Vara/Portal/Cli/PlCli.h"
#include "Vara/Portal/PlObject.h"
#include "Services/Url/Url.h"

namespace {

// A longer word is cut here: the table is searched for its first 200 characters and the rest
// counts as the argument. If nothing matches, the server still gets the uncut line.
constexpr unsigned WORD_CHARS_MAX = 200;
// Characters of a file line past this are dropped; they do not start a new line of their own.
constexpr unsigned FILE_LINE_CHARS_MAX = 512;
constexpr uint32_t DISPLAY_TYPE_NOTICE = 6;
// Tested against the second argument of ChatCommandCheckAccess, for which ChatCommandProcess
// passes the kind field of the table entry.
constexpr uint64_t USAGE_STAFF_ONLY = 0x20;

// The values are compared with commandId of the command table, so they must change together with
// it. TYPE_CHANNEL_FIRST to TYPE_CHANNEL_LAST is an inclusive range, tested ahead of the switch in
// ChatCommandProcess; a new command numbered 37 to 51 would not reach its case.
enum : uint32_t {
    TYPE_BLOCK = 1,
    TYPE_FRIEND = 2,
    TYPE_UNBLOCK = 3,
    TYPE_UNFRIEND = 4,
    TYPE_GUILD_INVITE = 6,
    TYPE_GUILD_REPRESENT = 8,
    TYPE_INVITE = 9,
    TYPE_JOIN = 11,
    TYPE_KICK = 12,
    TYPE_WIKI = 13,
    TYPE_LEAVE = 14,
    TYPE_SQUAD_INVITE = 17,
    TYPE_SQUAD_JOIN = 18,
    TYPE_SQUAD_LEAVE = 19,
    TYPE_BUG = 21,
    TYPE_LFG = 22,
    TYPE_LOD = 137,
    TYPE_MOVE_HISTORY = 165,
    TYPE_WATCH_ALL_SCRIPTS_DUMP = 169,
    TYPE_ASSET_ENCRYPTION_DEBUG = 161,
    TYPE_PORTAL_CLIENT = 166,
    TYPE_RETURN = 167,
    TYPE_TUTORIAL_INFO = 168,
    TYPE_AUDIO = 114,
    TYPE_CINEMA = 118,
    TYPE_CHANNEL_FIRST = 37,
    TYPE_CHANNEL_LAST = 51,
    TYPE_EXECUTE_FILE = 128,
    TYPE_CHAT_CLEAR = 162,
    TYPE_CHAT_DUMP = 163,
    TYPE_SHOUT = 164,
};

// Without an installed hook, levels 1 to 3 all depend on the game-master flag alone, while level 4
// and the staff-only commands are refused, since there is no developer and no user type.
ChatCommandAccess DefaultAccess() { return ChatCommandAccess{MissionCliIsVaraMaster(), false, nullptr}; }
// Not null at any time: the setter puts DefaultAccess back for a null hook, and
// ChatCommandCheckAccess calls through it untested. The other hooks may be null and are tested
// before use.
ChatCommandAccessHook s_access = &DefaultAccess;
ChatCommandConsoleHook s_audioConsole = nullptr;
ChatCommandConsoleHook s_cinemaConsole = nullptr;
ChatCommandReturnHook s_return = nullptr;
ChatCommandTargetHook s_target = nullptr;
// Set while a file's lines run: a file does not run another.
bool s_inFile = false;

// A null user type matches nothing, so a player whose type is unknown fails each of these tests.
bool IsUserType(const ChatCommandAccess& access, const char16_t* type) {
    return access.userType && StrCmp(access.userType, type) == 0;
}

// The message log takes coded text, so plain text is wrapped as the literal parameter of
// WLD_TEXT_LITERAL. With no chat context the line is lost, so callers cannot rely on the player
// having seen it.
void Say(uint32_t channel, const char16_t* text) {
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    chat->AddMessage(channel, DISPLAY_TYPE_NOTICE,
                     TextEncodeStrWithParams(WLD_TEXT_LITERAL,
                                             {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text))}),
                     nullptr, Guid{}, -1, 0);
}

// No argument means the same as "all". The notice is added after the clearing, here and for a
// single channel, so it survives even when the Feedback channel is among those cleared.
void ChatClear(const char16_t* argument) {
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    if (!*argument || StrCmpI(argument, u"all") == 0) {
        for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
            if (ChatClient::CChannel* object = chat->GetChannel(channel))
                object->ClearLines();
        }
        Say(CHAT_CHANNEL_FEEDBACK, u"All channels cleared!");
        return;
    }
    char16_t name[64];
    // The table's names are UTF-8 and the typed one is UTF-16, so each name is widened before the
    // comparison, which ignores case. A channel without an object cannot match and is left out of
    // the list of choices below as well.
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        StrConvertUtf8ToWide(name, ConstChatChannelName(channel), 64);
        ChatClient::CChannel* object = chat->GetChannel(channel);
        if (object && StrCmpI(name, argument) == 0) {
            object->ClearLines();
            Say(CHAT_CHANNEL_FEEDBACK, u"Channel cleared!");
            return;
        }
    }
    TString<char16_t> list;
    list = u"Invalid Chat Channel Name. Valid choices are:\n    All\n";
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        if (!chat->GetChannel(channel))
            continue;
        StrConvertUtf8ToWide(name, ConstChatChannelName(channel), 64);
        list.AppendPrintf(u"    %s\n", name);
    }
    Say(CHAT_CHANNEL_FEEDBACK, list.Str());
}

TextParam LiteralParam(const char16_t* text) { return TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(text)); }

// Both the search for a free number and the dump itself build the path here, so the two agree on
// the name: number 7 gives "vl007.txt".
void DumpPath(const char16_t* folder, int number, char16_t* path, unsigned chars) {
    StrPrintf(path, chars, u"%s/vl%03d.txt", folder, number);
}

void DumpFolder(char16_t* folder, unsigned chars) {
    char16_t data[ENV_MAX_PATH];
    EnvGetUserDataFolder(ENV_MAX_PATH, data);
    StrPrintf(folder, chars, u"%s/ChatDumps", data);
}

// A dump on its way through the decoder.
struct PendingDump {
    // Kept on the heap from ChatDump until DumpDecoded frees it, because the decoder may call back
    // after ChatDump has returned.
    char16_t path[ENV_MAX_PATH];
};

// The decoder's callback, also called directly by ChatDump when there is nothing to decode. It
// owns the PendingDump passed as param and must be called exactly once for it. Null text is
// treated as empty and gives an empty file.
void DumpDecoded(void* param, const char16_t* text) {
    auto* dump = static_cast<PendingDump*>(param);
    // UTF-16 with every line feed a carriage return and line feed.
    TArray<uint8_t> bytes;
    // Low byte first, whatever the machine's own byte order, and with no byte order mark at the
    // start. A line feed in the text therefore ends up as the four bytes 0D 00 0A 00.
    const auto put = [&](char16_t unit) {
        bytes.Add(static_cast<uint8_t>(unit));
        bytes.Add(static_cast<uint8_t>(unit >> 8));
    };
    for (const char16_t* c = text ? text : u""; *c; ++c) {
        if (*c == u'\n')
            put(u'\r');
        put(*c);
    }
    // The file is created only once the text is decoded, and all bytes go out in one call. A
    // failed creation and a failed write end in the same message.
    CFd file = FileCreatePrivate(dump->path);
    if (file.IsValid() && FdWriteAll(file.Get(), bytes.Data(), bytes.Count())) {
        // The context is fetched anew and tested, as it may be gone by the time a decode ends.
        if (ChatClient::CContext* chat = ChatClientContext())
            chat->AddMessage(CHAT_CHANNEL_FEEDBACK, DISPLAY_TYPE_NOTICE,
                             TextEncodeStrWithParams(CHAT_TEXT_DUMP_WRITTEN, {LiteralParam(dump->path)}), nullptr, Guid{},
                             -1, 0);
    } else {
        Say(CHAT_CHANNEL_FEEDBACK, u"File Error: the chat dump could not be written");
    }
    // Reached on success and failure alike; an early return added above would leak the dump.
    MemDelete(dump);
}

// Gathers the lines of the chosen channels as one coded text, then hands it to the decoder;
// DumpDecoded writes the file. The success message therefore comes from there and not from this
// function.
void ChatDump(const char16_t* argument) {
    ChatClient::CContext* chat = ChatClientContext();
    if (!chat)
        return;
    const bool dev = StrCmpI(argument, u"dev") == 0;
    char16_t folder[ENV_MAX_PATH];
    DumpFolder(folder, ENV_MAX_PATH);
    // The folder must exist before the file is created in it, and this is the one place that makes
    // it. On a first dump the number search then finds no files and gives 0.
    FileCreateDirectoryTree(folder, false);
    const int number = ChatCommandNextDumpNumber(folder);
    if (number < 0) {
        chat->AddMessage(CHAT_CHANNEL_FEEDBACK, DISPLAY_TYPE_NOTICE,
                         TextEncodeStrWithParams(CHAT_TEXT_DUMP_FOLDER_FULL, {LiteralParam(folder)}), nullptr, Guid{}, -1,
                         0);
        return;
    }
    // The chat lines are stored coded, so headings and line ends are coded too and everything is
    // decoded in a single pass.
    TArray<char16_t> coded;
    const auto lineEnd = [&] { TextEncodeStrToBuffer(&coded, CHAT_TEXT_LINE_END); };
    char16_t name[64];
    for (uint32_t channel = 0; channel < CHAT_CHANNEL_STATIC_COUNT; ++channel) {
        const ChatClient::CChannel* object = chat->GetChannel(channel);
        // The last test splits the channels in two: with "dev" just the Dev channel passes,
        // without it all but that one. For the Dev channel and no "dev", true != false holds and
        // the channel is skipped. Channels without lines get no heading.
        if (!object || !object->GetLineCount() || (channel == CHAT_CHANNEL_DEV) != dev)
            continue;
        StrConvertUtf8ToWide(name, ConstChatChannelName(channel), 64);
        TextEncodeStrWithParamsToBuffer(&coded, WLD_TEXT_LITERAL, {LiteralParam(name)});
        lineEnd();
        TextEncodeStrWithParamsToBuffer(&coded, WLD_TEXT_LITERAL, {LiteralParam(u"--------------------")});
        lineEnd();
        for (unsigned i = 0; i < object->GetLineCount(); ++i) {
            // The stored line is coded already and is appended as it is. Wrapping it with
            // LiteralParam, as is done for the headings, would print the code itself.
            TextAppendCodedToBuffer(&coded, TextCoded(object->GetLine(i).text.Str()));
            lineEnd();
        }
    }
    auto* dump = MemNew<PendingDump>(MemCategoryGetText());
    DumpPath(folder, number, dump->path, ENV_MAX_PATH);
    // With no lines or no text source the decoder is bypassed. The callback still runs, so an
    // empty file is written, the player is told of it and the dump is freed.
    if (!coded.Count() || !TextGetSource()) {
        DumpDecoded(dump, u"");
        return;
    }
    TextDecodeAsync(TextCoded(coded.Data()), &DumpDecoded, dump);
}

// Any value not listed, including 0 when the open failed without setting errno, is reported as an
// invalid parameter.
const char16_t* OpenError(int error) {
    switch (error) {
        case ENOENT: return u"File Error: File not found";
        case ENOTDIR: return u"File Error: Path not found";
        case EACCES:
        case EPERM: return u"File Error: Access denied";
        case EBUSY:
        case ETXTBSY: return u"File Error: Sharing violation";
        default: return u"File Error: Invalid parameter";
    }
}

// Reads the whole file first and then feeds its lines to ChatCommandProcess, so a command cannot
// affect the lines still to come by changing the file. All lines share the target that was current
// when the command was given.
void ExecuteFile(const char16_t* path, uint32_t targetId) {
    if (!*path) {
        Say(CHAT_CHANNEL_DEV, u"Usage: /.ex fileName");
        return;
    }
    // A line of the file can name this same command and come back here through ChatCommandProcess.
    // Without the test, a file that names itself would recurse without end.
    if (s_inFile) {
        Say(CHAT_CHANNEL_DEV, u"File Error: a file's lines do not run files");
        return;
    }
    // Cleared so that OpenError does not report a value left over from an earlier call.
    errno = 0;
    CFd file = FileOpenForRead(path);
    if (!file.IsValid()) {
        Say(CHAT_CHANNEL_DEV, OpenError(errno));
        return;
    }
    TArray<char> bytes;
    // One byte more than allowed, so that a file of exactly 65536 bytes can be told from a larger
    // one: the extra byte is filled only if the file is too large.
    bytes.SetCount(CHAT_COMMAND_FILE_BYTES_MAX + 1);
    size_t count = 0;
    for (;;) {
        // A read may return fewer bytes than asked for, hence the loop, which appends at count and
        // asks for just the room that is left.
        const ptrdiff_t got = FdRead(file.Get(), bytes.Data() + count, bytes.Count() - count);
        if (got <= 0)
            break;
        count += static_cast<size_t>(got);
        if (count == bytes.Count())
            break;
    }
    if (count > CHAT_COMMAND_FILE_BYTES_MAX) {
        Say(CHAT_CHANNEL_DEV, u"File Error: the file is larger than 64 KiB");
        return;
    }
    if (!count) {
        Say(CHAT_CHANNEL_DEV, u"Error in file, no text found!");
        return;
    }
    // From here to the reset below there must be no return, or no file could be run for the rest
    // of the session.
    s_inFile = true;
    char16_t line[FILE_LINE_CHARS_MAX + 1];
    // Lines are split at a carriage return followed by a line feed; either one alone stays part of
    // its line. With "/a\r\n/b", 6 bytes, the first line spans 0 to 2, at moves to 4, the second
    // spans 4 to 6, and at becomes 8, which ends the loop. The last line thus needs no line end.
    for (size_t at = 0; at < count;) {
        size_t end = at;
        while (end < count && !(bytes[static_cast<unsigned>(end)] == '\r' && end + 1 < count &&
                                bytes[static_cast<unsigned>(end) + 1] == '\n'))
            ++end;
        unsigned chars = 0;
        // The cast through uint8_t keeps bytes above 0x7F from being sign-extended where char is
        // signed: 0xE9 becomes 0x00E9 and not 0xFFE9. Each byte is one character, so UTF-8
        // sequences are not joined.
        for (size_t i = at; i < end && chars < FILE_LINE_CHARS_MAX; ++i)
            line[chars++] = static_cast<char16_t>(static_cast<uint8_t>(bytes[static_cast<unsigned>(i)]));
        line[chars] = 0;
        // Empty lines are skipped. The result is ignored, so a line without a slash and a channel
        // switch both have no effect: neither is sent as chat.
        if (chars)
            ChatCommandProcess(line, targetId);
        at = end + 2;
    }
    s_inFile = false;
}

}  // namespace

// With vl003 and vl007 present the answer is 8, so a new dump sorts after the old ones even when
// there are gaps. Gaps are used only once vl999 exists: with vl000, vl001 and vl999 the answer is
// 2. An empty folder gives 0.
int ChatCommandNextDumpNumber(const char16_t* folder) {
    constexpr int FILES = 1000;
    char16_t path[ENV_MAX_PATH];
    int highest = -1;
    // All numbers are probed, without stopping at the first missing file, because a higher one may
    // follow a gap.
    for (int n = 0; n < FILES; ++n) {
        DumpPath(folder, n, path, ENV_MAX_PATH);
        if (FileExists(path))
            highest = n;
    }
    if (highest + 1 < FILES)
        return highest + 1;
    for (int n = 0; n < FILES; ++n) {
        DumpPath(folder, n, path, ENV_MAX_PATH);
        if (!FileExists(path))
            return n;
    }
    return -1;
}

// The bits are tested in a fixed order and the first hit decides, so the order of the tests is
// part of the rule. 0x2100 has bits 8 and 13 and gives 3, not 4; 0x208000 has bits 21 and 15 and
// gives 2, not 1. Flags with none of the tested bits, such as 0, give 5, which
// ChatCommandCheckAccess refuses to everyone.
unsigned ChatCommandAccessLevel(uint64_t accessFlags) {
    // Keeps the low 24 bits without bit 15. That bit is therefore tested on accessFlags itself
    // further down; has(15) would be 0 for any input.
    const uint64_t flags = accessFlags & ~(uint64_t{1} << 15) & 0xFFFFFFull;
    const auto has = [&](unsigned bit) { return (flags >> bit) & 1; };
    if (has(0))
        return 0;
    if (has(21))
        return 2;
    if ((accessFlags >> 15) & 1)
        return 1;
    if (has(8) || has(12) || has(10))
        return 3;
    if (has(9) || has(14) || has(13) || has(11))
        return 4;
    return 5;
}

// A null hook is allowed here and in the next setter; the lines then go to the server.
void ChatCommandSetAudioConsole(ChatCommandConsoleHook hook) { s_audioConsole = hook; }
void ChatCommandSetCinemaConsole(ChatCommandConsoleHook hook) { s_cinemaConsole = hook; }
void ChatCommandSay(uint32_t channel, const char16_t* text) { Say(channel, text); }

// Null brings the default back, which keeps s_access callable.
void ChatCommandSetAccessHook(ChatCommandAccessHook hook) { s_access = hook ? hook : &DefaultAccess; }

// The hook is asked on every call and nothing is cached, so a change of the player's rights counts
// from the next command on.
bool ChatCommandCheckAccess(uint64_t accessFlags, uint64_t usageFlags) {
    const ChatCommandAccess access = s_access();
    // Comes before the level, so it holds even for level 0: a command open to everyone by its
    // access flags still needs the "Staff" type when this usage bit is set.
    if ((usageFlags & USAGE_STAFF_ONLY) && !IsUserType(access, u"Staff"))
        return false;
    // The levels are not a ladder. Level 2 admits more players than level 1, as it adds
    // "OmegaTester"; a game master does not pass level 4, nor a developer level 3 by that flag
    // alone.
    switch (ChatCommandAccessLevel(accessFlags)) {
        case 0: return true;
        case 1: return access.gameMaster || IsUserType(access, u"AlphaTester");
        case 2: return access.gameMaster || IsUserType(access, u"OmegaTester") || IsUserType(access, u"AlphaTester");
        case 3: return access.gameMaster;
        case 4: return access.developer;
        default: return false;
    }
}

namespace {

// The portal context is reached through the chat context, so it is null when either is missing.
// Callers have to test it.
PortalClient::CContext* Portal() {
    ChatClient::CContext* chat = ChatClientContext();
    return chat ? chat->Portal() : nullptr;
}

// Contacts: follow (8), block (4), remove (0).
constexpr uint32_t RELATION_FOLLOW = 8, RELATION_BLOCK = 4, RELATION_REMOVE = 0;

// Unblocking and unfriending send the same relation, 0, so the request itself does not tell which
// of the two was typed. An empty name sends nothing.
void ContactRequest(uint32_t type, const char16_t* name) {
    PortalClient::CContext* portal = Portal();
    if (!portal || !*name)
        return;
    const uint32_t relation = type == TYPE_FRIEND ? RELATION_FOLLOW : type == TYPE_BLOCK ? RELATION_BLOCK
                                                                                         : RELATION_REMOVE;
    portal->ContactRequestByName(name, relation);
}

// The help pages: the search for the words, or the wiki's main page. The
// words are percent-encoded into the address, which only goes to the
// browser as an http or https address.
void OpenWiki(const char16_t* words) {
    if (!*words) {
        UrlOpen(URL_ID_WIKI);
        return;
    }
    char url[URL_CHARS * 4];
    UrlBuildWikiSearch(words, sizeof url, url);
    UrlOpenA(url);
}

// Names are compared without regard to case and the first match ends the search. A name that
// matches no guild, an empty one included, leads to the list of available guilds, so the command
// without a name serves as a way to see them.
void Represent(const char16_t* name) {
    GuildClient::CContext* guilds = GuildClientContext();
    if (!guilds)
        return;
    char16_t line[256];
    const GuildClient::CGuild* current = guilds->GetLocalCheckedGuild();
    unsigned cursor = 0;
    while (const GuildClient::CGuild* guild = guilds->EnumLocalGuilds(&cursor)) {
        if (StrCmpI(guild->GetName(), name) != 0)
            continue;
        // Tested before Represent is called, so no request is made for the guild already
        // represented.
        if (guild == current) {
            StrPrintf(line, 256, u"Already repping guild: %s", guild->GetName());
        } else if (guilds->Represent(guild)) {
            StrPrintf(line, 256, u"Requesting to represent guild: %s", guild->GetName());
        } else {
            // Only a member stands for a guild: an invitation is not membership.
            StrPrintf(line, 256, u"Unable to represent guild: %s", guild->GetName());
        }
        Say(CHAT_CHANNEL_FEEDBACK, line);
        return;
    }
    StrPrintf(line, 256, u"Unable to find guild: %s", name);
    Say(CHAT_CHANNEL_FEEDBACK, line);
    Say(CHAT_CHANNEL_FEEDBACK, u"Available guilds:");
    // The first walk has moved the cursor past the guilds; it must be 0 again for the list to
    // start at the first one.
    cursor = 0;
    while (const GuildClient::CGuild* guild = guilds->EnumLocalGuilds(&cursor)) {
        StrPrintf(line, 256, u"    %s", guild->GetName());
        Say(CHAT_CHANNEL_FEEDBACK, line);
    }
}

void PortalClientStatus(const char16_t* argument) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return;
    TString<char16_t> output;
    // The compared prefix includes the space, so a bare "enum" falls through to the usage text and
    // argument + 5 is the first character after the space.
    if (StrCmpI(argument, u"enum ", 5) == 0) {
        portal->DebugEnum(argument + 5, &output);
    } else if (StrCmpI(argument, u"info", 4) == 0) {
        // Looking at argument[4] first keeps the pointer inside the string: for a bare "info" that
        // is the terminator, and argument + 5 would lie beyond it. For "info x" the words passed
        // on are "x".
        portal->DebugInfo(argument[4] ? argument + 5 : u"", &output);
    } else if (StrCmpI(argument, u"refs") == 0) {
        char16_t line[128];
        StrPrintf(line, 128, u"Portal Client Status:\n  Users (%u):\n  Channels (%u):\n  Groups (%u):\n",
                  portal->UserCount(), portal->ChannelCount(), portal->GroupCount());
        output = line;
    } else {
        output = u"Usage:\n    /.portalClient enum <channels|groups|users|leaders|leaderboards>\n"
                 u"    /.portalClient refs\n    /.portalClient info";
    }
    // The debug calls may leave the output empty, in which case no blank line is shown.
    if (output.Length())
        Say(CHAT_CHANNEL_FEEDBACK, output.Str());
}

// The hint state: whether contextual hints are held back and the hint on
// screen with its category.
void TutorialInfo() {
    HintClient::CContext* hints = HintClientContext();
    if (!hints)
        return;
    // Indexed by the hint's category, so the order matters: 5 is "PvP". There are 11 names; a
    // category of 11 or more is shown as "unknown" by the bounds test below.
    static constexpr const char16_t* CATEGORIES[] = {u"combat", u"events", u"items",  u"map",  u"movement", u"PvP",
                                                     u"skills", u"social", u"story",  u"WvW",  u"other"};
    TString<char16_t> output;
    char16_t line[256];
    output = u"\n*** TUTORIAL INFO ***\n";
    StrPrintf(line, 256, u"* Contextual hints %s suppressed.\n", hints->IsSuppressed() ? u"are" : u"are not");
    output.Append(line);
    if (const HintClient::HintDef* hint = hints->GetCurrentHint()) {
        // The definitions carry coded text only: a plain one is shown.
        const char16_t* name = hint->text && TextValidateLiteral(hint->text) ? hint->text : u"";
        StrPrintf(line, 256, u"* '%s' (ID %d) is the current hint.\n", name, static_cast<int>(hint->id));
        output.Append(line);
        const uint32_t count = sizeof CATEGORIES / sizeof CATEGORIES[0];
        StrPrintf(line, 256, u"  Its category is '%s.'\n", hint->category < count ? CATEGORIES[hint->category]
                                                                                   : u"unknown");
        output.Append(line);
    } else {
        output.Append(u"* There is no current hint.\n");
    }
    Say(CHAT_CHANNEL_FEEDBACK, output.Str());
}

// The portal user of the target's player; false for no target, a target
// that is no player's character, or a player without a portal user.
bool TargetUser(uint32_t targetId, Guid* user) {
    // Each step hands null on to the next, so the single test of player covers a zero target, a
    // missing context and an agent without a character or player.
    CharClient::CContext* characters = targetId ? CharClientContext() : nullptr;
    const CharClient::CCharacter* character = characters ? characters->CharacterGet(targetId) : nullptr;
    const CharClient::CPlayer* player = character ? character->GetPlayer() : nullptr;
    if (!player)
        return false;
    *user = *player->GetPortalUserId();
    return !GuidIsZero(*user);
}

// Party and squad requests: by the name given, else for the target's player.
void GroupRequest(uint32_t type, const char16_t* name, uint32_t targetId) {
    PortalClient::CContext* portal = Portal();
    if (!portal)
        return;
    // A typed name wins over the target, which is then not looked at. With neither a name nor a
    // player as target, the command ends without a message.
    if (*name) {
        switch (type) {
            case TYPE_INVITE: portal->InviteToPartyByName(name); break;
            case TYPE_JOIN: portal->JoinPartyOfUserByName(name); break;
            case TYPE_SQUAD_INVITE: portal->SendSquadMessage309ByName(name); break;
            // Stands for TYPE_SQUAD_JOIN, here and in the second switch: ChatCommandProcess passes
            // just the four types. A fifth type added there needs its own case in both.
            default: portal->JoinSquadOfUserByName(name); break;
        }
        return;
    }
    Guid user;
    if (!TargetUser(targetId, &user))
        return;
    switch (type) {
        case TYPE_INVITE: portal->InviteToPartyById(user); break;
        case TYPE_JOIN: portal->JoinPartyOfUserById(user); break;
        case TYPE_SQUAD_INVITE: portal->SendSquadMessage309ById(user); break;
        default: portal->JoinSquadOfUserById(user); break;
    }
}

// The controlled character as the level restrictions see it; the account's
// highest level is not kept apart from the character's own.
class CLevelSubject final : public ICharLevelSubject {
public:
    // Holds a reference and no copy, so the subject must not outlive the character.
    // LookingForGroup uses it as a temporary within one call.
    explicit CLevelSubject(const CharClient::CCharacter& character) : m_character(character) {}
    bool IsPlayer() const override { return m_character.IsPlayer(); }
    // A character whose stats are not there counts as level 0, here and for the effective level.
    uint32_t GetBaseLevel() const override { return Stats() ? Stats()->GetLevel(true) : 0; }
    uint32_t GetEffectiveLevel() const override { return Stats() ? Stats()->GetLevelForMap() : 0; }
    uint32_t GetAccountHighestLevel() const override { return GetBaseLevel(); }

private:
    const CharClient::CCoreStats* Stats() const { return m_character.GetCoreStats(); }
    const CharClient::CCharacter& m_character;
};

constexpr uint32_t LEVEL_RESTRICTION_LFG = 20;

// Looking for group on or off: the player's portal status.
void LookingForGroup() {
    // The restriction applies to a controlled character. Without one, the check is passed over and
    // the status can still be switched.
    if (CharClient::CContext* characters = CharClientContext()) {
        if (const CharClient::CCharacter* own = characters->GetControlledCharacter();
            own && CharIsLevelRestricted(LEVEL_RESTRICTION_LFG, CLevelSubject(*own)))
            return;
    }
    PortalClient::CContext* portal = Portal();
    const PortalClient::CUser* user = portal ? portal->GetClientUser() : nullptr;
    if (!user)
        return;
    // Any status other than looking for group turns into it, and switching off goes to online: the
    // status held before is not remembered.
    portal->SetStatus(user->GetStatus() == PORTAL_STATUS_LFG ? PORTAL_STATUS_ONLINE : PORTAL_STATUS_LFG);
}

void BugReport() {
    QaClient::CContext* qa = QaClientContext();
    if (!qa || !qa->OpenSupportDialog())
        Say(CHAT_CHANNEL_FEEDBACK, u"The support dialog cannot be opened in this client.");
}

// ".moveHist clear" or ".moveHist file charName".
void MoveHistory(const char16_t* argument) {
    if (StrCmpI(argument, u"clear") == 0) {
        MovementHistoryClearAll();
        return;
    }
    const char16_t* space = argument;
    while (*space && *space != u' ')
        ++space;
    const char16_t* name = space;
    while (*name == u' ')
        ++name;
    const unsigned fileChars = static_cast<unsigned>(space - argument);
    // The upper bound leaves room for the terminator, which the count of fileChars + 1 includes. A
    // missing name or a path that is too long leads to the usage text.
    if (fileChars && fileChars < ENV_MAX_PATH && *name) {
        char16_t file[ENV_MAX_PATH];
        StrCopy(file, argument, fileChars + 1);
        MovementHistoryLoad(file, name);
        return;
    }
    Say(CHAT_CHANNEL_FEEDBACK, u"Usage:\n     /.moveHist file charName");
}

}  // namespace

void ChatCommandSetTargetHook(ChatCommandTargetHook hook) { s_target = hook; }

void ChatCommandSetReturnHook(ChatCommandReturnHook hook) { s_return = hook; }

// False tells the caller to go on with the line as chat input; true means it is dealt with, even
// where nothing happened, so that a mistyped or refused command does not appear as chat.
// ExecuteFile calls back into this function for each line of its file.
bool ChatCommandProcess(const char16_t* text, uint32_t targetId) {
    if (!text || text[0] != u'/')
        return false;
    char16_t word[WORD_CHARS_MAX + 1];
    unsigned length = 0;
    const char16_t* at = text + 1;
    while (*at && *at != u' ' && length < WORD_CHARS_MAX)
        word[length++] = *at++;
    word[length] = 0;
    while (*at == u' ')
        ++at;
    const char16_t* argument = at;
    // A lone "/" or a slash followed by a space leaves the word empty; the table is not searched
    // and the line goes to the server.
    const ConstChatCommand* command = length ? ConstChatCommandFind(word) : nullptr;
    // Access is checked before the type is looked at, so a channel switch the player may not use
    // is also sent to the server instead of being returned as false.
    if (!command || !ChatCommandCheckAccess(command->accessFlags, command->kind)) {
        CommSendCommand(text, targetId);
        return true;
    }
    const uint32_t type = command->commandId;
    if (type >= TYPE_CHANNEL_FIRST && type <= TYPE_CHANNEL_LAST)
        return false;
    switch (type) {
        case TYPE_KICK:
            // In the default mode and in PvP the command is swallowed: nothing is sent, and true
            // keeps it out of the chat.
            if (CharWorld().IsCurrentMapNonDefaultMode() && !CharWorld().IsCurrentMapPvp())
                CommSendCommand(text, targetId);
            return true;
        case TYPE_CHAT_CLEAR:
            ChatClear(argument);
            return true;
        case TYPE_AUDIO:
            // The console takes the line from its slash on (".audio ...").
            if (!s_audioConsole || !s_audioConsole(text + 1))
                CommSendCommand(text, targetId);
            return true;
        case TYPE_CINEMA:
            // The cinematic context takes the words after the command.
            if (!s_cinemaConsole || !s_cinemaConsole(argument))
                CommSendCommand(text, targetId);
            return true;
        case TYPE_CHAT_DUMP:
            ChatDump(argument);
            return true;
        case TYPE_SHOUT:
            // Without words nothing is sent.
            if (ChatClient::CContext* chat = ChatClientContext(); chat && *argument)
                chat->Send(CHAT_CHANNEL_MAP, argument);
            return true;
        case TYPE_EXECUTE_FILE:
            ExecuteFile(argument, targetId);
            return true;
        case TYPE_BLOCK:
        case TYPE_FRIEND:
        case TYPE_UNBLOCK:
        case TYPE_UNFRIEND:
            ContactRequest(type, argument);
            return true;
        case TYPE_GUILD_INVITE:
            if (PortalClient::CContext* portal = Portal(); portal && *argument)
                portal->InviteToGuildByName(argument);
            return true;
        case TYPE_GUILD_REPRESENT:
            Represent(argument);
            return true;
        case TYPE_INVITE:
        case TYPE_JOIN:
        case TYPE_SQUAD_INVITE:
        case TYPE_SQUAD_JOIN:
            GroupRequest(type, argument, targetId);
            return true;
        case TYPE_WIKI:
            OpenWiki(argument);
            return true;
        case TYPE_LEAVE:
            // Leaving is done by removing the player's own id from the party; without a party no
            // request is made.
            if (PortalClient::CContext* portal = Portal(); portal && portal->GetClientParty())
                portal->RemoveFromParty(portal->GetClientUserId());
            return true;
        case TYPE_SQUAD_LEAVE:
            if (PortalClient::CContext* portal = Portal(); portal && portal->GetClientSquad())
                portal->LeaveSquad();
            return true;
        case TYPE_PORTAL_CLIENT:
            PortalClientStatus(argument);
            return true;
        case TYPE_BUG:
            BugReport();
            return true;
        case TYPE_LFG:
            LookingForGroup();
            return true;
        case TYPE_LOD:
            Say(CHAT_CHANNEL_FEEDBACK, u"This client has no level-of-detail display to show.");
            return true;
        case TYPE_MOVE_HISTORY:
            MoveHistory(argument);
            return true;
        case TYPE_WATCH_ALL_SCRIPTS_DUMP:
            Say(CHAT_CHANNEL_FEEDBACK, u"This client watches no scripts: there is nothing to dump.");
            return true;
        case TYPE_RETURN:
            if (s_return)
                s_return();
            else
                CommSendCommand(text, targetId);
            return true;
        case TYPE_TUTORIAL_INFO:
            TutorialInfo();
            return true;
        case TYPE_ASSET_ENCRYPTION_DEBUG:
            // The content keys' misses are told in the chat (their ids,
            // never a key) until the command is given again.
            if (AssetEncryptionClient::CContext* keys = AssetEncryptionClientContext())
                keys->ToggleDebugLogging();
            return true;
        // A command that is in the table but has no case above is left to the server, with the
        // line unchanged.
        default:
            CommSendCommand(text, targetId);
            return true;
    }
}

// For callers that have no target at hand: the hook is asked at the time of the call, and without
// a hook the target is 0, for which requests without a name do nothing.
bool ChatCommandTryProcess(const char16_t* text) { return ChatCommandProcess(text, s_target ? s_target() : 0); }
