#pragma once
// Stand-in pages for the dialogs whose panels this build does not have yet:
// the hero dialog (30), the inventory (42), the loot window (55), the mail
// dialog (56), the vendor (85) and the contacts dialog's group-finding page
// (9). Each shows its name and a line that says
// what the panel is for (the inventory also its wallet row); the hero dialog, the inventory and the mail dialog
// bind their dialog to its saved layout, so the dialog opens, moves, is
// saved and comes back as the real panel's will. Client context thread
// only.

#include <cstdint>

#include "Engine/Frame/Frame.h"

enum DlgSamplePageChild : uint32_t {
    DLG_SAMPLE_PAGE_TITLE = 1,
    DLG_SAMPLE_PAGE_LINE = 2,
    // The loot window's item slots, one per item the lootable offers (at most 4).
    DLG_SAMPLE_PAGE_LOOT_SLOT_FIRST = 10,
    // The item menu a right click on a loot slot opens.
    DLG_SAMPLE_PAGE_LOOT_ITEM_MENU = 14,
    // The inventory's wallet row: coins, karma, gems, the count of the item
    // held most, and the account's bonuses.
    DLG_SAMPLE_PAGE_COINS = 20,
    DLG_SAMPLE_PAGE_KARMA = 21,
    DLG_SAMPLE_PAGE_GEMS = 22,
    DLG_SAMPLE_PAGE_ITEM_COUNT = 23,
    DLG_SAMPLE_PAGE_BONUSES = 24,
    // Uses the megaphone the player holds, as its item slot would.
    DLG_SAMPLE_PAGE_USE_MEGAPHONE = 25,
    // Its use buttons for the items that change the name, the appearance
    // and the random appearance (one each, the first held of the kind).
    DLG_SAMPLE_PAGE_USE_APPEARANCE = 26,
    DLG_SAMPLE_PAGE_USE_APPEARANCE_KIT = 27,
    DLG_SAMPLE_PAGE_USE_RANDOM_APPEARANCE = 28,
    // Applies the first upgrade component held to the first of the
    // character's items with a place it fits (the upgrade confirmation),
    // and puts the first bag held that binds as it goes on into the first
    // empty bag slot (the soulbind confirmation), as the item slots would.
    DLG_SAMPLE_PAGE_APPLY_UPGRADE = 29,
    DLG_SAMPLE_PAGE_EQUIP_BAG = 30,
};
// The configuration entries of the wallet's currencies.
constexpr uint32_t DLG_SAMPLE_WALLET_COIN = 101, DLG_SAMPLE_WALLET_GEMS = 109, DLG_SAMPLE_WALLET_KARMA = 113;

// The hero dialog's page (layout 4) and the inventory's (layout 7).
void DlgSampleHeroProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlgSampleInventoryProc(const FrameMsgHeader* hdr, void* in, void* out);
// The mail dialog's page (layout 12).
void DlgSampleMailProc(const FrameMsgHeader* hdr, void* in, void* out);
// The loot window's and the vendor's pages (no saved layout); the loot
// window's shows the looted lootable's items, each with its item tooltip,
// on the loot window's own background (base type 22).
constexpr uint32_t DLG_SAMPLE_LOOT_BACKGROUND_BASE = 22;
void DlgSampleLootProc(const FrameMsgHeader* hdr, void* in, void* out);
void DlgSampleVendorProc(const FrameMsgHeader* hdr, void* in, void* out);
// The contacts dialog's group-finding page (no saved layout).
void DlgSampleGroupFindingProc(const FrameMsgHeader* hdr, void* in, void* out);
