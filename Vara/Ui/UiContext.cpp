/*
 * Holds the interface's options, flags and remembered login in one global context and passes
 * changes outward. Most option setters go through Store, which writes a field only when it differs
 * and marks its preference location dirty; many then tell the registered listeners. Outside
 * services are reached through a table of function pointers, each tested before it is called. Bits
 * in m_state guard the order of entering, starting and shutting down. UiStartup creates the
 * context and lends the content guide a store that reads and writes through it, and an exit step
 * undoes both.
 */
#include "Vara/Ui/UiContext.h"

#include <cstring>
#include <iterator>
#include <string_view>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/Startup.h"
#include "Vara/Char/Cli/CharCliGuide.h"
#include "Vara/Ui/UiConst.h"
#include "Vara/Ui/UiInt.h"

namespace Ui {
namespace {

// Every entry starts null, which the callers below read as nothing to do or as the default way.
UiHooks s_hooks = {};
// Owned by this file: UiStartup and UiReset create it, and the exit step deletes it.
CContext* s_context = nullptr;

// An empty array need not have any storage, so a static terminator stands in and the getters never
// return null for it. Otherwise the pointer leads into the array itself and should not be kept
// across the next change of that text.
template <class T>
const T* TextOf(const TArray<T>& text) {
    static constexpr T EMPTY[1] = {};
    return text.Count() ? text.Data() : EMPTY;
}

// Without the hook the answer is false, so the stored camera options apply.
bool ConfigFlag31() { return s_hooks.accountConfigFlag31 && s_hooks.accountConfigFlag31(); }

}  // namespace

// Start and end both walk the list in the same order; the end is not reversed.
void UiTellServices(bool start) {
    if (!s_hooks.servicePlay)
        return;
    static constexpr UiService ORDER[] = {
        UI_SERVICE_ACHIEVEMENTS,      UI_SERVICE_ANIMATION,     UI_SERVICE_COMBAT_TRACKER_SERVICE,
        UI_SERVICE_COMBAT_TRACKER,    UI_SERVICE_ITEM_MATERIALS, UI_SERVICE_COMBAT_TRACKER_SERVICE2,
        UI_SERVICE_DIALOG_MANAGER,    UI_SERVICE_DYE_MANAGER,   UI_SERVICE_AGENT_STATUS,
        UI_SERVICE_PVP_SERVER_FILTER,
    };
    // The server filter manager hears only that play starts.
    for (UiService service : ORDER)
        if (start || service != UI_SERVICE_PVP_SERVER_FILTER)
            s_hooks.servicePlay(service, start);
}

// Replaces the whole table, so an entry left null in the new one also drops the hook set before.
void UiSetHooks(const UiHooks& hooks) { s_hooks = hooks; }
const UiHooks& UiGetHooks() { return s_hooks; }

// Searches the local, character and account tables in that order, and the first match wins. For a
// flag in none of them the result is false and the location is left unwritten, so callers must
// test the result before using it.
bool UiFlagLocation(unsigned flag, EPrefLocation* location) {
    const struct {
        const UiFlagPack* table;
        unsigned count;
        EPrefLocation location;
    } tables[] = {
        {UI_LOCAL_FLAGS, std::size(UI_LOCAL_FLAGS), PREF_LOCATION_LOCAL},
        {UI_CHAR_FLAGS, std::size(UI_CHAR_FLAGS), PREF_LOCATION_CHARACTER},
        {UI_ACCOUNT_FLAGS, std::size(UI_ACCOUNT_FLAGS), PREF_LOCATION_ACCOUNT},
    };
    for (const auto& t : tables)
        for (unsigned i = 0; i < t.count; ++i)
            if (t.table[i].flag == flag) {
                *location = t.location;
                return true;
            }
    return false;
}

CContext::CContext() = default;
CContext::~CContext() = default;

// The hook takes the place of the preference context rather than adding to it. With neither
// present the mark is dropped and the new value lives only in memory.
void CContext::MarkDirty(EPrefLocation location, unsigned delay) {
    if (s_hooks.setDirty)
        s_hooks.setDirty(location, delay);
    else if (CPrefContext* prefs = PrefContextGet())
        prefs->SetDirty(location, delay);
}

template <class T>
bool CContext::Store(T* field, T value, EPrefLocation location, unsigned delay) {
    // An equal value leaves the location unmarked, so repeating a setting asks for no save. A
    // float NaN never equals itself and would count as a change each time.
    if (*field == value)
        return false;
    *field = value;
    MarkDirty(location, delay);
    return true;
}
// The preference readers in other files store these kinds of field.
template bool CContext::Store<int32_t>(int32_t*, int32_t, EPrefLocation, unsigned);
template bool CContext::Store<uint32_t>(uint32_t*, uint32_t, EPrefLocation, unsigned);
template bool CContext::Store<float>(float*, float, EPrefLocation, unsigned);
template bool CContext::Store<UiColor>(UiColor*, UiColor, EPrefLocation, unsigned);

// ---- Play and life ----

void CContext::Advance(float seconds, float value) {
    // Until EnterVara has set this bit, no service is stepped.
    if (!(m_state & FLAG_ENTER_VARA))
        return;
    // Only the animation service receives the second time value; the achievements service gets
    // zeros for both whatever the frame took.
    if (s_hooks.serviceAdvance) {
        s_hooks.serviceAdvance(UI_SERVICE_ACHIEVEMENTS, 0.0f, 0.0f);
        s_hooks.serviceAdvance(UI_SERVICE_ANIMATION, seconds, value);
        s_hooks.serviceAdvance(UI_SERVICE_COMBAT_TRACKER, seconds, 0.0f);
        s_hooks.serviceAdvance(UI_SERVICE_COMBAT_TRACKER_SERVICE2, seconds, 0.0f);
        s_hooks.serviceAdvance(UI_SERVICE_PORTRAITS, seconds, 0.0f);
    }
    if (s_hooks.anchorAdvance)
        s_hooks.anchorAdvance();
}

void CContext::EnterVara() {
    ASSERTMSG(!(m_state & FLAG_ENTER_VARA), "!m_state.TestBits(FLAG_ENTER_VARA)");
    UiTellServices(true);
    // Set after the services have been told, so an Advance made from within a service's start
    // still does nothing.
    m_state |= FLAG_ENTER_VARA;
}

// Tells the animation service alone that play starts and leaves m_state as it is, so it neither
// needs nor replaces EnterVara.
void CContext::PlayStateHook() {
    if (s_hooks.servicePlay)
        s_hooks.servicePlay(UI_SERVICE_ANIMATION, true);
}

void CContext::StartUp() {
    if (m_state & FLAG_STARTED)
        return;
    m_state |= FLAG_STARTED;
    if (CPrefContext* prefs = PrefContextGet()) {
        prefs->AddNotify(this);
        // Recorded only when a preference context was there to register with; otherwise the later
        // removal finds the bit clear and does nothing.
        m_state |= FLAG_PREF_LISTENING;
    }
    if (s_hooks.serviceRun)
        s_hooks.serviceRun(UI_SERVICE_PVP_SERVER_FILTER_PREFS, true);
}

void CContext::ShutDown() {
    if (!(m_state & FLAG_STARTED))
        return;
    // Must be cleared before the call below, which keeps the listener for as long as this bit is
    // set.
    m_state &= ~FLAG_STARTED;
    RemovePrefListenerIfDone();
    if (s_hooks.serviceRun)
        s_hooks.serviceRun(UI_SERVICE_PVP_SERVER_FILTER_PREFS, false);
}

// The listener stays until both the context's ShutDown and the interface's
// shutdown have run; whichever comes last removes it.
void CContext::RemovePrefListenerIfDone() {
    // Test and removal happen under one lock, so two overlapping callers cannot both remove the
    // listener.
    CCriticalSectionScope scope(m_lock);
    // With state 14 (started 2, initialized 4, listening 8), ShutDown leaves 12: bit 4 still holds
    // the listener. Once that is cleared too, 8 remains and the listener goes.
    if ((m_state & FLAG_PREF_LISTENING) && !(m_state & (FLAG_STARTED | FLAG_VARA_INITIALIZE))) {
        if (CPrefContext* prefs = PrefContextGet())
            prefs->RemoveNotify(this);
        // Cleared even when the preference context is already gone, so a later call does not try
        // again.
        m_state &= ~FLAG_PREF_LISTENING;
    }
}

void CContext::DyeHook() {}

// Flag 16 keeps the e-mail and provider, flag 17 the password hash. The test includes flag
// overrides. Only the memory is cleared here: no location is marked dirty.
void CContext::ClearUnrememberedLogin() {
    if (!IsUiFlagSet(16)) {
        m_email.Clear();
        m_provider.Clear();
    }
    if (!IsUiFlagSet(17))
        m_passwordHash.Clear();
}

// Adding a listener twice has no effect, so it hears each change once.
void CContext::AddNotify(IUiManagerNotify* notify) {
    if (!m_notify.IsRegistered(notify))
        m_notify.Add(notify);
}

void CContext::RemoveNotify(IUiManagerNotify* notify) { m_notify.Remove(notify); }

void CContext::OnViewChanged(uint32_t, uint32_t newView) {
    if (newView == View::VIEW_CHAR_SELECT)
        ApplyCharacterDefaults();
}

// ---- Interface options ----

void CContext::SetUiScale(uint32_t value) {
    // The result is not used: the hook and the listeners below run even when the scale stays the
    // same.
    Store(&m_uiScale, value, PREF_LOCATION_LOCAL, 0);
    // The scale counts from 1 and the frame layer's size from 0, so scale 1 gives size 0. The cast
    // comes before the subtraction so that scale 0 gives -1 instead of wrapping to a huge unsigned
    // number.
    if (s_hooks.setInterfaceSize)
        s_hooks.setInterfaceSize(static_cast<int32_t>(m_uiScale) - 1);
    Notify(&IUiManagerNotify::OnUiScaleSet);
}

// Listeners are told even when the value is unchanged, whereas SetStreamingMode below tells them
// only of a real change.
void CContext::SetClockMode(uint32_t value) {
    Store(&m_clockMode, value, PREF_LOCATION_ACCOUNT, 0);
    Notify(&IUiManagerNotify::OnClockModeChanged);
}

void CContext::SetStreamingMode(uint32_t value) {
    if (Store(&m_streamingMode, value, PREF_LOCATION_LOCAL, 0))
        Notify(&IUiManagerNotify::OnStreamingModeChanged);
}

void CContext::SetTerritory(uint32_t value) { Store(&m_territory, value, PREF_LOCATION_LOCAL, 0); }

void CContext::SetLanguageText(uint32_t value) {
    if (Store(&m_languageText, value, PREF_LOCATION_LOCAL, 0))
        Notify(&IUiManagerNotify::OnLanguageTextChanged);
}

void CContext::SetLanguageAudio(uint32_t value) {
    if (Store(&m_languageAudio, value, PREF_LOCATION_LOCAL, 0))
        Notify(&IUiManagerNotify::OnLanguageAudioChanged);
}

void CContext::SetAchievementSortOrder(uint32_t value) {
    Store(&m_achievementSortOrder, value, PREF_LOCATION_LOCAL, 0);
}

void CContext::SetAchWatchListSortOrder(uint32_t value) {
    Store(&m_achWatchListSortOrder, value, PREF_LOCATION_LOCAL, 0);
}

// ---- Remembered login ----

const char16_t* CContext::GetEmail() const { return TextOf(m_email); }
const char* CContext::GetCligateName() const { return TextOf(m_cligateName); }
const char16_t* CContext::GetProvider() const { return TextOf(m_provider); }

const char16_t* CContext::GetSquadIcon() const { return TextOf(m_squadIcon); }
void CContext::SetSquadIcon(const char16_t* name) { UiCopyText(&m_squadIcon, name ? name : u""); }

void CContext::SetEmail(const char16_t* email) {
    ASSERTMSG(email, "email");
    // Besides saving a needless mark, this return covers a caller passing back the pointer from
    // GetEmail: the texts are equal, so the array is never copied onto itself.
    if (std::u16string_view(GetEmail()) == email)
        return;
    UiCopyText(&m_email, email);
    MarkDirty(PREF_LOCATION_LOCAL, 1);
}

void CContext::SetCligateName(const char* hostname) {
    ASSERTMSG(hostname, "hostname");
    // The comparison is exact, so a host name that differs only in letter case counts as a change.
    if (std::strcmp(GetCligateName(), hostname) == 0)
        return;
    UiCopyText(&m_cligateName, hostname);
    MarkDirty(PREF_LOCATION_LOCAL, 0);
}

void CContext::SetProvider(const char16_t* provider) {
    ASSERTMSG(provider, "provider");
    if (std::u16string_view(GetProvider()) == provider)
        return;
    UiCopyText(&m_provider, provider);
    MarkDirty(PREF_LOCATION_LOCAL, 1);
}

void CContext::SetVaraDatacenter(uint32_t value) { Store(&m_varaDatacenter, value, PREF_LOCATION_LOCAL, 0); }
void CContext::SetPasswordVersion(uint32_t value) { Store(&m_passwordVersion, value, PREF_LOCATION_LOCAL, 1); }

namespace {
// The counts are compared first, so memcmp never reads past the shorter side. A count of 0 skips
// memcmp, which must not be given null pointers, so an empty value may come with a null pointer.
bool SameBytes(const TArray<uint8_t>& stored, const uint8_t* bytes, unsigned count) {
    return stored.Count() == count && (count == 0 || std::memcmp(stored.Data(), bytes, count) == 0);
}
}  // namespace

void CContext::SetPasswordHash(const uint8_t* bytes, unsigned count) {
    if (SameBytes(m_passwordHash, bytes, count))
        return;
    m_passwordHash.Assign(bytes, count);
    MarkDirty(PREF_LOCATION_LOCAL, 0);
}

void CContext::SetEncryptedPass(const uint8_t* bytes, unsigned count) {
    if (SameBytes(m_encryptedPass, bytes, count))
        return;
    m_encryptedPass.Assign(bytes, count);
    MarkDirty(PREF_LOCATION_LOCAL, 0);
}

// ---- The character's interface state ----

void CContext::SetInventoryBagState(uint32_t value) {
    if (Store(&m_inventoryBagState, value, PREF_LOCATION_CHARACTER, 1))
        Notify(&IUiManagerNotify::OnInventoryBagStateChanged);
}

// The index must be 0 to 7; the same holds for the setter.
uint32_t CContext::GetDyeFavorite(unsigned index) const {
    ASSERT(index < UI_DYE_FAVORITES);
    return m_dyeFavorites[index];
}

void CContext::SetDyeFavorite(unsigned index, uint32_t value) {
    ASSERT(index < UI_DYE_FAVORITES);
    Store(&m_dyeFavorites[index], value, PREF_LOCATION_CHARACTER, 1);
}

// ---- The camera ----

void CContext::ResetCameraOptions() {
    // The camera setters used here only store, so the live camera learns its rotation factor and
    // field of view through the two hooks in this method.
    if (s_hooks.setCameraRotationFactor)
        s_hooks.setCameraRotationFactor(1.0f);
    SetCameraRotation(100.0f);
    SetCameraShift(0);
    // This and the next value are the upper ends of their reported ranges, 0 to 20 and 0 to 24.
    // Read back as floats they are 20 / 40 = 0.5 and 24 / 40 = 0.6.
    SetCameraShiftVertical(20);
    SetCameraShiftVerticalNear(24);
    SetCameraOcclusionDetection(1);
    SetCameraDollySensitivity(6);
    SetCameraFov(50);
    // The same angle as the 50 degrees just stored, in radians: 50 * pi / 180 = 0.872665.
    if (s_hooks.setCameraFov)
        s_hooks.setCameraFov(0.872665f);
    // Unlike the options above, each flag call notifies the listeners even if nothing changes, so
    // one reset sends five flag notices.
    SetUiFlag(15, false);
    SetUiFlag(4, true);
    SetUiFlag(5, false);
    SetUiFlag(43, true);
    SetUiFlag(42, false);
}

void CContext::GetCameraDistanceRange(float (*range)[2]) { (*range)[0] = 100.0f, (*range)[1] = 600.0f; }
// Stores the distance as given; the range above is only reported, so a caller that wants it kept
// must clamp first.
void CContext::SetCameraDistance(float value) { Store(&m_cameraDistance, value, PREF_LOCATION_ACCOUNT, 0); }

// While the server's flag 31 is set the camera options take fixed values;
// the stored ones stay as they are.
uint32_t CContext::GetCameraDollySensitivity() const { return ConfigFlag31() ? 6 : m_cameraDollySensitivity; }
void CContext::SetCameraDollySensitivity(uint32_t value) {
    Store(&m_cameraDollySensitivity, value, PREF_LOCATION_ACCOUNT, 0);
}
// While flag 31 is set, this reads false and flag 42 reads true, the opposite of what
// ResetCameraOptions stores, and flag overrides have no effect on either.
bool CContext::GetCameraFlag43() const { return ConfigFlag31() ? false : IsUiFlagSet(43); }
bool CContext::GetCameraFlag42() const { return ConfigFlag31() ? true : IsUiFlagSet(42); }
uint32_t CContext::GetCameraFov() const { return ConfigFlag31() ? 50 : m_cameraFov; }
void CContext::GetCameraFovRange(uint32_t (*range)[2]) { (*range)[0] = 25, (*range)[1] = 70; }
void CContext::SetCameraFov(uint32_t value) { Store(&m_cameraFov, value, PREF_LOCATION_ACCOUNT, 0); }
void CContext::GetCameraRotationRange(float (*range)[2]) { (*range)[0] = 50.0f, (*range)[1] = 200.0f; }
void CContext::SetCameraRotation(float value) { Store(&m_cameraRotation, value, PREF_LOCATION_ACCOUNT, 0); }
// The fixed value is 0 although the reset stores 1; the fixed field of view and dolly sensitivity
// do equal their reset values.
uint32_t CContext::GetCameraOcclusionDetection() const { return ConfigFlag31() ? 0 : m_cameraOcclusionDetection; }
void CContext::SetCameraOcclusionDetection(uint32_t value) {
    Store(&m_cameraOcclusionDetection, value, PREF_LOCATION_ACCOUNT, 0);
}
// False while the fixed values apply. Distance, rotation and the shifts have no fixed value: their
// getters go on returning the stored number.
bool CContext::IsCameraOptionAllowed() const { return !ConfigFlag31(); }

// The ranges the camera adapter is given are narrower than what the chunk
// can hold; the chunk keeps -20..20 and 0..40.
void CContext::GetCameraShiftRange(int32_t (*range)[2]) { (*range)[0] = 0, (*range)[1] = 0; }
void CContext::SetCameraShift(int32_t value) { Store(&m_cameraShift, value, PREF_LOCATION_ACCOUNT, 0); }
// The inverse of GetCameraShiftFloat, in steps of 1/20. The cast cuts toward zero: 0.57 becomes
// 11.4, is stored as 11 and reads back as 0.55.
void CContext::SetCameraShiftFloat(float value) { SetCameraShift(static_cast<int32_t>(value * 20.0f)); }
void CContext::GetCameraShiftVerticalRange(int32_t (*range)[2]) { (*range)[0] = 0, (*range)[1] = 20; }
void CContext::SetCameraShiftVertical(int32_t value) {
    Store(&m_cameraShiftVertical, value, PREF_LOCATION_ACCOUNT, 0);
}
// The vertical shifts use steps of 1/40, so 0.5 is stored as 20. The factor must stay equal to the
// divisor in the matching float getter.
void CContext::SetCameraShiftVerticalFloat(float value) {
    SetCameraShiftVertical(static_cast<int32_t>(value * 40.0f));
}
void CContext::GetCameraShiftVerticalNearRange(int32_t (*range)[2]) { (*range)[0] = 0, (*range)[1] = 24; }
void CContext::SetCameraShiftVerticalNear(int32_t value) {
    Store(&m_cameraShiftVerticalNear, value, PREF_LOCATION_ACCOUNT, 0);
}
void CContext::SetCameraShiftVerticalNearFloat(float value) {
    SetCameraShiftVerticalNear(static_cast<int32_t>(value * 40.0f));
}

void CContext::GetCombatLogDefaultColor(UiColor* out, unsigned logType) {
    ASSERTMSG(logType < UI_COMBAT_LOG_TYPES, "logType < UI_COMBAT_LOG_TYPES");
    UiConstCombatLogTypeColor(out, logType);
}

void CContext::SetCombatLogColor(unsigned logType, UiColor color) {
    ASSERTMSG(logType < UI_COMBAT_LOG_TYPES, "logType < UI_COMBAT_LOG_TYPES");
    // Colours are compared member by member, so a change of alpha alone is also stored and marked.
    Store(&m_combatLogColors[logType], color, PREF_LOCATION_ACCOUNT, 1);
}

// ---- Game options ----

uint32_t CContext::GetTeamColorMode() const {
    // An override of 0 to 2 wins over the player's choice, and UI_TEAM_COLOR_NONE (3) or above
    // means no override. With mode 1 stored, override 2 gives 2 and override 3 gives 1.
    return m_teamColorOverride < UI_TEAM_COLOR_NONE ? m_teamColorOverride : m_teamColorMode;
}

void CContext::SetTeamColorMode(uint32_t value) {
    if (Store(&m_teamColorMode, value, PREF_LOCATION_ACCOUNT, 0))
        Notify(&IUiManagerNotify::OnTeamColorChanged);
}

// Does not go through Store, so no location is marked and the player's own mode stays untouched
// beneath the override.
void CContext::SetTeamColorOverride(uint32_t value) {
    if (m_teamColorOverride == value)
        return;
    m_teamColorOverride = value;
    Notify(&IUiManagerNotify::OnTeamColorChanged);
}

void CContext::SetTeamScaleMode(uint32_t value) {
    if (Store(&m_teamScaleMode, value, PREF_LOCATION_ACCOUNT, 0))
        Notify(&IUiManagerNotify::OnTeamScaleChanged);
}

void CContext::SetGroundTargetingMode(uint32_t value) {
    Store(&m_groundTargetingMode, value, PREF_LOCATION_ACCOUNT, 0);
}

void CContext::SetGuildClaimValue(uint32_t value) {
    if (Store(&m_guildClaim, value, PREF_LOCATION_ACCOUNT, 1))
        Notify(&IUiManagerNotify::OnGuildClaimChanged);
}

void CContext::SetGuildRosterFilter(uint32_t value) {
    if (Store(&m_guildRosterFilter, value, PREF_LOCATION_ACCOUNT, 1))
        Notify(&IUiManagerNotify::OnGuildRosterFilterChanged);
}

// Sends no notice, while the second value does. A caller changing both should set this one first,
// so that listeners find both in place.
void CContext::SetBuildTemplateFirst(uint32_t value) { Store(&m_buildTemplate[0], value, PREF_LOCATION_ACCOUNT, 1); }

void CContext::SetBuildTemplateSecond(uint32_t value) {
    if (Store(&m_buildTemplate[1], value, PREF_LOCATION_ACCOUNT, 1))
        Notify(&IUiManagerNotify::OnBuildTemplateChanged);
}

void CContext::SetPvpServerFilter(uint32_t value) {
    if (Store(&m_pvpServerFilter, value, PREF_LOCATION_ACCOUNT, 1))
        Notify(&IUiManagerNotify::OnPvpServerFilterChanged);
}

// The notice goes out even when the bits are the same as before.
void CContext::SetWorldMapFilterBits(uint32_t value) {
    Store(&m_worldMapFilterBits, value, PREF_LOCATION_ACCOUNT, 1);
    Notify(&IUiManagerNotify::OnWorldMapFilterChanged);
}

// What is stored here is read back by GetWvwSimpleFloaterModeStored; GetWvwSimpleFloaterMode
// answers 2 whatever is set.
void CContext::SetWvwSimpleFloaterMode(uint32_t value) {
    if (Store(&m_wvwSimpleFloaterMode, value, PREF_LOCATION_ACCOUNT, 0))
        Notify(&IUiManagerNotify::OnWvwFloaterModeChanged);
}

void CContext::SetContentDirectionMode(uint32_t value) {
    if (Store(&m_contentDirectionMode, value, PREF_LOCATION_ACCOUNT, 0))
        Notify(&IUiManagerNotify::OnContentDirectionChanged);
}

uint32_t CContext::GetTrackedAchievement(unsigned index) const {
    ASSERT(index < UI_ACHIEVEMENTS);
    return m_achievements[index];
}

// The index must be 0 to 19. No listener is told, so code showing the tracked achievements has to
// read them again itself.
void CContext::SetTrackedAchievement(unsigned index, uint32_t id) {
    ASSERT(index < UI_ACHIEVEMENTS);
    Store(&m_achievements[index], id, PREF_LOCATION_ACCOUNT, 1);
}

// ---- The UI flags ----

bool CContext::IsUiFlagSet(unsigned flag) const {
    // An on override adds the flag, an off override removes it, and with neither the stored bit
    // decides. A stored flag with its off bit set therefore reads false, and an unstored one with
    // its on bit set reads true.
    const uint64_t bit = UiFlagBit(flag);
    return ((m_flagsStored | m_flagsOn) & ~m_flagsOff & bit) != 0;
}

bool CContext::IsUiFlagStored(unsigned flag) const { return (m_flagsStored & UiFlagBit(flag)) != 0; }

// A flag set to the value it has still marks its chunk and tells the
// listeners: panels use the call to re-read the flag.
void CContext::SetUiFlag(unsigned flag, bool value) {
    ASSERTMSG(flag < UI_FLAGS, "flag < UI_FLAGS");
    const uint64_t bit = UiFlagBit(flag);
    m_flagsStored = value ? m_flagsStored | bit : m_flagsStored & ~bit;
    EPrefLocation location;
    // A flag listed in no location table is kept in memory only: nothing is marked, but the
    // listeners still hear of it.
    if (UiFlagLocation(flag, &location))
        MarkDirty(location, 1);
    // Passes the stored value. While an override is active, IsUiFlagSet may answer differently.
    Notify(&IUiManagerNotify::OnUiFlagChanged, flag, value);
}

// Each branch clears the opposite mask, so a flag is never forced on and off at once. The stored
// bit is not touched and no location is marked, so the player's choice returns when the override
// is cleared.
void CContext::SetUiFlagOverride(unsigned flag, bool on) {
    ASSERTMSG(flag < UI_FLAGS, "flag < UI_FLAGS");
    const uint64_t bit = UiFlagBit(flag);
    if (on) {
        m_flagsOn |= bit;
        m_flagsOff &= ~bit;
    } else {
        m_flagsOn &= ~bit;
        m_flagsOff |= bit;
    }
    Notify(&IUiManagerNotify::OnUiFlagChanged, flag, on);
}

void CContext::ClearUiFlagOverride(unsigned flag) {
    ASSERTMSG(flag < UI_FLAGS, "flag < UI_FLAGS");
    const uint64_t bit = UiFlagBit(flag);
    m_flagsOn &= ~bit;
    m_flagsOff &= ~bit;
    // With both override bits gone the stored bit is the effective value again, so that is what
    // listeners are given.
    Notify(&IUiManagerNotify::OnUiFlagChanged, flag, IsUiFlagStored(flag));
}

}  // namespace Ui

