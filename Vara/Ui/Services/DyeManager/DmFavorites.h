#pragma once
// The player's favourite dyes: 8 slots of dye ids in the per-character UI
// preferences ("dyeFavorites"), slot 0 the newest, a zero slot ending the
// list.

#include <cstdint>

#include "Services/TagList/TagList.h"

namespace Ui {

constexpr unsigned DYE_FAVORITE_SLOTS = 8;

class IDyeFavoritesNotify {
public:
    virtual void OnFavoriteAdded(const void* dye) { (void)dye; }
    virtual void OnFavoriteRemoved(const void* dye) { (void)dye; }
    virtual void OnFavoritesShutdown() {}

protected:
    ~IDyeFavoritesNotify() = default;
};

class CDyeFavorites {
public:
    // A ninth favourite drops the oldest, told as removed before the new
    // one is told as added.
    void AddFavorite(const void* dye);
    // Nothing when the dye is no favourite.
    void RemoveFavorite(const void* dye);
    // True when the dye was added.
    bool ToggleFavorite(const void* dye);
    // The favourites' records, newest first (ids without one are skipped).
    unsigned GetFavoriteDyes(const void** out, unsigned max) const;
    bool IsFavorite(const void* dye) const;
    bool HasNoFavorites() const;
    void AddNotify(IDyeFavoritesNotify* notify);
    void RemoveNotify(IDyeFavoritesNotify* notify);
    // The leave-game step: the panels hear it and must be gone.
    void Shutdown();

private:
    TTagList<IDyeFavoritesNotify> m_notify;
};

}  // namespace Ui
