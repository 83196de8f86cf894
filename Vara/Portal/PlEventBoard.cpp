// Packing of leaderboard answers, the login information and gem-store items: the board's windows (66), an entry per
// leader of each window (64) with the entry's app data of this game (65), and
// the end of the board (67); and the ratings that entries and leader windows
// carry.
#include "Vara/Portal/PlEventInt.h"

#include <cstdlib>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Services/Msg/MsgPack.h"
#include "Services/PortalHelpers/PhGroup.h"
#include "Services/PortalHelpers/PhLadder.h"
#include "Services/PortalHelpers/PhStore.h"
#include "Services/RapidXml/XParser.h"
#include "Services/TimeParse/TimeParse.h"

namespace PlPack {

namespace {

// Window and rating counts are narrowed to uint8_t before they are packed, so this is the most
// either list may hold: a count of 256 would be sent as 0.
constexpr unsigned BOARD_MAX_BYTE = 255;
constexpr unsigned LEADER_NAME_MAX = 111;

// An absent child gives an all-zero Guid and no failure is reported, so callers cannot tell a
// missing id from a zero one.
Guid ChildGuid(const IXmlNode* element, const char* name) {
    Guid id = {};
    const char* text = XmlChildText(element, name, nullptr);
    if (text)
        GuidFromStr(text, &id);
    return id;
}

// Gives the bit pattern of the float, not its rounded value: "1.5" becomes 0x3FC00000. Text that
// holds no number gives 0, because strtof returns 0 for it.
uint32_t FloatBits(const char* text) {
    const float value = std::strtof(text, nullptr);
    uint32_t bits;
    // Copying the bytes keeps the pattern without reading a float through an integer pointer,
    // which C++ leaves undefined.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

// Counts the ratings first and fills the array in a second walk, so one allocation of the right
// size is enough. The array lives on the given heap, which must outlast the packing of the record
// that points at it.
const PlRating* ReadRatings(CTempHeap* heap, const IXmlNode* owner, unsigned* count) {
    const IXmlNode* ratings = XmlChild(owner, "Ratings");
    unsigned found = 0;
    for (const IXmlNode* rating : XmlChildRange(ratings, "Rating")) {
        (void)rating;
        ++found;
    }
    // With 300 ratings found drops to 255, and the second walk stops at index 255, so the first
    // ones in document order are kept and the array is not overrun.
    if (!DATA_CHECK_OK(found <= BOARD_MAX_BYTE, "portal ratings: %u, first 255 kept", found))
        found = BOARD_MAX_BYTE;
    // The memory is zeroed, so a rating with none of the value elements tested below is still
    // listed, with its component and no value set.
    auto* records = NewZeroed<PlRating>(heap, found);
    unsigned index = 0;
    for (const IXmlNode* rating : XmlChildRange(ratings, "Rating")) {
        if (index == found)
            break;
        PlRating& record = records[index++];
        record.component = ChildGuid(rating, "Component");
        // The first form present wins, in the order DateTime, Duration, Integer, Number, Percent,
        // so one value is written per rating. The first three fill integerValue, the last two
        // store float bits. Negative integers keep their two's complement form: -1 is stored as
        // 0xFFFFFFFFFFFFFFFF, and a reader has to cast it back to signed.
        if (const char* dateTime = XmlChildText(rating, "DateTime", nullptr))
            record.integerValue = TimeParseIso8601(dateTime);
        else if (XmlChild(rating, "Duration"))
            record.integerValue = static_cast<uint64_t>(XmlChildInt64(rating, "Duration", STR_ALL, 0));
        else if (XmlChild(rating, "Integer"))
            record.integerValue = static_cast<uint64_t>(XmlChildInt64(rating, "Integer", STR_ALL, 0));
        else if (const char* number = XmlChildText(rating, "Number", nullptr))
            record.floatValue = FloatBits(number);
        else if (const char* percent = XmlChildText(rating, "Percent", nullptr))
            record.floatValue = FloatBits(percent);
    }
    *count = index;
    return records;
}

}  // namespace PlPack

using namespace PlPack;

namespace {

// The entry of one leader of a window and the entry's app data.
void PackEntry(const IXmlNode* leaderElement, const Guid& boardId, const Guid& windowId, TArray<uint8_t>* msgBuffer,
               CTempHeap* heap, uint32_t callerValue, PlEventSink sink, void* user) {
    uint32_t kind = 0;
    Guid leaderId = {};
    // A leader without a readable key or without an Entry sends nothing. Both tests come before
    // the first Deliver, so app data is not sent for an entry that was skipped.
    if (!PhLadderParseLeaderKey(leaderElement, "Key", &kind, &leaderId))
        return;
    const IXmlNode* entry = XmlChild(leaderElement, "Entry");
    if (!entry)
        return;
    auto* leader = NewZeroed<PlLeaderInfo>(heap);
    leader->name = WideChild(heap, leaderElement, "Name", LEADER_NAME_MAX);
    leader->leaderId = leaderId;
    leader->subId = XmlChildUnsigned(leaderElement, "SubId", 0);
    leader->leaderType = static_cast<uint8_t>(kind);
    PlEvBoardEntry record = {};
    record.boardId = boardId;
    record.leader = leader;
    record.rank = XmlChildUnsigned(entry, "Rank", 0);
    // A percentile takes the place of the rank in the same field: Rank 12 with Percentile 3 is
    // sent as 3. No other field set here tells the receiver which of the two it got.
    if (XmlChild(entry, "Percentile"))
        record.rank = XmlChildUnsigned(entry, "Percentile", 0);
    // The record is packed: its fields are assigned, never written through a pointer.
    unsigned ratings = 0;
    record.ratings = ReadRatings(heap, entry, &ratings);
    // The cast loses nothing, because ReadRatings never reports more than 255.
    record.ratingCount = static_cast<uint8_t>(ratings);
    record.windowId = windowId;
    // The entry goes out before its app data. The app data records below repeat board, leader and
    // sub id but no window id, so for a leader listed in two windows the order of delivery ties
    // them to the right entry.
    Deliver(PL_EVENT_BOARD_ENTRY, &record, sizeof record, msgBuffer, sink, user, &callerValue, sizeof callerValue);
    const IXmlNode* appDataElement = XmlChild(entry, "AppData");
    for (const IXmlNode* element = appDataElement ? appDataElement->FindChild(nullptr) : nullptr; element;
         element = element->NextSibling(nullptr)) {
        PlAppDataEntry appData = {};
        // A child that cannot be made into an entry is passed over and the ones after it are still
        // sent.
        if (!MakeAppDataEntry(heap, element, &appData))
            continue;
        PlEvBoardEntryAppData data = {};
        data.leaderId = leaderId;
        data.subId = leader->subId;
        data.boardId = boardId;
        // This points at a local of the current loop pass, so Deliver has to finish with it before
        // it returns.
        data.entry = &appData;
        Deliver(PL_EVENT_BOARD_ENTRY_APPDATA, &data, sizeof data, msgBuffer, sink, user, &callerValue,
                sizeof callerValue);
    }
}

}  // namespace

// Each event carries callerValue as its argument, while endValue travels only in the closing
// event. A body without windows still produces a window record with count 0 and the end.
void PlEventPackLeaderboard(const IXmlNode* body, const Guid& boardId, TArray<uint8_t>* msgBuffer,
                            CTempHeap* tempHeap, uint32_t callerValue, uint32_t endValue, PlEventSink sink,
                            void* user) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(tempHeap, "tempHeap");
    ASSERTMSG(sink, "callback");
    PlEvBoardWindows windows = {};
    windows.boardId = boardId;
    // Room for the full 255 is taken up front, so the windows can be filled in one walk without
    // counting them first.
    auto* list = NewZeroed<PlBoardWindow>(tempHeap, BOARD_MAX_BYTE);
    unsigned count = 0;
    for (const IXmlNode* window : XmlChildRange(body, "Window")) {
        if (count == BOARD_MAX_BYTE)
            break;  // the record holds 255 windows
        list[count].windowId = ChildGuid(window, "Id");
        list[count].session = XmlChildUnsigned(window, "Session", 0);
        ++count;
    }
    windows.windowCount = static_cast<uint8_t>(count);
    windows.windows = list;
    Deliver(PL_EVENT_BOARD_WINDOWS, &windows, sizeof windows, msgBuffer, sink, user, &callerValue,
            sizeof callerValue);
    // A second walk over the same windows: the window list has to be delivered before entries
    // refer to its ids.
    for (const IXmlNode* window : XmlChildRange(body, "Window")) {
        const Guid windowId = ChildGuid(window, "Id");
        for (const IXmlNode* leader : XmlChildRange(window, "Leader"))
            PackEntry(leader, boardId, windowId, msgBuffer, tempHeap, callerValue, sink, user);
    }
    PlEvBoardEnd end = {};
    end.boardId = boardId;
    end.value = endValue;
    Deliver(PL_EVENT_BOARD_END, &end, sizeof end, msgBuffer, sink, user, &callerValue, sizeof callerValue);
}

// Unlike the leaderboard, this makes a single record and hands the packed bytes straight back to
// the caller, with no sink involved.
const uint8_t* PlEventPackLogin(const IXmlNode* body, TArray<uint8_t>* msgBuffer, uint32_t* packedBytes,
                                uint32_t tag, const Guid& portalUserId) {
    ASSERTMSG(body, "xbody");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    *packedBytes = 0;
    PlEvLoginInfo record = {};
    uint32_t authType = PhAuth2fReadAuthType(body);
    // The check precedes the narrowing to one byte: 256 would otherwise turn into 0 and pass for
    // another auth type. The record is still sent, with the type set to unknown.
    if (!DATA_CHECK_OK(authType <= 0xFF, "portal login information: auth type %u read as unknown", authType))
        authType = PH_AUTH_TYPE_UNKNOWN;
    record.authType = static_cast<uint8_t>(authType);
    // Only the presence of the element counts; its text is not read, so a HasPhone element
    // containing 0 still gives 1.
    record.hasPhone = XmlChild(body, "HasPhone") ? 1 : 0;
    record.tag = tag;
    record.portalUserId = portalUserId;
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_LOGIN_INFO), sizeof record, &record, packedBytes);
}

