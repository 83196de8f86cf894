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

#include "Vara/Content/ContentSchema.h"
#include "Vara/World/Frame/WldContext.h"

namespace LfgClient {

// The reason record (content type 206): its fields after the common header.
constexpr uint32_t CONTENT_TYPE_LFG_REASON = 206;
constexpr uint32_t LFG_REASON_KIND = ContentSchema::RECORD_HEADER_BYTES;            // 1 scaled dungeon, 3 WvW
constexpr uint32_t LFG_REASON_NAME_TEXT = ContentSchema::RECORD_HEADER_BYTES + 4;   // text id
constexpr uint32_t LFG_REASON_VALUE = ContentSchema::RECORD_HEADER_BYTES + 20;      // the portal query's value
constexpr uint32_t LFG_REASON_ENABLED = ContentSchema::RECORD_HEADER_BYTES + 28;
constexpr uint32_t LFG_REASON_CONTENT = ContentSchema::RECORD_HEADER_BYTES + 32;    // slot: record slots
constexpr uint32_t LFG_REASON_CONTENT_COUNT = ContentSchema::RECORD_HEADER_BYTES + 36;
constexpr uint32_t LFG_REASON_MIN_LEVEL = ContentSchema::RECORD_HEADER_BYTES + 40;
constexpr uint32_t LFG_REASON_GROUP_TYPE = ContentSchema::RECORD_HEADER_BYTES + 44;  // 0 party, 1 squad, 2 small squad
constexpr uint32_t LFG_REASON_RECORD_BYTES = ContentSchema::RECORD_HEADER_BYTES + 48;
constexpr uint32_t LFG_REASON_KIND_SCALED_DUNGEON = 1;
// A reason covers at most this many content records (more is bad content).
constexpr uint32_t LFG_REASON_CONTENT_MAX = 4096;

// The dialog-manager kind of the group-finding dialog and its first argument.
constexpr uint32_t LFG_DIALOG_KIND = 27;
constexpr uint32_t LFG_DIALOG_ARGUMENT = 1;

// A reason record of the content (null: none).
using LfgReasonRecord = void;

// The reason table: the record at the index (null past the table), the index
// of an enabled record (-1 for another or a disabled one).
const LfgReasonRecord* LfgConstGetReasonByIndex(unsigned index);
int LfgConstGetReasonIndex(const LfgReasonRecord* reason);
// By the reason's group type: the portal channel type (4 party, 7 squad) and
// the member limit (5, 50, 10); an unknown type is bad content, answered as
// a squad of 10.
uint32_t LfgConstGetChannelType(const LfgReasonRecord* reason);
uint32_t LfgConstGetGroupMaxSize(const LfgReasonRecord* reason);
// The last enabled scaled-dungeon reason whose minimum level is at most the
// level less 5; null when none.
const LfgReasonRecord* LfgConstFindScaledDungeonReason(uint32_t level);

// The module's server messages on the game channel (LfgCliStartup's; again
// after the channel was rebuilt).
void RegisterMessages();

class CContext {
public:
    // The interface's way of opening the group-finding dialog (dialog kind
    // 27 with argument 1 and the reason); without one the request is logged.
    using OpenDialogHook = void (*)(const LfgReasonRecord* reason);
    static void SetOpenDialogHook(OpenDialogHook hook);

    // The first enabled reason, in table order, whose content list holds a
    // record of the content id; null when none.
    const LfgReasonRecord* FindReasonForContent(uint32_t contentId) const;
    void OpenDialog(const LfgReasonRecord* reason);
    uint32_t GetServerAvailability() const { return m_serverAvailability; }
    void SetServerAvailability(uint32_t value) { m_serverAvailability = value; }

private:
    uint32_t m_serverAvailability = 0;
};

}  // namespace LfgClient

constexpr unsigned PROP_SLOT_LFG_CLIENT = 45;
using CLfgContextSlot = TWorldContextSlot<LfgClient::CContext, PROP_SLOT_LFG_CLIENT>;

inline LfgClient::CContext* LfgClientContext() { return CLfgContextSlot::Get(); }

constexpr uint32_t LFG_MSG_MODULE = 26;
// The context's slot and the module's server messages.
void LfgCliStartup();
