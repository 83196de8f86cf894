/*
 * Publishes a snapshot of account, player, character, language and map state to a web page as
 * module properties. Bind joins the character context, sets the portal user id once and calls
 * Publish; a change of the controlled player or character calls Publish again. Publish reads
 * everything afresh from the client's contexts and keeps no copy, so a missing context or player
 * shows up as an unset, null or empty property. The "changed" event comes last, when the whole set
 * is consistent.
 */
#include "Vara/Ui/Services/WebUi/Modules/WuModulePlayer.h"

#include <chrono>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Basics/StrGuid.h"
#include "Engine/Event/Evt.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/TolmWeb/TwWebObjects.h"
#include "Vara/Char/CharConst.h"
#include "Vara/Char/Cli/CharCliAccount.h"
#include "Vara/Char/Cli/CharCliCharacter.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliStats.h"
#include "Vara/Content/Content.h"
#include "Vara/Portal/PlGlue.h"
#include "Vara/World/Account/AcctContext.h"

namespace Ui {

namespace {

// The position is the map type number, so entries may only be appended: 0 is "redirect", 5 is
// "public" and 18, the last, is "wvw".
constexpr const char16_t* MAP_TYPE_NAMES[] = {
    u"redirect",  u"charCreate", u"pvp",       u"gvg",       u"instance",     u"public",    u"tournament",
    u"tutorial",  u"usertorn",   u"wvwcenter", u"wvwblue",   u"wvwgreen",     u"wvwred",    u"wvwreward",
    u"ebjumppuzzle", u"overflow", u"minipub",  u"bb",        u"wvw",
};
constexpr const char16_t* LANGUAGE_NAMES[] = {u"English", u"Korean",  u"French",
                                              u"German",  u"Spanish", u"ChineseSimplified"};
// Account features are numbered 1 to 55.
constexpr uint32_t ACCOUNT_FEATURE_LAST = 55;

// A missing text reaches the page as null, which it can tell apart from an empty string.
TRef<TwWebValue> Text(const char16_t* text) { return text ? TwWebNewString(text) : TwWebNewNull(); }

TRef<TwWebValue> AsciiText(const char* text) {
    if (!text)
        return TwWebNewNull();
    TString<char16_t> wide;
    wide.AssignAscii(text);
    return TwWebNewString(wide.Count() ? wide.Str() : u"");
}

double NowMsSince1970() {
    using namespace std::chrono;
    // A double counts whole milliseconds exactly up to 2^53, far beyond any present-day clock
    // value.
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

const char16_t* WebUiMapTypeName(uint32_t type) {
    // The bound follows the table's size, so type 19 gives null until a twentieth name is added.
    return type < sizeof MAP_TYPE_NAMES / sizeof MAP_TYPE_NAMES[0] ? MAP_TYPE_NAMES[type] : nullptr;
}

const char16_t* WebUiLanguageName(unsigned language) {
    // A number outside the table falls back to entry 0: language 7 reads as "English". The literal
    // 6 has to grow with the table.
    return LANGUAGE_NAMES[language < 6 ? language : 0];
}

WuModulePlayer::~WuModulePlayer() {
    if (m_context)
        m_context->RemoveNotify(this);
}

void WuModulePlayer::Bind(TwWebBinder* binder) {
    ASSERTMSG(!m_binder, "m_binder == NULL");
    m_binder = binder;
    // The context is looked up only here. If there is none yet, player and character stay absent
    // until the module is bound again.
    m_context = CharClientContext();
    if (m_context)
        m_context->AddNotify(this);
    // Room for the 38 characters of a braced GUID and the terminator.
    char16_t id[40];
    GuidToStr(PlGlueGetPortalUserId(), id, 40);
    binder->SetProperty(u"portalUserId", TwWebNewString(id).Get());
    Publish();
}

void WuModulePlayer::Unbind(TwWebBinder* binder) {
    ASSERTMSG(m_binder == binder, "m_binder == binder");
    m_binder = nullptr;
    if (m_context)
        m_context->RemoveNotify(this);
    m_context = nullptr;
}

// The argument is ignored, because Publish asks the context for whoever is controlled now.
void WuModulePlayer::OnControlledCharacterChanged(CharClient::CCharacter*) { Publish(); }
void WuModulePlayer::OnControlledPlayerChanged(CharClient::CPlayer*) { Publish(); }

void WuModulePlayer::Publish() {
    if (!m_binder)
        return;
    CharClient::CPlayer* player = m_context ? m_context->GetControlledPlayer() : nullptr;
    if (player) {
        m_binder->SetProperty(u"name", Text(player->GetName()).Get());
        m_binder->SetProperty(u"playerId", TwWebNewNumber(player->GetPlayerId()).Get());
        // The client keeps no two-factor state of the account.
        m_binder->SetProperty(u"auth2fEnabled", TwWebNewBool(false).Get());
        const uint64_t remaining = player->GetAccountMgr().GetRestrictionRemainingMs();
        // The "not running" marker is no duration and must be ruled out before the remaining time
        // is added to the clock below.
        const bool restricted = remaining != CharClient::CAccountMgr::RESTRICTION_NOT_RUNNING && remaining > 0;
        m_binder->SetProperty(u"isEconomyRestricted", TwWebNewBool(restricted).Get());
        // An absolute time in milliseconds since 1970, so the page can count down by itself: with
        // 60000 left it is one minute from now. Without a restriction it is 0.
        m_binder->SetProperty(u"restrictionLiftTime",
                              TwWebNewNumber(restricted ? NowMsSince1970() + static_cast<double>(remaining) : 0).Get());
    } else {
        // Removes what an earlier player left behind, so the page does not go on showing a player
        // who is gone.
        for (const char16_t* name : {u"name", u"playerId", u"auth2fEnabled", u"isEconomyRestricted",
                                     u"restrictionLiftTime"})
            m_binder->UnsetProperty(name);
    }
    m_binder->SetProperty(u"language", TwWebNewString(WebUiLanguageName(TextGetLanguage())).Get());

    // The map id is asked for only when both contexts exist. An id of 0 counts as no map and
    // publishes a null "mapType", as does a type past the name table.
    const uint32_t mapId = PropContextGet() && EvtContextGet() ? EvtGetMapId() : 0;
    m_binder->SetProperty(u"mapType", Text(mapId ? WebUiMapTypeName(ContentGetMapType(mapId)) : nullptr).Get());

    // Built from nothing each time, so a feature that has ended drops out. Without an account
    // context the page gets an empty object, not null.
    TRef<TwWebObject> features = TwWebNewObject();
    if (const AccountClient::CContext* account = AccountClientContext()) {
        for (uint32_t id = 1; id <= ACCOUNT_FEATURE_LAST; ++id) {
            const AccountClient::AccountFeatureEntry* entry = account->FindFeature(id);
            if (!entry || !entry->value)
                continue;
            TRef<TwWebObject> feature = TwWebNewObject();
            feature->SetDouble(u"id", id);
            feature->SetDouble(u"count", entry->value);
            feature->SetDouble(u"max", entry->value2);
            // The key is the id in decimal, so feature 12 is found under "12".
            char16_t name[16];
            StrPrintf(name, 16, u"%u", id);
            features->SetObject(name, feature.Get());
        }
    }
    m_binder->SetProperty(u"features", TwWebNewObjectValue(features.Get()).Get());

    CharClient::CCharacter* character = m_context ? m_context->GetControlledCharacter() : nullptr;
    if (character) {
        TRef<TwWebObject> record = TwWebNewObject();
        const CharClient::CCoreStats* stats = character->GetCoreStats();
        // A character can exist before its core stats do; it is then published with a null
        // profession and level 0.
        record->Set(u"profession", AsciiText(stats ? ConstCharProfessionName(stats->GetProfession()) : nullptr));
        record->SetDouble(u"agentId", character->GetAgentId());
        record->SetDouble(u"level", stats ? stats->GetLevel() : 0);
        m_binder->SetProperty(u"character", TwWebNewObjectValue(record.Get()).Get());
    } else {
        m_binder->SetProperty(u"character", TwWebNewNull().Get());
    }
    m_binder->TriggerEvent(u"changed");
}

}  // namespace Ui