// Null before UiStartup and again after the exit step, so callers must be ready for null.
Ui::CContext* UiContextGet() { return Ui::s_context; }

const char16_t* UiContextGetSquadIcon() { return Ui::s_context ? Ui::s_context->GetSquadIcon() : u""; }
void UiContextSetSquadIcon(const char16_t* name) {
    if (Ui::s_context)
        Ui::s_context->SetSquadIcon(name);
}

namespace {
// The content guide keeps its override guide in the content-direction
// values: the guide record's id and the seconds it was chosen for.
class CGuideOverrideStore final : public CharClient::IContentGuideOverrideStore {
public:
    uint32_t GetOverrideGuideId() const override {
        return Ui::s_context ? Ui::s_context->GetUnsaved(Ui::CContext::UNSAVED_CONTENT_DIRECTION) : 0;
    }
    float GetOverrideSeconds() const override {
        return Ui::s_context ? Ui::s_context->GetContentDirectionFloat() : 0.0f;
    }
    // Guide id and seconds belong together and are written as a pair. They go into unsaved fields,
    // so they last only as long as the context, and without one the call is dropped.
    void StoreOverride(uint32_t guideId, float seconds) override {
        if (!Ui::s_context)
            return;
        Ui::s_context->SetUnsaved(Ui::CContext::UNSAVED_CONTENT_DIRECTION, guideId);
        Ui::s_context->SetContentDirectionFloat(seconds);
    }
};
// Has no state of its own and looks up the context on each call, so one object with a fixed
// address serves every context in turn.
CGuideOverrideStore s_guideOverrideStore;
}  // namespace

// A second call returns at once, so it neither replaces a live context nor registers another exit
// step.
void UiStartup() {
    if (Ui::s_context)
        return;
    Ui::s_context = MemNew<Ui::CContext>(MemCategoryGetUI());
    CharClient::CharCliSetContentGuideOverrideStore(&s_guideOverrideStore);
    StartupRegisterExit([] {
        // Takes the store out only if it is still this one; a store that someone else installed
        // since then stays.
        if (CharClient::CharCliGetContentGuideOverrideStore() == &s_guideOverrideStore)
            CharClient::CharCliSetContentGuideOverrideStore(nullptr);
        MemDelete(Ui::s_context);
        Ui::s_context = nullptr;
    });
}

// Registers no exit step. The one from UiStartup, if that ran, reads s_context when it runs and so
// deletes the new context. Listeners registered with the old context are not carried over.
void UiReset() {
    MemDelete(Ui::s_context);
    Ui::s_context = MemNew<Ui::CContext>(MemCategoryGetUI());
    CharClient::CharCliSetContentGuideOverrideStore(&s_guideOverrideStore);
    // Code that needs hooks has to call UiSetHooks again after a reset.
    Ui::s_hooks = {};
}
