// The chat command table, its hash index and the chat filter.
//
// Command names: every command's first name (and ".ex", the short name
// the file command's usage line gives) with the written-out aliases of
// the channel commands. The index has twice as many slots as entries:
// entries go, in table order, to the first free slot from hash mod slots.
//
// The filter is a trie of the words of the three filter levels, each record
// with one action per level: 0 none (the path goes on), 1 a match if the
// matched span holds no space, 2 a match, 3 a match if in addition the span
// began at a word start, 4 a match if in addition the next character ends
// the word. Up to 24 matchers run at once over the folded text, one started
// at every character, so the longest word matched from a start wins.

#include "Vara/Const/ConstChat.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Collections/Array.h"
#include "Core/Collections/SharedHelpers.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/Startup.h"

namespace {

// Finds chat commands by typed name and masks filtered words in a text. ConstChatStartup has to
// run first: it hashes this table, whose hash fields start as 0, into an index of pointers to its
// rows, and builds the trie records from the word list. Lookups then probe the index, while the
// filter walks the trie with several matchers over a folded copy of the text and writes dashes
// into the original at the same positions. Rows with the same command id are aliases of one
// command.
ConstChatCommand s_commands[] = {
    {0, u"age", 0, 0x1, 4},
    {0, u"block", 1, 0x1, 4},
    {0, u"friend", 2, 0x1, 4},
    {0, u"unblock", 3, 0x1, 4},
    {0, u"unfriend", 4, 0x1, 4},
    {0, u"deaths", 5, 0x1, 4},
    {0, u"death", 5, 0x1, 4},
    {0, u"ginvite", 6, 0x1, 4},
    {0, u"gkick", 7, 0x1, 4},
    {0, u"grepresent", 8, 0x1, 4},
    {0, u"invite", 9, 0x1, 4},
    {0, u"ip", 10, 0x1, 4},
    {0, u"join", 11, 0x1, 4},
    {0, u"kick", 12, 0x1, 4},
    {0, u"wiki", 13, 0x1, 4},
    {0, u"leave", 14, 0x1, 4},
    {0, u"mentor", 15, 0x1, 4},
    {0, u"rank", 16, 0x1, 4},
    {0, u"squadinvite", 17, 0x1, 4},
    {0, u"squadjoin", 18, 0x1, 4},
    {0, u"squadleave", 19, 0x1, 4},
    {0, u"stuck", 20, 0x1, 4},
    {0, u"bug", 21, 0x1, 4},
    {0, u"lfg", 22, 0x1, 4},
    {0, u"lookingforgroup", 22, 0x1, 4},
    {0, u"ban", 23, 0x1, 4},
    {0, u"broadcast", 24, 0x1, 4},
    {0, u"gameend", 25, 0x1, 4},
    {0, u"changemap", 26, 0x1, 4},
    {0, u"resetmap", 27, 0x1, 4},
    {0, u"memberadd", 28, 0x1, 4},
    {0, u"guildadd", 29, 0x1, 4},
    {0, u"memberremove", 30, 0x1, 4},
    {0, u"guildremove", 31, 0x1, 4},
    {0, u"mute", 32, 0x1, 4},
    {0, u"teamswitch", 33, 0x1, 4},
    {0, u"setscore", 34, 0x1, 4},
    {0, u"spectate", 35, 0x1, 4},
    {0, u"unban", 36, 0x1, 4},
    {0, u"g", 37, 0x1, 4},
    {0, u"guild", 37, 0x1, 4},
    {0, u"g1", 38, 0x1, 4},
    {0, u"g2", 39, 0x1, 4},
    {0, u"g3", 40, 0x1, 4},
    {0, u"g4", 41, 0x1, 4},
    {0, u"g5", 42, 0x1, 4},
    {0, u"s", 43, 0x1, 4},
    {0, u"say", 43, 0x1, 4},
    {0, u"l", 43, 0x1, 4},
    {0, u"local", 43, 0x1, 4},
    {0, u"m", 44, 0x1, 4},
    {0, u"map", 44, 0x1, 4},
    {0, u"sh", 45, 0x1, 4},
    {0, u"squad", 45, 0x1, 4},
    {0, u"p", 46, 0x1, 4},
    {0, u"party", 46, 0x1, 4},
    {0, u"r", 47, 0x1, 4},
    {0, u"reply", 47, 0x1, 4},
    {0, u"d", 48, 0x1, 4},
    {0, u"wvw", 48, 0x1, 4},
    {0, u"sg", 49, 0x1, 4},
    {0, u"squadbroadcast", 49, 0x1, 4},
    {0, u"t", 50, 0x1, 4},
    {0, u"team", 50, 0x1, 4},
    {0, u"w", 51, 0x1, 4},
    {0, u"whisper", 51, 0x1, 4},
    {0, u"tell", 51, 0x1, 4},
    {0, u"agree", 52, 0x1, 12},
    {0, u"attention", 53, 0x1, 13},
    {0, u"beckon", 54, 0x1, 12},
    {0, u"beg", 55, 0x1, 12},
    {0, u"boo", 56, 0x1, 12},
    {0, u"bored", 57, 0x1, 12},
    {0, u"bow", 58, 0x1, 12},
    {0, u"bowhead", 59, 0x1, 13},
    {0, u"catchbreath", 60, 0x1, 12},
    {0, u"cheer", 61, 0x1, 12},
    {0, u"clap", 62, 0x1, 12},
    {0, u"congrats", 63, 0x1, 12},
    {0, u"cough", 64, 0x1, 12},
    {0, u"cower", 65, 0x1, 12},
    {0, u"cry", 66, 0x1, 12},
    {0, u"emote", 67, 0x1, 12},
    {0, u"dance", 68, 0x1, 13},
    {0, u"dancenew", 69, 0x1, 15},
    {0, u"doh", 70, 0x1, 12},
    {0, u"doubletake", 71, 0x1, 12},
    {0, u"drums", 72, 0x1, 13},
    {0, u"excited", 73, 0x1, 13},
    {0, u"farm", 74, 0x1, 12},
    {0, u"fistshake", 75, 0x1, 12},
    {0, u"flex", 76, 0x1, 12},
    {0, u"flute", 77, 0x1, 13},
    {0, u"goteam", 78, 0x1, 12},
    {0, u"guitar", 79, 0x1, 13},
    {0, u"hammer", 80, 0x1, 12},
    {0, u"helpme", 81, 0x1, 12},
    {0, u"highfive", 82, 0x1, 12},
    {0, u"jump", 83, 0x1, 12},
    {0, u"kneel", 84, 0x1, 12},
    {0, u"laugh", 85, 0x1, 12},
    {0, u"moan", 86, 0x1, 12},
    {0, u"no", 87, 0x1, 12},
    {0, u"paper", 88, 0x1, 13},
    {0, u"pickme", 89, 0x1, 12},
    {0, u"point", 90, 0x1, 12},
    {0, u"ponder", 91, 0x1, 12},
    {0, u"pout", 92, 0x1, 12},
    {0, u"ready", 93, 0x1, 12},
    {0, u"roar", 94, 0x1, 12},
    {0, u"rock", 95, 0x1, 13},
    {0, u"salute", 96, 0x1, 12},
    {0, u"scissors", 97, 0x1, 13},
    {0, u"scratch", 98, 0x1, 12},
    {0, u"shoo", 99, 0x1, 12},
    {0, u"shrug", 100, 0x1, 12},
    {0, u"sigh", 101, 0x1, 12},
    {0, u"sit", 102, 0x1, 12},
    {0, u"sleep", 103, 0x1, 12},
    {0, u"sorry", 104, 0x1, 12},
    {0, u"surprised", 105, 0x1, 12},
    {0, u"taunt", 106, 0x1, 12},
    {0, u"threaten", 107, 0x1, 12},
    {0, u"violin", 108, 0x1, 13},
    {0, u"wave", 109, 0x1, 12},
    {0, u"yawn", 110, 0x1, 12},
    {0, u"yes", 111, 0x1, 12},
    {0, u".av", 112, 0x2000, 4},
    {0, u".artinfo", 113, 0x2000, 4},
    {0, u".audio", 114, 0x2000, 4},
    {0, u".bbc", 115, 0x2000, 4},
    {0, u".bobble", 116, 0x2000, 4},
    {0, u".changeappearance", 117, 0x2000, 4},
    {0, u".cinema", 118, 0x2000, 20},
    {0, u".clientAssert", 119, 0x2000, 4},
    {0, u".clientCrash", 120, 0x2000, 4},
    {0, u".clientCrashGr", 121, 0x2000, 4},
    {0, u".clientCrashOutOfMemory", 122, 0x4000, 4},
    {0, u".clientShard", 123, 0x2000, 4},
    {0, u".contentdirection", 124, 0x2000, 4},
    {0, u".credits", 125, 0x2000, 4},
    {0, u".discospam", 126, 0x2000, 4},
    {0, u".dynamiccamera", 127, 0x2000, 4},
    {0, u".executefile", 128, 0x2000, 4},
    {0, u".ex", 128, 0x2000, 4},
    {0, u".gemclient", 129, 0x2000, 4},
    {0, u".getdatalink", 130, 0x2000, 4},
    {0, u".acctBits", 131, 0x2000, 4},
    {0, u".itempreview", 132, 0x2000, 4},
    {0, u".lag", 133, 0x2000, 4},
    {0, u".leaderboard", 134, 0x2000, 4},
    {0, u".lfg", 135, 0x2000, 20},
    {0, u".limitedCinematic", 136, 0x2000, 4},
    {0, u".lod", 137, 0x400, 4},
    {0, u".macro", 138, 0x2000, 4},
    {0, u".maplayereffectevaloverride", 139, 0x2000, 4},
    {0, u".materialeffectalpha", 140, 0x2000, 4},
    {0, u".outfile", 141, 0x2000, 4},
    {0, u".partycli", 142, 0x2000, 4},
    {0, u".perftool", 143, 0x200, 4},
    {0, u".pvp2", 144, 0x2000, 20},
    {0, u".pvpend", 145, 0x2000, 20},
    {0, u".pvphero", 146, 0x2000, 20},
    {0, u".questComplete", 147, 0x2000, 20},
    {0, u".questInfo", 148, 0x2000, 4},
    {0, u".recreateUi", 149, 0x2000, 4},
    {0, u".shotDetail", 150, 0x2000, 4},
    {0, u".shotNamingMode", 151, 0x2000, 4},
    {0, u".setfeatureid", 152, 0x2000, 20},
    {0, u".shapeshift", 153, 0x2000, 4},
    {0, u".simulatestreamingdownloadrequired", 154, 0x2000, 4},
    {0, u".telemetry", 155, 0x2000, 4},
    {0, u".teleporttofriend", 156, 0x208400, 20},
    {0, u".teleporttofrienddirect", 157, 0x400, 20},
    {0, u".webui", 158, 0x2000, 4},
    {0, u".windowSize", 159, 0x2000, 4},
    {0, u".wvwc", 160, 0x2000, 4},
    {0, u".assetencryptiondebug", 161, 0x400, 4},
    {0, u".chatClear", 162, 0x400, 4},
    {0, u".chatDump", 163, 0x400, 4},
    {0, u".shout", 164, 0x400, 4},
    {0, u".moveHist", 165, 0x400, 4},
    {0, u".portalclient", 166, 0x400, 4},
    {0, u".return", 167, 0x400, 4},
    {0, u".tutorialinfo", 168, 0x400, 4},
    {0, u".watchallscriptsdump", 169, 0x400, 4},
};
constexpr unsigned COMMANDS = sizeof s_commands / sizeof s_commands[0];
// One fill leaves half the slots empty, and an empty slot is what ends the probing in
// ConstChatStartup and ConstChatCommandFind.
constexpr unsigned INDEX_SLOTS = COMMANDS * 2;
// Static storage starts as null, which marks a free slot.
const ConstChatCommand* s_index[INDEX_SLOTS];

#pragma pack(push, 1)
// The children of a record are the records firstChild to firstChild + childCount - 1 of the same
// array, sorted by character. The 16-bit links limit how many records the trie can have.
struct FilterRec {
    uint16_t character;
    uint16_t firstChild;
    uint16_t childCount;
    // Indexed by filter level minus 1.
    uint8_t action[CONST_CHAT_FILTER_LEVELS];
    uint8_t pad;
};
#pragma pack(pop)
// Three 16-bit fields, three actions and the pad make 6 + 3 + 1 = 10. Another number of levels
// changes the size, and BuildFilter also lists the three actions by hand.
static_assert(sizeof(FilterRec) == 10);

// Characters are compared exactly with the folded text, so a word not written in folded form never
// matches.
struct FilterWord {
    const char16_t* word;  // folded: lower case, no punctuation
    // Actions {0, 4, 4} ignore the word at level 1 and mask it only as a whole word at levels 2
    // and 3.
    uint8_t action[CONST_CHAT_FILTER_LEVELS];
};

// The filtered words of the data set: stand-in words of each action.
constexpr FilterWord FILTER_WORDS[] = {
    {u"blorg", {2, 2, 2}},    {u"snark", {0, 4, 4}},    {u"grub", {0, 0, 3}}, {u"zonk", {1, 1, 1}},
    {u"darn", {0, 2, 2}},     {u"darnit", {0, 2, 2}},   {u"frak", {2, 2, 2}}, {u"smeg", {2, 2, 2}},
    {u"\u3070\u304b", {2, 2, 2}},
};

// Each non-space character takes a slot, so a matcher is overwritten when the 24th character after
// its start arrives. It writes its mask only when it fails, so a word has to be shorter than 24
// characters to be masked.
constexpr unsigned MATCHERS = 24;

// Null until startup has built the trie; ConstChatStartup also uses it as its already-done mark.
TArray<FilterRec>* s_filter = nullptr;
// Records 0 to s_rootCount - 1 are the possible first characters, the run every matcher starts
// with.
uint16_t s_rootCount = 0;

// A trie node while the records are built.
struct FilterNode {
    char16_t character = 0;
    // Stays all zero on a node where no word ends.
    uint8_t action[CONST_CHAT_FILTER_LEVELS] = {};
    // Indices into the node array, which stay valid when that array grows and moves.
    TArray<unsigned> children;
};

// Returns the parent's child for the character and creates it if there is none, so words share
// their common prefix: darn and darnit use the same first four nodes.
unsigned Child(TArray<FilterNode>* nodes, unsigned parent, char16_t character) {
    for (unsigned child : (*nodes)[parent].children) {
        if ((*nodes)[child].character == character)
            return child;
    }
    FilterNode& node = nodes->New();
    node.character = character;
    // The parent is reached by index again after New, since a reference taken before it could
    // point into the moved array.
    const unsigned index = nodes->Count() - 1;
    (*nodes)[parent].children.Add(index);
    return index;
}

// Records breadth first: each node's children are one sorted run.
void BuildFilter() {
    TArray<FilterNode> nodes;
    // Node 0 is the root; it has no character and gets no record of its own.
    nodes.New();
    for (const FilterWord& word : FILTER_WORDS) {
        unsigned node = 0;
        for (const char16_t* c = word.word; *c; ++c)
            node = Child(&nodes, node, *c);
        // Only the last node of a word gets its actions. If a word were listed twice, the later
        // entry would win.
        for (unsigned level = 0; level < CONST_CHAT_FILTER_LEVELS; ++level)
            nodes[node].action[level] = word.action[level];
    }
    s_filter = MemNew<TArray<FilterRec>>(MemCategoryGetText());
    TArray<unsigned> order;  // node of each record
    // Appends the children of a node as one run and returns the index of the first. The sort is
    // needed by the binary search in FindRecord, and order grows in step with the records so that
    // order[i] is the node of record i.
    auto place = [&](unsigned parent) {
        TArray<unsigned>& children = nodes[parent].children;
        std::sort(children.begin(), children.end(),
                  [&](unsigned a, unsigned b) { return nodes[a].character < nodes[b].character; });
        const unsigned first = s_filter->Count();
        for (unsigned child : children) {
            const FilterNode& node = nodes[child];
            // The links stay 0 for now, as the position of the child run is known only when the
            // loop below reaches this record.
            s_filter->Add(FilterRec{node.character, 0, 0, {node.action[0], node.action[1], node.action[2]}, 0});
            order.Add(child);
        }
        return first;
    };
    // The word list has seven different first characters, so these take records 0 to 6 and the
    // children of record 0 start at 7.
    place(0);
    s_rootCount = static_cast<uint16_t>(s_filter->Count());
    // The record array serves as its own queue: the count is read again on each pass, and the loop
    // ends once the remaining records add no children.
    for (unsigned record = 0; record < s_filter->Count(); ++record) {
        const unsigned node = order[record];
        // Called before the record is accessed, because appending can move the records.
        const unsigned first = place(node);
        (*s_filter)[record].firstChild = static_cast<uint16_t>(first);
        (*s_filter)[record].childCount = static_cast<uint16_t>(nodes[node].children.Count());
    }
}

// Runs at exit. The index needs no release, since it points into the static command table.
void ReleaseChat() {
    MemDelete(s_filter);
    s_filter = nullptr;
}

// One attempt to read a filtered word from one start position.
struct Matcher {
    bool used;
    // True if the start is the first non-space character of the text or follows a space.
    bool wordStart;
    unsigned start;
    unsigned matchEnd;  // 0: none (a match ends after at least one character)
    // The run of records that may match the next character; an empty run makes the matcher fail
    // there.
    uint16_t first;
    uint16_t count;
};

const FilterRec* FindRecord(const Matcher& matcher, char16_t character) {
    const FilterRec* begin = s_filter->Data() + matcher.first;
    const FilterRec* end = begin + matcher.count;
    const FilterRec* found = std::lower_bound(
        begin, end, character, [](const FilterRec& record, char16_t c) { return record.character < c; });
    // lower_bound gives the first record not below the character, which may be a different one:
    // searching the root run for c lands on d, so equality is checked.
    return found != end && found->character == character ? found : nullptr;
}

bool SpanHasSpace(const char16_t* folded, unsigned start, unsigned end) {
    for (unsigned p = start; p < end; ++p) {
        if (folded[p] == u' ')
            return true;
    }
    return false;
}

// Here pos is the character just matched, so the span ends at pos + 1. The caller has already
// found a record for it.
bool ActionMatches(uint8_t action, const Matcher& matcher, const char16_t* folded, unsigned pos) {
    switch (action) {
    case 1:
        return !SpanHasSpace(folded, matcher.start, pos + 1);
    case 2:
        return true;
    case 3:
        // At level 3 grub has this action: grubs becomes ----s, while a grub inside a longer word
        // or split by a space is left alone.
        return !SpanHasSpace(folded, matcher.start, pos + 1) && matcher.wordStart;
    case 4:
        // Reading pos + 1 stays inside the text, because a matched character is never the
        // terminator. For snark, the y of snarky blocks the match.
        return !SpanHasSpace(folded, matcher.start, pos + 1) && matcher.wordStart &&
               (folded[pos + 1] == u' ' || folded[pos + 1] == 0);
    default:
        return false;
    }
}

}  // namespace

