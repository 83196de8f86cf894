#pragma once
// A player's wallet (the amount of every currency the server reports, with
// shortcuts for the currencies that configuration entries name) and the
// player's progress record of each PvP ladder season.

#include <cstdint>

#include "Core/Collections/Dictionary.h"
#include "Services/TagList/TagList.h"

namespace CharClient {

class CCurrencyMgr;
class CLadderMgr;

constexpr uint32_t CONTENT_TYPE_CURRENCY = 12;
constexpr uint32_t CONTENT_TYPE_LADDER_SEASON = 292;
// The configuration entries that name currencies, in the order of their
// shortcuts; the second is the portal wallet's, whose amount the portal
// reports and character messages never change.
constexpr uint32_t CURRENCY_CONFIG_COIN = 101;  // the character's coins
constexpr uint32_t CURRENCY_CONFIG_ENTRIES[5] = {CURRENCY_CONFIG_COIN, 109, 110, 113, 114};
constexpr uint32_t CURRENCY_CONFIG_PORTAL_WALLET = 109;

class ICurrencyMgrNotify {
public:
    virtual void OnCurrencyChanged(CCurrencyMgr*, uint32_t currencyId, uint32_t previousAmount) {
        (void)currencyId, (void)previousAmount;
    }
    // Listeners unregister here.
    virtual void OnCurrencyMgrDestroyed(CCurrencyMgr*) {}

protected:
    ~ICurrencyMgrNotify() = default;
};

class CCurrencyMgr {
public:
    CCurrencyMgr() = default;
    ~CCurrencyMgr();
    CCurrencyMgr(const CCurrencyMgr&) = delete;
    CCurrencyMgr& operator=(const CCurrencyMgr&) = delete;

    // 0 when absent.
    uint32_t GetCurrencyAmount(uint32_t currencyId) const;
    // The currency of a configuration entry (CURRENCY_CONFIG_ENTRIES) is
    // the entry's integer; 0 for none.
    static uint32_t GetConfiguredCurrency(uint32_t configEntry);
    uint32_t GetConfiguredCurrencyAmount(uint32_t configEntry) const {
        return GetCurrencyAmount(GetConfiguredCurrency(configEntry));
    }
    static bool IsConfiguredCurrency(uint32_t configEntry, uint32_t currencyId) {
        return currencyId && GetConfiguredCurrency(configEntry) == currencyId;
    }
    // An unchanged amount (an absent currency counts as 0) raises nothing.
    void SetCurrencyAmount(uint32_t currencyId, uint32_t amount);
    void RegisterNotify(ICurrencyMgrNotify* notify);
    void UnregisterNotify(ICurrencyMgrNotify* notify);

private:
    TDictionary<uint32_t, uint32_t> m_amounts{8};
    TTagList<ICurrencyMgrNotify> m_notify;
};

// A season's progress: the two numbers the server reports and the season.
struct LadderSeasonProgress {
    uint32_t first;
    uint32_t second;
    uint32_t seasonId;
};

class ILadderNotify {
public:
    virtual void OnSeasonProgressChanged(const LadderSeasonProgress& progress, const LadderSeasonProgress& previous) {
        (void)progress, (void)previous;
    }
    // Listeners unregister here.
    virtual void OnLadderMgrDestroyed(CLadderMgr*) {}

protected:
    ~ILadderNotify() = default;
};

class CLadderMgr {
public:
    CLadderMgr() = default;
    ~CLadderMgr();
    CLadderMgr(const CLadderMgr&) = delete;
    CLadderMgr& operator=(const CLadderMgr&) = delete;

    // Null before the season's first report.
    const LadderSeasonProgress* GetSeasonProgress(uint32_t seasonId) const;
    // Message 250; the listeners hear it even when nothing changed.
    void SetSeasonProgress(uint32_t seasonId, uint32_t first, uint32_t second);
    void RegisterNotify(ILadderNotify* notify);
    void UnregisterNotify(ILadderNotify* notify);

private:
    TDictionary<uint32_t, LadderSeasonProgress> m_seasons{8};
    TTagList<ILadderNotify> m_notify;
};

}  // namespace CharClient
