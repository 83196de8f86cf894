#pragma once
// The parallel copies' join dialog: the member of the instance join family
// (dialog 37, slot 52) for offers whose first entry is a parallel copy
// (kind 6), one entry a copy of the map. Under the offer's icon and title
// a page lists the copies; clicking an enabled copy sends the join of its
// entry and leaves the dialog open until the server withdraws the offer.
// The copies are enabled only while the player's current group is a squad
// of ten (group kind 10), and are looked at again whenever the squad
// changes. Close dismisses the dialog; so do the family's close rules.
// Client context thread only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The dialog's children: the copies' page, the title, Close and the icon.
enum DlgMInstanceJoinChild : uint32_t {
    DLG_MINSTANCE_JOIN_CHILD_PAGE = 0,
    DLG_MINSTANCE_JOIN_CHILD_TITLE = 1,
    DLG_MINSTANCE_JOIN_CHILD_CLOSE = 2,
    DLG_MINSTANCE_JOIN_CHILD_ICON = 3,
};
// The page's children: the header (the offer's second string), the
// recommendation, and a row a copy from 2 on, in offer order.
enum DlgMInstanceJoinPageChild : uint32_t {
    DLG_MINSTANCE_JOIN_PAGE_HEADER = 0,
    DLG_MINSTANCE_JOIN_PAGE_RECOMMENDATION = 1,
    DLG_MINSTANCE_JOIN_PAGE_FIRST_ROW = 2,
};
enum DlgMInstanceJoinRowChild : uint32_t {
    DLG_MINSTANCE_JOIN_ROW_STATUS = 0,
    DLG_MINSTANCE_JOIN_ROW_INFO = 1,
    DLG_MINSTANCE_JOIN_ROW_NAME = 2,
};

constexpr uint32_t DLG_MINSTANCE_JOIN_TEXT_CLOSE = 47251;
constexpr uint32_t DLG_MINSTANCE_JOIN_TEXT_KEYED_TITLE = 116183;  // with the first copy's map name
constexpr uint32_t DLG_MINSTANCE_JOIN_TEXT_RECOMMENDATION = 339386;  // with the squad size
constexpr uint32_t DLG_MINSTANCE_JOIN_TEXT_DISABLED = 624778;
constexpr uint32_t DLG_MINSTANCE_JOIN_ART_ICON = 828198;
constexpr uint32_t DLG_MINSTANCE_JOIN_ART_ENABLED = 828199, DLG_MINSTANCE_JOIN_ART_DISABLED = 465780;
constexpr uint32_t DLG_MINSTANCE_JOIN_ART_INFO = 828186;
// The group kind of a squad of ten, the only group the copies take.
constexpr uint32_t DLG_MINSTANCE_JOIN_GROUP_KIND = 10;

// What the dialog reads and sends; the defaults read the player's current
// group through the instance world and join through the instance context.
// Tests install their own.
struct DlgMInstanceJoinSources {
    uint32_t (*groupKind)() = nullptr;
    // The join of an entry (request 225); false when nothing was sent.
    bool (*join)(int groupIndex, uint32_t entryId) = nullptr;
};
void DlgMInstanceJoinSetSources(const DlgMInstanceJoinSources& sources);

// The page proc; create param: the ScnInstanceJoin record of slot 52.
void DlgMInstanceJoinProc(const FrameMsgHeader* hdr, void* in, void* out);
// The squad changed: the page's copies are enabled or disabled again (the
// squad listener calls this; tests too).
void DlgMInstanceJoinSquadChanged(uint32_t pageFrame);
// A row's state, for tests and tools: its status art and its tooltip's
// text id (0: none).
uint32_t DlgMInstanceJoinRowArt(uint32_t rowFrame);
uint32_t DlgMInstanceJoinRowTooltip(uint32_t rowFrame);
// The copies' page of the dialog's page (0 when none).
uint32_t DlgMInstanceJoinPage(uint32_t dialogPage);
