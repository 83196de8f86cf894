// The group-finding app data of a portal channel: five keys and their values.

#include "Vara/Lfg/Cli/LfgCliAppData.h"

#include <cstring>

#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Vara/Portal/PlEvent.h"

namespace LfgClient {

namespace {

// Turns the app-data entries of a channel node into typed fields. The constructor makes the record
// the listener of an entry store built on this key table; LfgAppDataRead feeds a node to that
// store, which calls back into SetKey for a changed entry and ResetKey for a removed one.
// LfgAppDataReadListing runs the same path on a temporary record and copies the counts and the
// leader to the portal model's struct.
constexpr RadKeyDef LFG_APP_KEYS[] = {
    {LFG_APP_KEY_MEMBER_COUNT, "CrCnt"}, {LFG_APP_KEY_MEMBER_LIMIT, "MxCnt"}, {LFG_APP_KEY_DESCRIPTION, "Dscpt"},
    {LFG_APP_KEY_LANGUAGE, "Lng"},       {LFG_APP_KEY_LEADER, "Ldr"},
};

const CRadKeyDefs* KeyDefs() {
    // Built on first use and then shared by the entry store of each record.
    static const CRadKeyDefs* s_defs = [] {
        static CRadKeyDefs defs;
        defs.Build(LFG_APP_KEYS, sizeof LFG_APP_KEYS / sizeof *LFG_APP_KEYS);
        return &defs;
    }();
    return s_defs;
}

// A number as far as it parses; false when nothing does.
bool Number(const char* text, uint32_t* out) {
    const char* end = text;
    // Base 0 lets the prefix choose: "0x1F" gives 31, "010" gives 8, and "12abc" gives 12. With no
    // digits, end stays at text and the caller's number is left alone.
    const uint32_t value = StrToUnsigned(text, &end, 0);
    if (end == text)
        return false;
    *out = value;
    return true;
}

// Drops a last UTF-8 sequence that a cut left incomplete.
void CutPartialCharacter(char* text) {
    unsigned start = static_cast<unsigned>(std::strlen(text));
    const unsigned end = start;
    // Steps back over continuation bytes (10xxxxxx), so that start ends one past the lead byte.
    // For "ab" E2 82 it goes from 4 to 3.
    while (start && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80)
        --start;
    if (!start)
        return;
    const unsigned char lead = static_cast<unsigned char>(text[start - 1]);
    // The lead byte tells the full length. E2 wants 3 bytes; only 2 are left in the example, so
    // the text is ended at index 2 as "ab". A complete last character stays.
    const unsigned length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (end - (start - 1) < length)
        text[start - 1] = 0;
}

}  // namespace

LfgAppData::LfgAppData() : m_entries(KeyDefs()) { m_entries.SetListener(this); }

void LfgAppData::ResetKey(uint32_t keyId) {
    switch (keyId) {
    case LFG_APP_KEY_MEMBER_COUNT:
        memberCount = 0xFFFFFFFF;
        break;
    case LFG_APP_KEY_MEMBER_LIMIT:
        memberLimit = 0xFFFFFFFF;
        break;
    case LFG_APP_KEY_DESCRIPTION:
        description[0] = 0;
        break;
    case LFG_APP_KEY_LANGUAGE:
        language = -1;
        break;
    case LFG_APP_KEY_LEADER:
        leaderId = Guid{};
        break;
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "group-finding app data: key %u", keyId);
    }
}

void LfgAppData::SetKey(uint32_t keyId, const char* value) {
    if (!value)
        value = "";
    uint32_t number = 0;
    switch (keyId) {
    case LFG_APP_KEY_MEMBER_COUNT:
        if (Number(value, &number))
            memberCount = number;
        break;
    case LFG_APP_KEY_MEMBER_LIMIT:
        if (Number(value, &number))
            memberLimit = number;
        break;
    case LFG_APP_KEY_DESCRIPTION:
        // Kept to what a listing can show, cut on a character boundary.
        StrCopy(description, value, LFG_APP_DESCRIPTION_CHARS);
        // Only a value that did not fit can end in a broken character: 132 bytes and the
        // terminator fill the buffer exactly.
        if (std::strlen(value) >= LFG_APP_DESCRIPTION_CHARS)
            CutPartialCharacter(description);
        break;
    case LFG_APP_KEY_LANGUAGE:
        if (Number(value, &number))
            language = static_cast<int32_t>(number);
        break;
    case LFG_APP_KEY_LEADER: {
        // Parsed into locals first, so a malformed value leaves the id, profession and name as
        // they were together.
        Guid id{};
        const char* name = nullptr;
        if (!DATA_CHECK_OK(PlParseLfgLeader(value, &id, &number, &name), "group-finding app data: leader \"%.40s\"",
                           value))
            break;
        leaderId = id;
        leaderProfession = static_cast<int32_t>(number);
        StrConvertUtf8ToWide(leaderName, name, LFG_APP_LEADER_NAME_CHARS + 1);
        break;
    }
    default:
        (void)DataCheckFailed(__FILE__, __LINE__, "group-finding app data: key %u", keyId);
    }
}

void LfgAppDataRead(LfgAppData* data, const IXmlNode* channelNode) {
    if (data && channelNode)
        data->m_entries.ApplyAppData(channelNode);
}

bool LfgAppDataReadListing(const IXmlNode* channelNode, PlLfgChannelData* out) {
    if (!channelNode || !out)
        return false;
    LfgAppData data;
    LfgAppDataRead(&data, channelNode);
    // A count the node lacks goes out as 0xFFFFFFFF and a missing leader as a zero id; the result
    // is still true.
    out->currentCount = data.memberCount;
    out->maximumCount = data.memberLimit;
    out->leaderId = data.leaderId;
    out->leaderProfession = static_cast<uint32_t>(data.leaderProfession);
    StrConvertWideToUtf8(out->leaderName, data.leaderName, sizeof out->leaderName);
    return true;
}

}  // namespace LfgClient
