// A channel's looking-for-group record: what a channel update carries of it,
// field by field, and the notifications its changes raise.
#include "Vara/Portal/Cli/PlCli.h"

namespace PortalClient {

namespace {

// Items of these kinds and above are not the channel's to show.
constexpr uint8_t LFG_ITEM_KINDS = 4;
// A description longer than this starts with a 37-character prefix that the
// listeners are not shown.
constexpr unsigned LFG_DESCRIPTION_PREFIX_LIMIT = 36;
constexpr unsigned LFG_DESCRIPTION_PREFIX = 37;

enum LfgChange : uint32_t {
    LFG_CHANGE_ITEMS = 0x1,
    LFG_CHANGE_VALUE = 0x2,
    LFG_CHANGE_DESCRIPTION = 0x4,
    LFG_CHANGE_WORD = 0x8,
    LFG_CHANGE_MEMBER_INFO = 0x10,
    LFG_CHANGE_WORLD = 0x20,
    LFG_CHANGE_MODE = 0x40,
    LFG_CHANGE_WORDS = 0x80,
};

// Null text counts as empty. Null over a stored "abc" clears it and returns true; null over an
// already empty string returns false, so the caller sets no change bit.
bool SetText(TString<char16_t>* stored, const char16_t* text) {
    const char16_t* value = text ? text : u"";
    if (StrCmp(stored->Str(), value) == 0)
        return false;
    stored->Assign(value);
    return true;
}

bool SetWord(uint32_t* stored, uint32_t value) {
    if (*stored == value)
        return false;
    *stored = value;
    return true;
}

}  // namespace

// Sets the values that later updates are compared with. After this, a record carrying 0xFFFFFFFF
// in lfgOn equals the stored word and raises no notification, while one carrying 0 does.
void ChannelLfg::Reset() {
    items.Clear();
    lfg = 0xFFFFFFFF;
    description.Assign(u"");
    word = 0xFFFFFFFF;
    memberInfo.Assign(u"");
    worldId = 0;
    mode = {};
    words = {};
}

// Both texts are measured in UTF-8 first and given one more byte for the terminator, so their own
// buffers fit them before the final print into the caller's. The words print as signed: right
// after Reset the line holds LFG:-1 and WID:0.
void CChannel::GetLfgText(char* buffer, unsigned bytes) const {
    if (!buffer || !bytes)
        return;
    TArray<char> description;
    description.SetCount(StrCalcUtf8Bytes(m_lfg.description.Str()) + 1);
    StrConvertWideToUtf8(description.Data(), m_lfg.description.Str(), description.Count());
    TArray<char> memberInfo;
    memberInfo.SetCount(StrCalcUtf8Bytes(m_lfg.memberInfo.Str()) + 1);
    StrConvertWideToUtf8(memberInfo.Data(), m_lfg.memberInfo.Str(), memberInfo.Count());
    char mode[40];
    GuidToStr(m_lfg.mode, mode, 40);
    StrPrintf(buffer, bytes, "LfgData LFG:%d DSC:%s MI:%s WID:%d MOD:%s", static_cast<int32_t>(m_lfg.lfg),
              description.Data(), memberInfo.Data(), static_cast<int32_t>(m_lfg.worldId), mode);
}

void CContext::ApplyChannelLfg(CChannel* channel, const PlEvChannel& record) {
    const uint8_t present = record.lfgFlags;
    if (!present)
        return;
    ChannelLfg& lfg = channel->m_lfg;
    uint32_t changes = 0;
    // A carried list replaces the old one whole, and a list of zero entries leaves it empty. Kinds
    // 0 to 3 pass, so entries of kinds 0, 4 and 2 store two items. The change bit is set without
    // comparing old and new.
    if (present & PL_LFG_W_LIST) {
        lfg.items.Clear();
        for (unsigned i = 0; i < record.wCount; ++i) {
            const PlWEntry& entry = record.w[i];
            if (entry.value3 >= LFG_ITEM_KINDS)
                continue;
            ChannelLfgItem& item = lfg.items.New();
            item.text.Assign(entry.name ? entry.name : u"");
            item.value1 = static_cast<float>(entry.value1);
            item.value2 = static_cast<float>(entry.value2);
            item.kind = entry.value3;
        }
        changes |= LFG_CHANGE_ITEMS;
    }
    if ((present & PL_LFG_ON) && SetWord(&lfg.lfg, record.lfgOn))
        changes |= LFG_CHANGE_VALUE;
    if ((present & PL_LFG_DSC) && SetText(&lfg.description, record.description))
        changes |= LFG_CHANGE_DESCRIPTION;
    if ((present & PL_LFG_LNG) && SetWord(&lfg.word, record.language))
        changes |= LFG_CHANGE_WORD;
    if ((present & PL_LFG_MI) && SetText(&lfg.memberInfo, record.mi))
        changes |= LFG_CHANGE_MEMBER_INFO;
    if ((present & PL_LFG_WID) && SetWord(&lfg.worldId, record.worldId))
        changes |= LFG_CHANGE_WORLD;
    const Guid changeId = record.changeId;
    // A zero id leaves the stored mode as it is, so an update cannot clear it this way.
    if ((present & PL_LFG_CHG) && !GuidIsZero(changeId) && !GuidEqual(changeId, lfg.mode)) {
        lfg.mode = changeId;
        changes |= LFG_CHANGE_MODE;
    }
    if ((present & PL_LFG_SI) && record.si && !GuidEqual(*record.si, lfg.words)) {
        lfg.words = *record.si;
        changes |= LFG_CHANGE_WORDS;
    }
    // Listeners are called after the carried fields are stored, so one that reads the channel
    // finds the whole update applied.
    const Guid mode = lfg.mode;
    if (changes & LFG_CHANGE_VALUE)
        m_channelNotify.Notify(&IChannelNotify::OnLfgValue, channel, lfg.lfg, mode);
    if (changes & LFG_CHANGE_DESCRIPTION) {
        const char16_t* text = lfg.description.Str();
        // A length of 36 goes out whole, 37 gives an empty string, and 50 gives the last 13
        // characters. The stored description keeps its prefix, so a change in the prefix alone
        // still notifies.
        if (StrLen(text) > LFG_DESCRIPTION_PREFIX_LIMIT)
            text += LFG_DESCRIPTION_PREFIX;
        m_channelNotify.Notify(&IChannelNotify::OnLfgDescription, channel, text, mode);
    }
    if (changes & LFG_CHANGE_WORD)
        m_channelNotify.Notify(&IChannelNotify::OnLfgWord, channel, lfg.word, mode);
}

}  // namespace PortalClient
