#pragma once
// Group finding on the client: the reasons a group can be found for (the
// content's reason records, type 206), and the game server's group-finding
// messages of module 26: 732 (accepted and not read), 733 (the player is
// offered group finding for a content record: the group-finding dialog
// opens with the reason that covers it, or with none) and 734 (whether the
// server offers group finding).
//
//   if (const LfgClient::LfgReasonRecord* reason = LfgClientContext()->FindReasonForContent(mapId))
//       LfgClientContext()->OpenDialog(reason);
//
// One context per client context thread, in property slot 45.

#include <cstdint>

#include "Core/Basics/String.h"
#include "Core/Collections/Dictionary.h"
#include "Engine/Text/TextFormat.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Lfg/Cli/LfgCliGroupData.h"
#include "Vara/World/Frame/WldContext.h"

namespace PortalClient {
struct ChannelListed;
}

namespace LfgClient {

// The reason record (content type 206): its fields after the common header.
constexpr uint32_t CONTENT_TYPE_LFG_REASON = 206;
constexpr uint32_t LFG_REASON_KIND = ContentSchema::RECORD_HEADER_BYTES;            // 1 scaled dungeon, 3 WvW
constexpr uint32_t LFG_REASON_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES + 4;   // text id
constexpr uint32_t LFG_REASON_DESCRIPTION_TEXT = ContentSchema::RECORD_HEADER_BYTES + 8;  // text id
constexpr uint32_t LFG_REASON_PICTURE = ContentSchema::RECORD_HEADER_BYTES + 12;  // text slot: the picture's file name
constexpr uint32_t LFG_REASON_VALUE = ContentSchema::RECORD_HEADER_BYTES + 20;      // the portal query's value
constexpr uint32_t LFG_REASON_REQUIRED_RANK = ContentSchema::RECORD_HEADER_BYTES + 24;  // ranked categories
constexpr uint32_t LFG_REASON_ENABLED = ContentSchema::RECORD_HEADER_BYTES + 28;
constexpr uint32_t LFG_REASON_CONTENT = ContentSchema::RECORD_HEADER_BYTES + 32;    // slot: record slots
constexpr uint32_t LFG_REASON_CONTENT_COUNT = ContentSchema::RECORD_HEADER_BYTES + 36;
constexpr uint32_t LFG_REASON_MIN_LEVEL = ContentSchema::RECORD_HEADER_BYTES + 40;
constexpr uint32_t LFG_REASON_GROUP_TYPE = ContentSchema::RECORD_HEADER_BYTES + 44;  // 0 party, 1 squad, 2 small squad
constexpr uint32_t LFG_REASON_RECORD_BYTES = ContentSchema::RECORD_HEADER_BYTES + 48;
constexpr uint32_t LFG_REASON_KIND_SCALED_DUNGEON = 1;
constexpr uint32_t LFG_REASON_KIND_WVW = 3;  // the query runs on the home world's merged battle world
// A reason covers at most this many content records (more is bad content).
constexpr uint32_t LFG_REASON_CONTENT_MAX = 4096;

// The dialog-manager kind of the group-finding dialog and its first argument.
constexpr uint32_t LFG_DIALOG_KIND = 27;
constexpr uint32_t LFG_DIALOG_ARGUMENT = 1;

// The reason table: the record at the index (null past the table), the index
// of an enabled record (-1 for another or a disabled one).
const LfgReasonRecord* LfgConstGetReasonByIndex(unsigned index);
int LfgConstGetReasonIndex(const LfgReasonRecord* reason);
// The reason's value, which the portal query carries, and its kind.
uint32_t LfgConstGetReasonValue(const LfgReasonRecord* reason);
uint32_t LfgConstGetReasonKind(const LfgReasonRecord* reason);
// The world a search of the reason queries: the home world, or for a WvW
// reason the world the big battle merges the home world into, when the
// content names one.
uint32_t LfgQueryWorld(const LfgReasonRecord* reason, uint32_t homeWorld);
// By the reason's group type: the portal channel type (4 party, 7 squad) and
// the member limit (5, 50, 10); an unknown type is bad content, answered as
// a squad of 10.
uint32_t LfgConstGetChannelType(const LfgReasonRecord* reason);
uint32_t LfgConstGetGroupMaxSize(const LfgReasonRecord* reason);
// The last enabled scaled-dungeon reason whose minimum level is at most the
// level less 5; null when none.
const LfgReasonRecord* LfgConstFindScaledDungeonReason(uint32_t level);

// The category table (content type 207): the categories in the order they
// are shown, one a call from a cursor that starts at 0 (null at the end),
// and the category of an id (null when the content has none).
const void* LfgConstNextCategory(uint32_t* cursor);
const void* LfgConstGetCategory(uint32_t categoryId);
uint32_t LfgConstGetCategoryId(const void* category);
uint32_t LfgConstGetCategoryIcon(const void* category);
uint32_t LfgConstGetCategoryNameText(const void* category);
uint32_t LfgConstGetCategoryTooltipText(const void* category);

// A world's coded name (the world record of content type 294 whose data id
// is the world id, its name text after the header): text 49780 with the id
// for a world the content does not hold, a fixed text for the special ids
// (any of the top four bits set).
constexpr uint32_t CONTENT_TYPE_WORLD_RECORD = 294;
constexpr uint32_t WORLD_RECORD_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES;
TextCoded LfgWorldNameText(uint32_t worldId);

// The module's server messages on the game channel (LfgCliStartup's; again
// after the channel was rebuilt).
void RegisterMessages();

// The listings a search holds at most; further new channels are ignored.
constexpr unsigned LFG_LISTINGS_MAX = 5000;
// The listings an enumeration hands out, in a stable order.
constexpr unsigned LFG_PAGE_SLOTS = 50;
// Descriptions of the own advertisement have fewer characters than this.
constexpr unsigned LFG_GROUP_DESCRIPTION_MAX_CHARS = 133;
constexpr int32_t LANGUAGE_INVALID = -1;
constexpr int32_t LANGUAGE_VALID_LOCALES = 6;
constexpr int32_t LFG_LANGUAGE_NONE = 6;
// A first result waits this long for more entries to arrive.
constexpr float LFG_REFRESH_DELAY_SECONDS = 0.5f;

// What a filter looks for: a text the description must hold and the reason.
struct LfgFilter {
    TString<char16_t> text;
    const LfgReasonRecord* reason = nullptr;
};
// Non-zero: the listing is shown.
using LfgFilterFn = int (*)(const CLfgGroupData& listing, const LfgFilter& filter);
int DefaultFilter(const CLfgGroupData& listing, const LfgFilter& filter);

struct ILfgContextNotify {
    virtual void OnListingsChanged() {}
    virtual void OnOwnReasonChanged() {}

protected:
    ~ILfgContextNotify() = default;
};

// The player's party or squad channel as the portal model holds it.
struct LfgOwnChannel {
    const char16_t* name = nullptr;
    uint32_t memberCount = 0;
    uint32_t memberLimit = 0;  // 0: the reason's limit
    bool member = false;       // a membership role, not only an invitation
};

// The portal model's side of group finding (each request returns its
// transaction id, 0 when nothing was sent). Production binds it to the
// portal client context; null hooks do nothing.
struct LfgPortal {
    // The channel listing of the reason index's query, and its end.
    uint32_t (*startQuery)(uint32_t reasonIndex, uint32_t world, uint32_t value);
    uint32_t (*stopQuery)(const char16_t* queryName);
    bool (*ownChannel)(uint32_t channelType, LfgOwnChannel* out);
    uint32_t (*createChannel)(uint32_t channelType);
    // Asks the game server to join the named channel (no transaction: 0).
    uint32_t (*joinByName)(uint32_t channelType, const char16_t* channelName);
    uint32_t (*requestWithUser)(uint32_t channelType, const Guid& user);
    uint32_t (*leave)(uint32_t channelType);
    uint32_t (*homeWorld)();
};
void LfgSetPortal(const LfgPortal& portal);
// The player's party or squad of that portal channel type, through the
// installed portal; false when the player has none.
bool LfgOwnGroup(uint32_t channelType, LfgOwnChannel* out);
// Where the transaction that ends a query goes, so that its failure reaches
// the player (the interface's error service; null: nowhere).
using LfgTransactionWatch = void (*)(uint32_t transactionId);
void LfgSetTransactionWatch(LfgTransactionWatch watch);
// The portal model's own binding, and the listings' questions answered by
// the portal model and the guild context (LfgCliStartup installs both).
const LfgPortal& LfgPortalModel();
const LfgServices& LfgPortalServices();

class CContext {
public:
    CContext();
    ~CContext();
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    // Between them the portal model's notifications reach the context.
    void Initialize();
    void Shutdown();
    // Once per frame with the elapsed seconds: a scheduled change is told.
    void Advance(float seconds);