const uint8_t* PlEventPackStoreItem(const IXmlNode* item, const PhAccountLimit* limits, unsigned limitCount,
                                    TArray<uint8_t>* msgBuffer, uint32_t* packedBytes) {
    ASSERTMSG(item, "xitem");
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    *packedBytes = 0;
    const int32_t typeId = PhItemSearchReadTypeId(item);
    // The id has to fit the 16-bit field: 65536 would be cut to 0 and name a different type. A
    // dropped item returns null, with packedBytes already set to 0.
    DATA_CHECK(typeId >= 0 && typeId <= 0xFFFF, nullptr, "portal store item: type id %d dropped", typeId);
    PlEvStoreItem record = {};
    record.contentId = PhItemSearchReadContentGuid(item);
    record.storeId = PhItemSearchReadStoreGuid(item);
    record.typeId = static_cast<uint16_t>(typeId);
    record.dataId = static_cast<uint32_t>(PhItemSearchReadDataId(item));
    // Starts as no listing and is filled in by the price lookup. It holds one outcome, so at most
    // one of the priced and limit-reached flags is set, while discount and new are tested
    // independently of it. Receivers should go by the flags, not by the price alone.
    uint32_t state = PH_PRICE_NO_LISTING;
    record.price = PhItemSearchGetPrice(item, 1, limits, limitCount, &state);
    if (state == PH_PRICE_TAKEN)
        record.flags |= PL_STORE_ITEM_PRICED;
    if (state == PH_PRICE_LIMIT_REACHED)
        record.flags |= PL_STORE_ITEM_LIMIT_REACHED;
    if (PhItemSearchHasDiscount(item, 1))
        record.flags |= PL_STORE_ITEM_DISCOUNT;
    if (PhItemSearchIsNew(item))
        record.flags |= PL_STORE_ITEM_NEW;
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_STORE_ITEM), sizeof record, &record, packedBytes);
}

