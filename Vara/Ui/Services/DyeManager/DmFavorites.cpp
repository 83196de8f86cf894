/*
 * Keeps the player's dye favourites as ids in the UI context and turns them back into dye records
 * for callers. Edits go through one slot list whose two accessors read and write the context, and
 * listeners hear of a change once the slots hold it. The queries all rest on GetFavoriteDyes, so
 * an id without a record is invisible to them. Without a UI context the list reads as empty.
 */
#include "Vara/Ui/Services/DyeManager/DmFavorites.h"

#include "Core/Basics/Assert.h"
#include "Vara/Ui/Services/DyeManager/DyeManager.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/UiSlotList.h"

namespace Ui {
namespace {

static_assert(DYE_FAVORITE_SLOTS == UI_DYE_FAVORITES);

uint32_t FavoriteSlot(unsigned index) {
    const CContext* ui = UiContextGet();
    return ui ? ui->GetDyeFavorite(index) : 0;
}

void SetFavoriteSlot(unsigned index, uint32_t id) {
    if (CContext* ui = UiContextGet())
        ui->SetDyeFavorite(index, id);
}

constexpr UiSlotList FAVORITES{FavoriteSlot, SetFavoriteSlot, DYE_FAVORITE_SLOTS};

}  // namespace

void CDyeFavorites::AddFavorite(const void* dye) {
    ASSERTMSG(dye, "dye");
    uint32_t dropped = 0;
    if (!FAVORITES.PushFront(DyeGetId(dye), &dropped))
        return;  // a favourite already
    // When the dropped id has no record there is nothing to hand the listeners, and only the
    // addition is told.
    if (const void* old = DyeFind(dropped))
        m_notify.Notify(&IDyeFavoritesNotify::OnFavoriteRemoved, old);
    m_notify.Notify(&IDyeFavoritesNotify::OnFavoriteAdded, dye);
}

void CDyeFavorites::RemoveFavorite(const void* dye) {
    if (FAVORITES.Remove(DyeGetId(dye)))
        m_notify.Notify(&IDyeFavoritesNotify::OnFavoriteRemoved, dye);
}

bool CDyeFavorites::ToggleFavorite(const void* dye) {
    if (IsFavorite(dye)) {
        RemoveFavorite(dye);
        return false;
    }
    AddFavorite(dye);
    return true;
}

unsigned CDyeFavorites::GetFavoriteDyes(const void** out, unsigned max) const {
    unsigned count = 0;
    for (unsigned i = 0; i < DYE_FAVORITE_SLOTS && count < max; ++i) {
        const uint32_t id = FavoriteSlot(i);
        if (!id)
            break;
        // The count moves on only for ids that resolve, so the output has no gaps.
        if (const void* dye = DyeFind(id))
            out[count++] = dye;
    }
    return count;
}

bool CDyeFavorites::IsFavorite(const void* dye) const {
    const void* dyes[DYE_FAVORITE_SLOTS];
    const unsigned count = GetFavoriteDyes(dyes, DYE_FAVORITE_SLOTS);
    for (unsigned i = 0; i < count; ++i)
        if (dyes[i] == dye)
            return true;
    return false;
}

bool CDyeFavorites::HasNoFavorites() const {
    const void* dye;
    // Room for one is enough, since the scan ends at the first id that resolves.
    return GetFavoriteDyes(&dye, 1) == 0;
}

void CDyeFavorites::AddNotify(IDyeFavoritesNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CDyeFavorites::RemoveNotify(IDyeFavoritesNotify* notify) { m_notify.Remove(notify); }

void CDyeFavorites::Shutdown() {
    m_notify.Notify(&IDyeFavoritesNotify::OnFavoritesShutdown);
    ASSERTMSG(m_notify.IsEmpty(), "m_notify.IsEmpty()");
}

}  // namespace Ui
