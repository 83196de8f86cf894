// The guild window's missions page: the mission slots the guild server
// offers in the guild's current category, what holds each of them, and the
// requests to start a mission in a slot, stop the one there and select it.
// The guild's mission rules decide whether a request goes.

#include <utility>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Guild/Cli/GldCliContext.h"
#include "Vara/Guild/GldGuild.h"
#include "Vara/Ui/Controls/CtlBtnNormal.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/GuildDialog/GuildDialog.h"

namespace Ui {

namespace {

using GuildClient::CGuild;

// Lists the mission slots offered for the guild's current category, one row of text and three
// buttons each, and turns button clicks into calls on the guild's mission manager. Rebuild is the
// centre: it destroys the rows, reads the offers from the client context and the running missions
// from the guild, and creates the rows anew. Clicks do not alter the rows; these change when a
// notification from the context or the guild calls Rebuild. Layout, click decoding and teardown
// share m_rows, which has to match the rows that exist.
constexpr float GLM_LINE = 36, GLM_TEXT_WIDTH = 420, GLM_BUTTON_WIDTH = 120;

// Gives null when either context or the controlled player is missing, so callers have a single
// result to test.
CGuild* GlmPlayerGuild() {
    GuildClient::CContext* guilds = GuildClientContext();
    CharClient::CContext* characters = CharClientContext();
    CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr;
    return guilds && player ? guilds->GetPlayerGuild(player) : nullptr;
}

// The page listens to two sources, the context for offers and the guild for missions. The explicit
// casts at each AddNotify and RemoveNotify name the interface meant, and both calls of a pair have
// to use the same one.
class CGlmPage final : public CCtlController, private GuildClient::IGuildNotify, private GuildClient::IContextNotify {
public:
    // The order matters: Rebuild reads m_guilds and m_guild and writes the title's text, so the
    // pointers and the title come first.
    void OnCreate(void*) override {
        if ((m_guilds = GuildClientContext()))
            m_guilds->AddNotify(static_cast<GuildClient::IContextNotify*>(this));
        if ((m_guild = GlmPlayerGuild()))
            m_guild->AddNotify(static_cast<GuildClient::IGuildNotify*>(this));
        GuildCreateText(m_frameId, GLM_CHILD_TITLE, nullptr);
        GuildCreateText(m_frameId, GLM_CHILD_STATUS, nullptr);
        Rebuild();
    }
    void OnDestroy() override {
        // The member is cleared before the listener is removed, so nothing called from here on
        // finds the old guild through m_guild.
        if (CGuild* guild = std::exchange(m_guild, nullptr))
            guild->RemoveNotify(static_cast<GuildClient::IGuildNotify*>(this));
        if (GuildClient::CContext* guilds = std::exchange(m_guilds, nullptr))
            guilds->RemoveNotify(static_cast<GuildClient::IContextNotify*>(this));
    }
    void OnMeasure(FrameMeasureRecord* record) override {
        *record->nativeSize = Coord2f{record->maxWidth, record->maxHeight};
    }
    void OnArrange(FrameArrangeRecord* record) override {
        // From the top down (y grows upwards): the category line, a row per
        // slot, the status line at the bottom.
        const Rect2f& c = record->content;
        float y = c.y1 - GLM_LINE;
        Place(GLM_CHILD_TITLE, c.x0, y + 6, c.x1 - c.x0, 24);
        y -= 8;
        // Each row takes one line downwards from the title. With c.y1 at 600, y starts at 564,
        // drops to 556 for the gap, and rows 0 and 1 land at 520 and 484.
        for (uint32_t row = 0; row < m_rows; ++row) {
            y -= GLM_LINE;
            float x = c.x0;
            Place(GlmRowChild(row, GLM_ROW_TEXT), x, y + 6, GLM_TEXT_WIDTH, 24);
            x += GLM_TEXT_WIDTH;
            // The loop relies on the start, stop and select codes being consecutive. From c.x0 the
            // buttons stand at 420, 548 and 676.
            for (uint32_t which = GLM_ROW_START; which <= GLM_ROW_SELECT; ++which, x += GLM_BUTTON_WIDTH + 8)
                Place(GlmRowChild(row, which), x, y, GLM_BUTTON_WIDTH, 32);
        }
        Place(GLM_CHILD_STATUS, c.x0, c.y0 + 4, c.x1 - c.x0, 24);
    }
    void OnFrameMsg(uint32_t msgId, void* in, void*) override {
        if (msgId != FRAME_MSG_NOTIFY || !in)
            return;
        const auto* record = static_cast<const FrameNotifyRecord*>(in);
        // Codes below the first row code must be dropped here, because the unsigned subtraction
        // below would wrap to a huge row number.
        if (record->notifyId != CTL_BTN_NOTIFY_CLICKED || record->childCode < GLM_CHILD_ROW_FIRST || !m_guild)
            return;
        // Row children are numbered in blocks of GLM_ROW_CHILDREN: the quotient is the row, the
        // remainder the child within it. With blocks of 4, offset 6 would be row 1, child 2.
        const uint32_t row = (record->childCode - GLM_CHILD_ROW_FIRST) / GLM_ROW_CHILDREN;
        const uint32_t which = (record->childCode - GLM_CHILD_ROW_FIRST) % GLM_ROW_CHILDREN;
        if (row >= m_rows)
            return;
        // The row number is passed on as the slot number. This holds because Rebuild creates rows
        // from slot 0 upwards without gaps.
        GuildClient::CMissionMgr& missions = m_guild->GetMissions();
        bool sent = false;
        if (which == GLM_ROW_START)
            sent = missions.StartMission(row);
        else if (which == GLM_ROW_STOP)
            sent = missions.StopMission(row);
        else if (which == GLM_ROW_SELECT)
            sent = missions.SelectSlot(row);
        else
            return;
        // The status tells whether the mission manager took the request, not what the server made
        // of it.
        if (const uint32_t status = FrameGetChild(m_frameId, GLM_CHILD_STATUS))
            CtlTextSetCodedText(status, UiText(sent ? GLM_TEXT_SENT : GLT_TEXT_REFUSED).Data());
    }
    uint32_t Rows() const { return m_rows; }

private:
    void Place(uint32_t code, float x, float y, float w, float h) { GuildPlace(FrameGetChild(m_frameId, code), x, y, w, h); }
    // The type of the mission that holds a slot, or the types' count.
    uint32_t MissionTypeIn(uint32_t slot) const {
        // Missions are looked up by type, not by slot, so finding a slot's mission means going
        // through the types; the first match is taken.
        for (uint32_t type = 0; type < GuildClient::GUILD_MISSION_TYPES; ++type)
            if (const GuildClient::MissionRecord* mission = m_guild->GetMissions().GetMission(type);
                mission && mission->slot == slot)
                return type;
        return GuildClient::GUILD_MISSION_TYPES;
    }
    // Needs no guild or context: without them it still clears the old rows and leaves a title with
    // zero offers.
    void Rebuild() {
        // The old row count drives the teardown, so this has to run before m_rows is reset;
        // otherwise the old frames would stay under codes that the new rows need.
        for (uint32_t row = 0; row < m_rows; ++row)
            for (uint32_t which = 0; which < GLM_ROW_CHILDREN; ++which)
                FrameDestroyIfValid(FrameGetChild(m_frameId, GlmRowChild(row, which)));
        m_rows = 0;
        const uint32_t category = m_guild ? m_guild->GetMissions().GetCurrentCategory() : 0;
        const GuildClient::MissionSlotLists* lists = m_guilds ? &m_guilds->GetMissionSlots() : nullptr;
        // Stays 0 without a guild, without lists or for a category beyond the lists. The loop
        // below relies on this when it indexes the lists unchecked.
        const uint32_t offered = m_guild && lists && category < lists->Count() ? (*lists)[category].Count() : 0;
        TArray<char16_t> title;
        // The title gives the full number offered, even where GLM_ROWS_MAX cuts the rows short.
        TextSetBufferStrWithParams(&title, GLM_TEXT_TITLE,
                                   {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, category),
                                    TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, offered)});
        CtlTextSetCodedText(FrameGetChild(m_frameId, GLM_CHILD_TITLE), title.Data());
        for (uint32_t slot = 0; slot < offered && slot < GLM_ROWS_MAX; ++slot) {
            const GuildClient::MissionSlot& offer = (*lists)[category][slot];
            const uint32_t type = MissionTypeIn(slot);
            TArray<char16_t> line;
            TextSetBufferStrWithParams(&line, type < GuildClient::GUILD_MISSION_TYPES ? GLM_TEXT_SLOT_RUNNING : GLM_TEXT_SLOT,
                                       {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, slot),
                                        TextParam::Number(TEXT_PARAM_NUMBER_FIRST + 1, offer.targetIds.Count())});
            GuildCreateText(m_frameId, GlmRowChild(slot, GLM_ROW_TEXT), line.Data());
            // The order has to follow the child codes from GLM_ROW_START on, since i picks both
            // the label and the code.
            constexpr uint32_t labels[3] = {GLM_TEXT_START, GLM_TEXT_STOP, GLM_TEXT_SELECT};
            for (uint32_t i = 0; i < 3; ++i) {
                const TArray<char16_t> label = UiText(labels[i]);
                FrameCreate(m_frameId, 0, GlmRowChild(slot, GLM_ROW_START + i), CtlBtnNormalProc,
                            const_cast<char16_t*>(label.Data()));
            }
            // Counted as the rows are made, so the arranging, the click check and the next
            // teardown cover exactly these rows.
            ++m_rows;
        }
        // The new frames get their places in OnArrange, so a new pass has to be asked for.
        FrameInvalidateArrange(m_frameId);
    }

    // The server's offers and the guild's missions change the rows.
    void OnMissionSlotsComplete(const GuildClient::MissionSlotLists&) override { Rebuild(); }
    void OnMissionSet(CGuild* guild, uint32_t) override {
        if (guild == m_guild)
            Rebuild();
    }
    void OnMissionRemoved(CGuild* guild, uint32_t, uint32_t) override {
        if (guild == m_guild)
            Rebuild();
    }
    void OnMissionTargetsSet(CGuild* guild, uint32_t, uint32_t) override {
        if (guild == m_guild)
            Rebuild();
    }
    // The pointer is cleared before Rebuild, which would otherwise query a guild that is going
    // away. m_guild is set in OnCreate and nowhere else, so the page stays without rows from then
    // on.
    void OnGuildDestroying(CGuild* guild) override {
        if (guild == m_guild && std::exchange(m_guild, nullptr))
            guild->RemoveNotify(static_cast<GuildClient::IGuildNotify*>(this));
        Rebuild();
    }

    GuildClient::CContext* m_guilds = nullptr;
    // Non-null exactly while the page is registered with the guild; the page does not own it.
    CGuild* m_guild = nullptr;
    uint32_t m_rows = 0;
};

}  // namespace

void GlmPageProc(const FrameMsgHeader* hdr, void* in, void* out) { TCtlInstance<CGlmPage>::Proc(hdr, in, out); }

// The class check comes before the static cast, which could not tell another frame's instance from
// this page. Any other frame, or 0, gives 0.
uint32_t GlmRowCount(uint32_t page) {
    return page && FrameHasClass(page, GlmPageProc) ? static_cast<const CGlmPage*>(FrameGetInstance(page))->Rows() : 0;
}

}  // namespace Ui