const uint8_t* PlEventPackSessionText(const char16_t* text, uint16_t error, uint16_t product, uint16_t module,
                                      uint16_t line, TArray<uint8_t>* msgBuffer, uint32_t* packedBytes) {
    ASSERTMSG(msgBuffer, "msgBuffer");
    ASSERTMSG(packedBytes, "packedBytes");
    *packedBytes = 0;
    // A longer text is cut rather than losing the record.
    char16_t cut[PL_SESSION_TEXT_CHARS];
    // A null text is packed as an empty one. A return of PL_SESSION_TEXT_CHARS - 1 means the
    // buffer is full; a last unit from 0xD800 to 0xDBFF is then the first half of a pair whose
    // second half did not fit, and it is removed. A last unit that ends a pair stays.
    const unsigned chars = StrCopyCount(cut, text ? text : u"", PL_SESSION_TEXT_CHARS);
    // Nor is half of a surrogate pair left at the cut.
    if (chars == PL_SESSION_TEXT_CHARS - 1 && cut[chars - 1] >= 0xD800 && cut[chars - 1] <= 0xDBFF)
        cut[chars - 1] = 0;
    PlEvSessionText record = {};
    // The record refers to the local buffer, so it must be packed before this function returns.
    record.text = cut;
    record.error = error;
    record.product = product;
    record.module = module;
    record.line = line;
    return MsgPackToBuffer(msgBuffer, PlEventGetDef(PL_EVENT_SESSION_TEXT), sizeof record, &record, packedBytes);
}