    // The next listing at or after the position that the filter accepts
    // (the position moves past it); null past the page, or once a page was
    // handed out, until an enumeration starts again at position 0.
    const CLfgGroupData* EnumerateListings(int* position, LfgFilterFn filter, const LfgFilter& record);
    LfgFilterFn GetDefaultFilter() const { return &DefaultFilter; }
    static void InitFilter(LfgFilter* filter, const char16_t* text, const LfgReasonRecord* reason);
    CLfgGroupData* FindListing(const char16_t* channelName);
    unsigned ListingCount() const { return m_listings.Count(); }

    void SetSearchReason(const LfgReasonRecord* reason);
    void ClearSearch();
    void RestartSearch();
    const LfgReasonRecord* GetSearchReason() const { return m_searchReason; }
    const LfgReasonRecord* GetOwnReason() const { return m_ownReason; }
    void PruneListings();
    void ResetListings();
    void RemoveListing(const char16_t* channelName);

    // The own party or squad advertised under the reason (the channel is
    // created first when there is none), described, and withdrawn.
    void ListOwnGroup(const LfgReasonRecord* reason);
    void UnlistOwnGroup();
    const char16_t* GetOwnDescription() const { return m_publishedDescription.Str(); }
    // False (nothing changes) for a text of 133 characters or more.
    bool SetOwnDescription(const char16_t* text);
    int32_t GetOwnLanguage() const { return m_publishedLanguage; }
    // False for a language outside -1 and 0 to 5.
    bool SetOwnLanguage(int32_t language);
    bool HasOwnGroupChannel() const;
    bool IsAvailable() const;

