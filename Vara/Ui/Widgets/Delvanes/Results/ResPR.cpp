// The personal-rank page of the Delvane results.

#include "Vara/Ui/Widgets/Delvanes/Results/ResPR.h"

#include <algorithm>

#include "Core/Basics/Assert.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Text/TextApi.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentValue.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/Widgets/Common/SimpleImage/SimpleImage.h"
#include "Vara/Ui/Widgets/Delvanes/Delvanes.h"
#include "Vara/Ui/Widgets/Ladder/LdrWidgets.h"
#include "Vara/World/Season/SeasonContext.h"

namespace Ui::Delvanes {

namespace PersonalRankFile {

// Shows where the player stands on the active Delvane season's ladder, as a bar, a division emblem
// and the division's rules under the season's names. OnCreate looks up the player's ladder manager
// and the season's record, builds the children and calls Refresh, which turns the player's
// progress into a LadderProgress and feeds the three ladder widgets from it. Without a season or a
// ladder no children are made, Refresh does nothing and OnMeasure reports a size of zero. The
// manager pointer is given up in OnDestroy or when the manager announces its own end, whichever
// comes first.
constexpr uint32_t CHILD_STYLES = 0x130;
constexpr uint32_t ICON_STYLES = 0x330, BAR_STYLES = 0x530;
constexpr uint32_t PANEL_COLOR = 0xC0182028, SEASON_COLOR = 0xFFFFEAB8;
constexpr float LINE = 24;

uint32_t Text(uint32_t parent, uint32_t code, int32_t font, uint32_t color) {
    const uint32_t text = FrameCreate(parent, 0x30, code, CtlTextProc, nullptr);
    if (text) {
        FrameSetMouseInput(text, 0);
        CtlTextSetFont(text, font);
        // A colour of 0 means the text keeps the colour it was created with.
        if (color)
            CtlTextSetColor(text, color);
    }
    return text;
}

// The cast is not checked, so T must be the class the child with this code was created as. A child
// that does not exist gives null.
template <class T>
T* Child(uint32_t frame, uint32_t code) {
    const uint32_t child = FrameGetChild(frame, code);
    return child ? static_cast<T*>(FrameGetInstance(child)) : nullptr;
}

}  // namespace PersonalRankFile
namespace Pr = PersonalRankFile;

void ResPR::OnCreate(void*) {
    // The player's ladder manager is heard for the page's life; a page made
    // before the server named the controlled player hears nothing.
    CharClient::CContext* characters = CharClientContext();
    if (CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr) {
        m_ladderMgr = &player->GetLadderMgr();
        // Registered before the season is looked up, so even a page left empty for want of a
        // season has to unregister in OnDestroy.
        m_ladderMgr->RegisterNotify(this);
    }
    SeasonClient::CContext* seasons = SeasonClient::SeasonContext();
    const SeasonClient::CSeason* season = seasons ? seasons->GetActiveSeason(DELVANE_SEASON_TYPE) : nullptr;
    m_season = season ? season->GetDef() : nullptr;
    m_ladder = LadderOfSeasonRecord(m_season);
    // Returning here leaves the page without children; the other methods test m_season, m_ladder
    // or the child frames for that reason.
    if (!m_season || !m_ladder)
        return;
    if (auto* image = CtlInstanceCreateChild<SimpleImage>(m_frameId, 0x30, RESPR_IMAGE, nullptr)) {
        image->SetFill();
        image->SetColor(Pr::PANEL_COLOR);
        FrameSetDepth(FrameGetChild(m_frameId, RESPR_IMAGE), -1);
    }
    CtlInstanceCreateChild<Ladder::LdrDivisionIcon>(m_frameId, Pr::ICON_STYLES, RESPR_ICON, this);
    // The season record is raw content data, and the text's number is read at a fixed byte offset.
    // The offset has to match the layout of the loaded content.
    const auto* nameText = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(m_season) +
                                                            ContentSchema::SeasonRecord::SEASON_NAME_TEXT);
    if (const uint32_t record = Pr::Text(m_frameId, RESPR_RECORD_NAME, 19, 0))
        CtlTextSetCodedText(record, ContentTextEncode(nameText).words);
    if (const uint32_t name = Pr::Text(m_frameId, RESPR_SEASON_NAME, 4, Pr::SEASON_COLOR)) {
        const DelvaneSources& sources = DelvaneGetSources();
        const char16_t* words = sources.seasonName ? sources.seasonName() : nullptr;
        UiSetLiteralText(name, words ? words : u"Delvane season");
    }
    CtlInstanceCreateChild<Ladder::LdrBar>(m_frameId, Pr::BAR_STYLES, RESPR_BAR, this);
    CtlInstanceCreateChild<Ladder::LdrDivisionRules>(m_frameId, Pr::CHILD_STYLES, RESPR_RULES, this);
    // Refresh finds the widgets by code, so it must follow their creation.
    Refresh();
}

void ResPR::OnDestroy() {
    // The pointer is already null if the manager went first or no player was known at creation.
    if (m_ladderMgr)
        m_ladderMgr->UnregisterNotify(this);
    m_ladderMgr = nullptr;
}

// Clearing the pointer keeps OnDestroy from calling a manager that is gone. A Refresh after this
// finds no progress and shows no division.
void ResPR::OnLadderMgrDestroyed(CharClient::CLadderMgr* mgr) {
    ASSERTMSG(mgr == m_ladderMgr, "IsValid");
    if (mgr != m_ladderMgr)
        return;
    m_ladderMgr->UnregisterNotify(this);
    m_ladderMgr = nullptr;
}

