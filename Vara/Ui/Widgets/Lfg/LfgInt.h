#pragma once
// Between the looking-for-group panels: what the tab offers its two
// columns, and the helpers they share.

#include <cstdint>

#include "Core/Collections/Array.h"
#include "Vara/Ui/Widgets/Lfg/LfgPanels.h"

namespace Ui {

// The tab, as its columns see it.
class ILfgTab {
public:
    // The enabled reasons, in table order.
    virtual const TArray<const LfgReason*>& Reasons() const = 0;
    // True when the choice took effect now, false when the limiter put it
    // off (the list then shows the reason pending).
    virtual bool SelectReason(const LfgReason* reason, bool forced) = 0;
    // The advertise button's limiter; the toggle itself always goes ahead.
    virtual bool AdvertiseToggled(bool wantAdvertised) = 0;

protected:
    ~ILfgTab() = default;
};

constexpr uint32_t LFG_CHILD_STYLES = 0x30;
constexpr uint32_t LFG_VIEW_STYLES = 0x52030;

// A reason row re-reads the group's state.
constexpr uint32_t LFG_FILTER_ENTRY_MSG_REFRESH = 77;
// A listing row takes its listing again (in: const CLfgGroupData*).
constexpr uint32_t LFG_ENTRY_MSG_UPDATE = 77;

// The panels' texts.
constexpr uint32_t LFG_TEXT_NO_REASON = 49789;
constexpr uint32_t LFG_TEXT_REFRESH = 242536, LFG_TEXT_SEARCH_HINT = 630956, LFG_TEXT_ADVERTISE = 705761,
                   LFG_TEXT_EDIT = 705846, LFG_TEXT_WITHDRAW = 705575, LFG_TEXT_NO_LISTING = 704508,
                   LFG_TEXT_CHOOSE_REASON = 271079;
constexpr uint32_t LFG_TIP_FULL = 271078, LFG_TIP_ADVERTISE = 705609, LFG_TIP_EDIT = 705213;
constexpr uint32_t LFG_TEXT_POST_HINT = 705689, LFG_TEXT_POST_TITLE_ADVERTISING = 271093, LFG_TEXT_UPDATE = 49369;
constexpr uint32_t LFG_TEXT_OWN_GROUP = 705461, LFG_TEXT_JOIN_WITH_GROUP = 705479, LFG_TEXT_JOIN = 242539,
                   LFG_TEXT_INVITE = 48234, LFG_TEXT_REPORT = 348563;
constexpr uint32_t LFG_TIP_ON_INSTANCE = 703739, LFG_TIP_COOLDOWN = 704973, LFG_TIP_CANNOT_JOIN = 271080;

const LfgPanelServices& LfgServices();
uint32_t LfgGroupLevel();
uint32_t LfgReasonMinLevel(const LfgReason* reason);
uint32_t LfgReasonCategory(const LfgReason* reason);
uint32_t LfgReasonDescription(const LfgReason* reason);
// The file id of the reason's picture (0 without one).
uint32_t LfgReasonPicture(const LfgReason* reason);
bool LfgReasonAllowed(const LfgReason* reason);
void LfgSetLiteral(uint32_t text, const char16_t* literal);
// The game's text of the id in a text control.
void LfgSetText(uint32_t text, uint32_t textId);
// The reason's name with its parameters (a literal without a name).
void LfgSetReasonName(uint32_t text, const LfgReason* reason);

// An icon from the texels of its art of the size, tinted.
void LfgDrawIcon(uint32_t frame, uint32_t layer, const Rect2f& model, const Rect2f& texels, Coord2f dims,
                 uint32_t color, uint32_t file);

void LfgPlayerListSetReason(uint32_t playerList, const LfgReason* reason);
void LfgPlayerListSetLocked(uint32_t playerList, bool locked);

}  // namespace Ui