    // Asks the portal to join the listing's group; counts the request.
    void JoinListing(const CLfgGroupData& listing);
    void NoteRequest();
    uint32_t GetRequestWaitMs() const;

    void AddNotify(ILfgContextNotify* notify) { m_notify.Add(notify); }
    void RemoveNotify(ILfgContextNotify* notify) { m_notify.Remove(notify); }

    // The portal's channel listing of the running query.
    void OnQueryStarted(const char16_t* queryName);
    void OnIndexEntry(const PortalClient::ChannelListed& entry);
    // The player's own channels (by portal channel type): reasonIndex
    // 0xFFFFFFFF when the channel is not advertised.
    void OnOwnChannelAdded(uint32_t channelType, uint32_t reasonIndex);
    void OnOwnChannelRemoved(uint32_t channelType, bool stillBelongs);
    void OnOwnChannelReason(bool member, uint32_t reasonIndex);
    void OnOwnChannelLanguage(int32_t language);
    void OnOwnChannelDescription(const char16_t* text);

    // The interface's way of opening the group-finding dialog (dialog kind
    // 27 with argument 1 and the reason); without one the request is logged.
    using OpenDialogHook = void (*)(const LfgReasonRecord* reason);
    static void SetOpenDialogHook(OpenDialogHook hook);

    // The first enabled reason, in table order, whose content list holds a
    // record of the content id; null when none.
    const LfgReasonRecord* FindReasonForContent(uint32_t contentId) const;
    void OpenDialog(const LfgReasonRecord* reason);

    // The coded text with its four coded parameters: the current world's
    // name and the names of WvW teams 1, 3 and 2.
    TextCoded FormatReasonParams(TextCoded coded) const;
    // The reason's name text with those parameters; empty for no reason.
    TextCoded GetReasonText(const LfgReasonRecord* reason) const;
    uint32_t GetServerAvailability() const { return m_serverAvailability; }
    void SetServerAvailability(uint32_t value) { m_serverAvailability = value; }

private:
    void ScheduleChange();
    void TellListings() { m_notify.Notify(&ILfgContextNotify::OnListingsChanged); }
    void TellOwnReason() { m_notify.Notify(&ILfgContextNotify::OnOwnReasonChanged); }
    void TakeOffPage(const CLfgGroupData* listing);
    void DeleteListing(CLfgGroupData* listing);
    void DeleteAll();
    void EmptyPage();
    int PageIndexOf(const CLfgGroupData* listing) const;
    void FillPage();
    void EndQuery(const char16_t* queryName);
    bool OwnChannel(const LfgReasonRecord* reason, LfgOwnChannel* out) const;
    bool OwnChannelId(Guid* id) const;
    uint32_t BackoffSeconds() const;

    class CPortalListener;

    uint32_t m_serverAvailability = 0;
    TDictionary<const char16_t*, CLfgGroupData*> m_listings{8};
    const CLfgGroupData* m_page[LFG_PAGE_SLOTS] = {};
    unsigned m_pageCount = 0;
    const LfgReasonRecord* m_searchReason = nullptr;
    uint32_t m_searchValue = 0;
    const LfgReasonRecord* m_ownReason = nullptr;
    TString<char16_t> m_publishedDescription;
    int32_t m_publishedLanguage = LFG_LANGUAGE_NONE;
    const LfgReasonRecord* m_pendingReason = nullptr;
    TString<char16_t> m_pendingDescription;
    int32_t m_pendingLanguage = LFG_LANGUAGE_NONE;
    LfgFilterFn m_activeFilter = nullptr;
    float m_refreshDelay = 0;
    int m_enumPosition = -1;
    int m_enumCount = 0;
    bool m_ownSeen = false;
    TWorldListeners<ILfgContextNotify> m_notify;
    TString<char16_t> m_queryName;
    uint32_t m_lastRequestMs = 0;
    uint32_t m_requestCount = 0;
    mutable int64_t m_cachedBackoff = -1;
    CPortalListener* m_portalListener = nullptr;
};

}  // namespace LfgClient

constexpr unsigned PROP_SLOT_LFG_CLIENT = 45;
using CLfgContextSlot = TWorldContextSlot<LfgClient::CContext, PROP_SLOT_LFG_CLIENT>;

inline LfgClient::CContext* LfgClientContext() { return CLfgContextSlot::Get(); }

constexpr uint32_t LFG_MSG_MODULE = 26;
// The context's slot and the module's server messages.
void LfgCliStartup();