void ResPR::Refresh() {
    if (!m_season || !m_ladder)
        return;
    // The player's progress on the season's ladder: message 250's first
    // number is the best, its second the current points. Without one the
    // calculation is empty and shows no division.
    const CharClient::LadderSeasonProgress* progress =
        m_ladderMgr ? m_ladderMgr->GetSeasonProgress(CharClient::ProgressContentId(m_season)) : nullptr;
    LadderProgress calculation = {};
    // The arguments go in the opposite order to the message's numbers: current points first, then
    // the best.
    if (progress)
        LadderProgressInit(&calculation, m_ladder, progress->second, progress->first);
    if (auto* bar = Pr::Child<Ladder::LdrBar>(m_frameId, RESPR_BAR))
        bar->SetPositionOwnDivision(calculation, true);
    // The current division: none past the ladder's last one.
    const LadderDivisionDef* division =
        calculation.ladder && calculation.divisionIndex < m_ladder->divisionCount
            ? &m_ladder->divisions[calculation.divisionIndex]
            : nullptr;
    const uint8_t* entry = division ? LadderDivisionRecord(m_ladder, division) : nullptr;
    if (auto* icon = Pr::Child<Ladder::LdrDivisionIcon>(m_frameId, RESPR_ICON)) {
        icon->SetDisplay(Ladder::LdrDisplayColor(entry));
        icon->SetDimmed(true);
    }
    // Division and entry may both be null here; the call is still made, so rules from an earlier
    // division do not stay on show.
    if (auto* rules = Pr::Child<Ladder::LdrDivisionRules>(m_frameId, RESPR_RULES))
        rules->SetDivision(division, entry);
    FrameInvalidateArrange(m_frameId);
}

void ResPR::OnMeasure(FrameMeasureRecord* record) {
    if (!m_ladder) {
        *record->nativeSize = Coord2f{0, 0};
        return;
    }
    // The bar beside the rules column (the emblem over the rules).
    const uint32_t bar = FrameGetChild(m_frameId, RESPR_BAR);
    const uint32_t rules = FrameGetChild(m_frameId, RESPR_RULES);
    const Coord2f n = bar ? FrameGetNativeSizeOrZero(bar) : Coord2f{0, 0};
    const Coord2f r = rules ? FrameGetNativeSizeOrZero(rules) : Coord2f{0, 0};
    // The rules column is at least 80 wide. For a 200 by 150 bar and 120 by 60 rules the page asks
    // for 200 + 120 + 24 = 344 across and 48 + max(150, 108) + 12 = 210 up; the 48 added to the
    // rules' height reserves room for the emblem.
    const float column = std::max(r.x, 80.0f);
    *record->nativeSize = Coord2f{std::max(250.0f, n.x + column + 24), 2 * Pr::LINE + std::max(n.y, r.y + 48) + 12};
}

void ResPR::OnArrange(FrameArrangeRecord* record) {
    const float w = record->width, h = record->height;
    if (const uint32_t image = FrameGetChild(m_frameId, RESPR_IMAGE))
        FrameSetPosSize(image, Coord2f{0, 0}, Coord2f{w, h});
    // The names along the top (y grows upward); under them the bar on the
    // left, and on the right the division's emblem over its rules.
    const float top = h - 4;
    if (const uint32_t name = FrameGetChild(m_frameId, RESPR_SEASON_NAME))
        FrameSetPosSize(name, Coord2f{8, top - Pr::LINE}, Coord2f{w - 16, Pr::LINE});
    if (const uint32_t record = FrameGetChild(m_frameId, RESPR_RECORD_NAME))
        FrameSetPosSize(record, Coord2f{8, top - 2 * Pr::LINE}, Coord2f{w - 16, Pr::LINE});
    // What is left below the two name lines, never negative. At a height of 210, top is 206 and
    // rest is 206 - 48 - 4 = 154.
    const float rest = std::max(0.0f, top - 2 * Pr::LINE - 4);
    const uint32_t rules = FrameGetChild(m_frameId, RESPR_RULES);
    const Coord2f r = rules ? FrameGetNativeSizeOrZero(rules) : Coord2f{0, 0};
    // The column takes at most half the page, so wide rules cannot push the bar out. At a width of
    // 344 with rules 120 wide, column is 120 and right is 216.
    const float column = std::min(std::max(r.x, 80.0f), w / 2);
    const float right = w - column - 8;
    if (rules)
        FrameSetPosSize(rules, Coord2f{right, 4}, Coord2f{column, std::min(r.y, rest)});
    // The emblem is a square that fits both the column and the space above the rules: min(120, 154
    // - 60 - 8) = 86. It shrinks to 0 when the rules take all the height. It is centred in the
    // column, here at x = 216 + 17 = 233.
    const float side = std::max(0.0f, std::min(column, rest - r.y - 8));
    if (const uint32_t icon = FrameGetChild(m_frameId, RESPR_ICON))
        FrameSetPosSize(icon, Coord2f{right + (column - side) / 2, std::min(r.y, rest) + 8}, Coord2f{side, side});
    // The bar takes the rest of the left side, here 204 by 150. Both sizes stop at 0, so a very
    // small page gives no negative size.
    if (const uint32_t bar = FrameGetChild(m_frameId, RESPR_BAR))
        FrameSetPosSize(bar, Coord2f{4, 4}, Coord2f{std::max(0.0f, right - 12), std::max(0.0f, rest - 4)});
}

}  // namespace Ui::Delvanes