void ConstChatStartup() {
    // A repeated call must not enter the commands into the index a second time.
    if (s_filter)
        return;
    for (ConstChatCommand& command : s_commands) {
        command.hash = StrHashI(command.name);
        unsigned slot = command.hash % INDEX_SLOTS;
        // A taken slot sends the entry to the next one, and the last slot wraps to slot 0. The
        // lookup has to step in the same way.
        while (s_index[slot])
            slot = (slot + 1) % INDEX_SLOTS;
        s_index[slot] = &command;
    }
    BuildFilter();
    StartupRegisterExit(ReleaseChat);
}

// Counts rows, aliases included, so it is larger than the number of command ids.
unsigned ConstChatCommandCount() { return COMMANDS; }

const ConstChatCommand* ConstChatCommandFind(const char16_t* name) {
    const uint32_t hash = StrHashI(name);
    // An empty slot proves that the name is absent, since insertion would have used it. Before
    // startup every slot is empty and the result is null.
    for (unsigned slot = hash % INDEX_SLOTS; s_index[slot]; slot = (slot + 1) % INDEX_SLOTS) {
        if (s_index[slot]->hash == hash && StrCmpI(s_index[slot]->name, name) == 0)
            return s_index[slot];
    }
    return nullptr;
}

// Changes text in place and keeps its length. The fold has to keep one character per position,
// because matches found in the copy are masked in the original.
void ConstChatFilterApply(char16_t* text, unsigned filterLevel) {
    ASSERT(s_filter);
    if (filterLevel == 0 || filterLevel > CONST_CHAT_FILTER_LEVELS)
        return;
    const unsigned level = filterLevel - 1;
    TArray<char16_t> foldedCopy;
    // One more than the length, for the terminator that ends the scan.
    foldedCopy.SetCount(StrLen(text) + 1);
    StrFoldForFilter(foldedCopy.Data(), text);
    const char16_t* folded = foldedCopy.Data();
    Matcher slots[MATCHERS] = {};
    unsigned next = 0;
    bool wordStart = true;
    for (unsigned pos = 0;; ++pos) {
        const char16_t c = folded[pos];
        // Spaces neither start nor advance a matcher, so a word can match across them: fr ak is
        // masked as -- -- where the action allows spaces.
        if (c == u' ') {
            wordStart = true;
            continue;
        }
        // Added before the loop below, so the new matcher reads this same character as its first.
        // It replaces the oldest slot.
        slots[next] = Matcher{true, wordStart, pos, 0, 0, s_rootCount};
        next = (next + 1) % MATCHERS;
        for (Matcher& matcher : slots) {
            if (!matcher.used)
                continue;
            if (const FilterRec* record = FindRecord(matcher, c)) {
                matcher.first = record->firstChild;
                matcher.count = record->childCount;
                // A later match on the same path replaces the earlier end, which makes the longest
                // word win.
                if (ActionMatches(record->action[level], matcher, folded, pos))
                    matcher.matchEnd = pos + 1;
                continue;
            }
            // The matcher can go no further, so its best match is written now. For darnix at level
            // 2 the end stayed at 4 after darn, giving ----ix. Only text is changed; the other
            // matchers go on reading the untouched copy.
            for (unsigned p = matcher.start; p < matcher.matchEnd; ++p) {
                if (folded[p] != u' ')
                    text[p] = u'-';
            }
            matcher.used = false;
        }
        // Tested only after the matchers have run: no record has character 0, so the terminator
        // makes every live matcher fail and write its mask.
        if (c == 0)
            return;
        wordStart = false;
    }
}

// Uses none of the tables, so it does not depend on ConstChatStartup.
bool ConstFilterChatIsSetting(uint32_t settingId) {
    return settingId == 3 || settingId == 17 || settingId == 31 || settingId == 35 || settingId == 36;
}
