/*
 * Polls IDvWorld for the game's state and turns it into decoded texts and counters that the
 * display device reads back through IDvHost. Texts arrive by asynchronous decodes: a request
 * record with the context and an index or chat key goes out as the callback's parameter, and the
 * callback files the text under it. The records belong to the context, so a decode has to be
 * cancelled before its record goes away. Advance sets the order of a frame: waiting texts, the
 * character, world-versus-world, the device's update, then the release of the images it locked.
 */
#include "Vara/World/Device/DvContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Text/TextApi.h"
#include "Engine/Text/TextDecode.h"
#include "Vara/World/Device/LgDevice.h"

namespace Device {

namespace {

DvContext* s_deviceContext = nullptr;

// Slots decoded once from a text of their own; the others are filled as the
// game changes.
constexpr uint32_t STATIC_TEXTS[TEXT_RESOLVE_TYPES] = {
    0, 57215, 57216, 577460, 181477, 297273, 317956, 0, 318212, 318213, 318214, 318215, 0, 318447, 0};

// The world-versus-world teams in the device's order (blue, green, red).
constexpr uint32_t s_teams[WVW_TEAMS] = {2, 3, 1};

// Compares a 64-bit key kept in two halves: the low half counts only when the high halves are
// equal. So (high 0, low 0xFFFFFFFF) comes before (high 1, low 0).
bool KeyLess(const DvChatLine& a, const DvChatLine& b) {
    return a.keyHigh != b.keyHigh ? a.keyHigh < b.keyHigh : a.keyLow < b.keyLow;
}

}  // namespace

// The world is kept as a plain pointer and is still used by the destructor to unlock images, so it
// has to outlive the context.
DvContext::DvContext(IDvWorld* world) : m_world(world) {
    ASSERT(world);
    // The chat never holds more than this many lines, so inserting one never moves the storage.
    m_chat.reserve(DV_CHAT_LINES);
    // Each slot has one record for its whole life. Its address is the callback's parameter and
    // also what a cancel names, so a slot has at most one decode under way.
    for (unsigned i = 0; i < TEXT_RESOLVE_TYPES; ++i)
        m_slotRequests[i] = {this, i};
    for (unsigned i = 0; i < WVW_TEAMS; ++i)
        m_teamRequests[i] = {this, i};
    // Made last, because the device is handed this context and may find the chat storage and the
    // request records ready.
    m_device = std::make_unique<LgDevice>(this);
}

DvContext::~DvContext() {
    // The device was given a pointer to this context, so it goes first, while the texts and the
    // chat are still whole.
    m_device.reset();
    for (auto& request : m_chatRequests)
        TextDecodeCancel(&ChatDecoded, request.get());
    // A slot that already holds text may be decoded again (a level change,
    // the timer): every slot's request is cancelled.
    for (unsigned i = 0; i < TEXT_RESOLVE_TYPES; ++i)
        TextDecodeCancel(&SlotDecoded, &m_slotRequests[i]);
    for (unsigned i = 0; i < WVW_TEAMS; ++i)
        TextDecodeCancel(&TeamDecoded, &m_teamRequests[i]);
    // Comes after the device is gone, so nothing can add another lock behind it.
    ReleaseLocks();
}

void DvContext::Invalidate(uint32_t bits) { m_device->Invalidate(bits); }

// Starts a new text for a slot. The earlier decode is cancelled first, so that an older result
// can't overwrite a newer one.
void DvContext::Decode(unsigned slot, TextCoded coded) {
    TextDecodeCancel(&SlotDecoded, &m_slotRequests[slot]);
    // Before the strings are there the text waits for them.
    if (!TextGetSource()) {
        // The words are copied, as the caller's may not last until a later frame. The count
        // includes the terminator, so even a text of no words leaves a string that is not empty,
        // which is what Advance looks for. A second text for the slot replaces the first.
        m_pendingSlots[slot].assign(coded.words, StrLen(coded.words) + 1);
        return;
    }
    // Ends the wait; otherwise Advance would start the same decode again every frame.
    m_pendingSlots[slot].clear();
    TextDecodeAsync(coded, &SlotDecoded, &m_slotRequests[slot]);
}

void DvContext::SlotDecoded(void* param, const char16_t* text) {
    auto* request = static_cast<SlotRequest*>(param);
    ASSERT(request->slot < TEXT_RESOLVE_TYPES);
    request->context->m_texts[request->slot] = text;
}

void DvContext::TeamDecoded(void* param, const char16_t* text) {
    auto* request = static_cast<SlotRequest*>(param);
    ASSERT(request->slot < WVW_TEAMS);
    request->context->m_teamTexts[request->slot] = text;
    // The redraw that UpdateWvw asks for may come before this text is there, so it is asked for
    // again on arrival.
    request->context->Invalidate(DV_INVALIDATE_WVW);
}

void DvContext::ChatDecoded(void* param, const char16_t* text) {
    auto* request = static_cast<ChatRequest*>(param);
    DvContext* self = request->context;
    // The search for the line below needs the key after the request has been destroyed.
    const uint32_t keyLow = request->keyLow, keyHigh = request->keyHigh;
    for (auto it = self->m_chatRequests.begin(); it != self->m_chatRequests.end(); ++it)
        if (it->get() == request) {
            self->m_chatRequests.erase(it);  // request is gone from here on
            break;
        }
    // The line is looked up by key, since sorting moves lines about in the vector. The test for an
    // empty text passes over a line with the same key that already has its words.
    for (DvChatLine& line : self->m_chat)
        if (line.keyLow == keyLow && line.keyHigh == keyHigh && line.text.empty()) {
            line.text = text;
            self->Invalidate(DV_INVALIDATE_CHAT);
            return;
        }
}

void DvContext::CancelChat(uint32_t keyLow, uint32_t keyHigh) {
    for (auto it = m_chatRequests.begin(); it != m_chatRequests.end(); ++it)
        if ((*it)->keyLow == keyLow && (*it)->keyHigh == keyHigh) {
            // Cancelled before the erase, as the decoder still holds the record's address.
            TextDecodeCancel(&ChatDecoded, it->get());
            m_chatRequests.erase(it);
            return;
        }
}

// Takes in a line of channel kinds 2 to 11 with its text still empty; ChatDecoded fills it in.
// Unlike slot texts, lines that come before the strings are there are dropped and not kept
// waiting.
void DvContext::OnChatLine(uint32_t channelKind, uint32_t keyLow, uint32_t keyHigh, TextCoded line) {
    if (channelKind < 2 || channelKind > 11 || line.IsEmpty() || !TextGetSource())
        return;
    DvChatLine entry;
    entry.keyLow = keyLow;
    entry.keyHigh = keyHigh;
    if (m_chat.size() < DV_CHAT_LINES) {
        // The upper bound puts a line behind those with an equal key, so they stay in order of
        // arrival.
        m_chat.insert(std::upper_bound(m_chat.begin(), m_chat.end(), entry, KeyLess), entry);
    } else {
        // The line with the lowest key makes room.
        DvChatLine& first = m_chat.front();
        // An empty text is taken as a decode still under way. It is cancelled by the old key, so
        // this has to come before the key is overwritten.
        if (first.text.empty())
            CancelChat(first.keyLow, first.keyHigh);
        first.text.clear();
        first.keyLow = keyLow;
        first.keyHigh = keyHigh;
        // The new line has taken over the front element, and the sort moves it to where its key
        // belongs.
        std::sort(m_chat.begin(), m_chat.end(), KeyLess);
    }
    // Each request is allocated on its own so that its address holds when the vector grows or an
    // earlier one is erased.
    m_chatRequests.push_back(std::make_unique<ChatRequest>(ChatRequest{this, keyLow, keyHigh}));
    TextDecodeAsync(line, &ChatDecoded, m_chatRequests.back().get());
}

// Builds slot 7 from the inside out: the profession's name, wrapped in a form text unless the form
// is 2, then put beside the level. Without a profession the text has the level alone.
void DvContext::QueueCharacterType() {
    TextCoded profession = m_world->ProfessionName();
    const uint32_t form = m_world->CharacterForm();
    const TextParam level = TextParam::Number(TEXT_PARAM_NUMBER_FIRST, m_world->CharacterLevel());
    if (profession.IsEmpty()) {
        Decode(7, TextEncodeStrWithParams(DV_TEXT_CHARACTER_TYPE, {level}));
        return;
    }
    if (form != 2)
        profession = TextEncodeStrWithParams(form == 0 ? DV_TEXT_FORM_0 : DV_TEXT_FORM_OTHER,
                                             {TextParam::Coded(TEXT_PARAM_CODED_FIRST, profession)});
    Decode(7, TextEncodeStrWithParams(DV_TEXT_CHARACTER_TYPE,
                                      {level, TextParam::Coded(TEXT_PARAM_CODED_FIRST, profession)}));
}

void DvContext::QueueMapName() {
    TextCoded name = m_world->MapName();
    if (name.IsEmpty())
        name = TextEncodeStr(DV_TEXT_NO_MAP_NAME);
    Decode(0, TextEncodeStrWithParams(DV_TEXT_MAP_COMPLETION, {TextParam::Coded(TEXT_PARAM_CODED_FIRST, name)}));
}

void DvContext::RegisterCharacter() {
    m_device->OnCharacterAvailable();
    m_hasCharacter = true;
    // Level and health are noted here so that the comparisons later in the same Advance do not
    // take the new character's values for a change.
    m_level = m_world->CharacterLevel();
    m_health = m_world->Health();
    QueueCharacterType();
    QueueMapName();
}

void DvContext::OnLevelChanged() {
    if (!m_hasCharacter)
        return;
    QueueCharacterType();
    Invalidate(DV_INVALIDATE_STATS);
}

// Refreshes the timer, the tier bonus and the team scores, each only when its own source has
// changed, since this runs every frame on a world-versus-world map.
void DvContext::UpdateWvw() {
    const uint32_t ms = m_world->WvwCountdownMs();
    // Whole seconds, rounded down: 125999 ms gives 2 minutes and 5 seconds, shown as "02:05". Both
    // fields start at -1, so the first call always makes a text.
    const int minutes = static_cast<int>(ms / 60000), seconds = static_cast<int>(ms % 60000 / 1000);
    if (minutes != m_minutes || seconds != m_seconds) {
        m_minutes = minutes;
        m_seconds = seconds;
        char16_t literal[16];
        char narrow[16];
        std::snprintf(narrow, sizeof narrow, "%02d:%02d", minutes % 100, seconds);
        // Widens the digits one by one. The assignment comes before the test, so the terminator is
        // copied too.
        for (unsigned i = 0; i < sizeof narrow; ++i)
            if (!(literal[i] = static_cast<char16_t>(narrow[i])))
                break;
        Decode(14, TextEncodeStrWithParams(DV_TEXT_WVW_TIMER,
                                           {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(literal))}));
        Invalidate(DV_INVALIDATE_WVW);
    }
    const void* tier = m_world->LastCompletedTier();
    // The tier is compared by address only. An empty slot 12 also lets the block run, so a bonus
    // that had no text at first is picked up later.
    if (tier != m_lastTier || m_texts[12].empty()) {
        m_lastTier = tier;
        uint32_t start = 0, end = 0;
        float bonus = 0.0f;
        TextCoded bonusName;
        // The bonus is rounded to a whole number, halves upwards: 2.5 shows as 3.
        if (m_world->ScoreTier(&start, &end, &bonus, &bonusName) && !bonusName.IsEmpty())
            Decode(12, TextEncodeStrWithParams(
                           DV_TEXT_WVW_BONUS,
                           {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, static_cast<uint32_t>(std::lround(bonus))),
                            TextParam::Coded(TEXT_PARAM_CODED_FIRST, bonusName)}));
        Invalidate(DV_INVALIDATE_WVW);
    }
    uint32_t scores[WVW_TEAMS];
    bool changed = false;
    for (unsigned team = 0; team < WVW_TEAMS; ++team) {
        ASSERT(team < sizeof s_teams / sizeof s_teams[0]);
        scores[team] = m_world->TeamScore(s_teams[team]);
        // The stored scores are 64 bits wide and start at -1, which no 32-bit score equals, so
        // even a first score of 0 counts as a change.
        changed = changed || scores[team] != m_scores[team];
    }
    // Leaves before the scores are stored: while the strings are missing the change stays open and
    // is found again in a later frame.
    if (!changed || !TextGetSource())
        return;
    // One changed score renews the texts of all teams that have a world.
    for (unsigned team = 0; team < WVW_TEAMS; ++team) {
        m_scores[team] = scores[team];
        if (!m_world->TeamHasWorld(s_teams[team]))
            continue;
        const TextCoded name = m_world->TeamName(s_teams[team]);
        // The pieces are joined as name, colon, number; without a name the text starts at the
        // colon.
        TextCoded text = TextEncodeStrWithParams(
            DV_TEXT_LITERAL, {TextParam::Literal(TEXT_PARAM_LITERAL_FIRST, TextLiteral(u":"))});
        if (!name.IsEmpty())
            text = TextAppendCoded(name, text);
        text = TextAppendStrWithParams(text, DV_TEXT_NUMBER, {TextParam::Number(TEXT_PARAM_NUMBER_FIRST, scores[team])});
        TextDecodeCancel(&TeamDecoded, &m_teamRequests[team]);
        TextDecodeAsync(text, &TeamDecoded, &m_teamRequests[team]);
    }
}

void DvContext::ReleaseLocks() {
    for (unsigned image : m_fileLocks)
        m_world->UnlockImage(image);
    m_fileLocks.clear();
}

void DvContext::Advance(uint32_t elapsedMs) {
    // Locks last for one Advance only: the device takes them through GetImage during its update
    // and they are released at the end.
    ASSERT(m_fileLocks.empty());
    if (TextGetSource())
        for (unsigned slot = 0; slot < TEXT_RESOLVE_TYPES; ++slot)
            if (!m_pendingSlots[slot].empty()) {
                // Decode clears the waiting string before it hands the words on, so it has to be
                // given a copy.
                const std::u16string words = m_pendingSlots[slot];
                Decode(slot, TextCoded(words.c_str()));
            }
    const bool controlled = m_world->HasControlledCharacter();
    if (m_hasCharacter && !controlled) {
        m_device->OnCharacterLost();
        m_hasCharacter = false;
    } else if (!m_hasCharacter && controlled) {
        RegisterCharacter();
    }
    if (m_hasCharacter) {
        // The character's level and health, as the character reports them.
        const uint32_t level = m_world->CharacterLevel();
        if (level != m_level) {
            m_level = level;
            OnLevelChanged();
        }
        const float health = m_world->Health();
        if (health != m_health) {
            m_health = health;
            OnHealthChanged();
        }
    }
    // Runs before the device's update, so the device draws this frame's scores and timer.
    if (m_hasCharacter && IsInWvw())
        UpdateWvw();
    m_device->Update(elapsedMs);
    ReleaseLocks();
}

// An image can be locked once per frame; asking again before the release gives null. The pixels
// are valid until Advance releases the locks.
const uint8_t* DvContext::GetImage(unsigned image, uint32_t* byteCount, uint32_t dims[2], uint32_t* pitch) {
    ASSERT(image < DEVICE_IMAGES);
    ASSERT(byteCount);
    ASSERT(dims);
    ASSERT(pitch);
    ASSERT(!m_fileLocks.count(image));
    if (image >= DEVICE_IMAGES || m_fileLocks.count(image))
        return nullptr;
    const uint8_t* pixels = m_world->LockImage(image, byteCount, dims, pitch);
    // Only a lock that succeeded is noted, so that each unlock has its lock.
    if (pixels)
        m_fileLocks.insert(image);
    return pixels;
}

// Points into the context's own list, which the next OnChatLine changes. Lines still being decoded
// are included with an empty text.
const DvChatLine* DvContext::GetChatLines(unsigned* count) {
    ASSERT(count);
    *count = static_cast<unsigned>(m_chat.size());
    return m_chat.data();
}

// Adds up the counts of all value kinds before dividing, so larger kinds weigh more: 3 of 10 and 1
// of 2 give 4 of 12, about 0.33, not the average of 0.4. Nothing to complete gives 0.
float DvContext::GetCompletionFraction(uint32_t completion) {
    uint32_t done = 0, total = 0;
    for (uint32_t value = 0; value < VALUE_TYPES; ++value) {
        done += GetCompletionDone(completion, value);
        total += GetCompletionTotal(completion, value);
    }
    return total ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
}

const char16_t* DvContext::GetCompletionName(uint32_t completion) {
    if (completion > DV_COMPLETION_WORLD) {
        ASSERT_NO_VALID_CASE(completion);
        return u"";
    }
    // The completion number is itself the slot: 0 is the line from QueueMapName, 1 a static text.
    return m_texts[completion].c_str();
}

uint32_t DvContext::GetCompletionDone(uint32_t completion, uint32_t value) {
    if (value >= VALUE_TYPES) {
        ASSERT_NO_VALID_CASE(value);
        return 0;
    }
    uint32_t done = 0, total = 0;
    m_world->Completion(completion, value, &done, &total);
    return done;
}

const char16_t* DvContext::GetValueName(uint32_t value) {
    if (value >= VALUE_TYPES) {
        ASSERT_NO_VALID_CASE(value);
        return u"";
    }
    // The value names start at slot 2, so value 3 reads slot 5.
    return m_texts[2 + value].c_str();
}

uint32_t DvContext::GetCompletionTotal(uint32_t completion, uint32_t value) {
    if (value >= VALUE_TYPES) {
        ASSERT_NO_VALID_CASE(value);
        return 0;
    }
    uint32_t done = 0, total = 0;
    m_world->Completion(completion, value, &done, &total);
    return total;
}

bool DvContext::IsInWvw() { return m_world->IsMapLoaded() && m_world->IsOnWvwMap(); }

uint32_t DvContext::GetWvwProgress() {
    uint32_t start = 0, end = 0;
    float bonus = 0.0f;
    TextCoded name;
    return m_world->ScoreTier(&start, &end, &bonus, &name) ? start : 0;
}

uint32_t DvContext::GetWvwProgressMax() {
    uint32_t start = 0, end = 0;
    float bonus = 0.0f;
    TextCoded name;
    return m_world->ScoreTier(&start, &end, &bonus, &name) ? end : 0;
}

// The reverse of s_teams, and to be changed together with it: team 3 stands at index 1 there, so
// it gives 1 here. A character without a team gives 3.
uint32_t DvContext::GetOwnWvwTeam() {
    ASSERTMSG(m_hasCharacter, "m_character");
    switch (m_world->CharacterWvwTeam()) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 1:
        return 2;
    default:
        return 3;
    }
}

const char16_t* DvContext::GetTeamScoreText(unsigned team) {
    ASSERT(team < WVW_TEAMS);
    return team < WVW_TEAMS ? m_teamTexts[team].c_str() : u"";
}

const char16_t* DvContext::GetCharacterName() {
    ASSERTMSG(m_hasCharacter, "m_character");
    const char16_t* name = m_world->CharacterName();
    return name ? name : u"";
}

uint32_t DvContext::GetStatValue(uint32_t stat) {
    switch (stat) {
    case DV_STAT_CRIT:
        return m_world->Attribute(2);
    case DV_STAT_DEFENSE:
        return m_world->Attribute(3);
    case DV_STAT_POWER:
        return m_world->Attribute(1);
    case DV_STAT_HEALTH: {
        const float health = m_world->Health();
        // Rounded up, so a character with 0.2 health left shows 1 and not 0. Zero, negative and
        // NaN values fail the test and give 0.
        return health > 0.0f ? static_cast<uint32_t>(std::ceil(health)) : 0;
    }
    default:
        ASSERT_NO_VALID_CASE(stat);
        return 0;
    }
}

const char16_t* DvContext::GetStatName(uint32_t stat) {
    ASSERT(stat < STAT_TYPES);
    return stat < STAT_TYPES ? m_texts[8 + stat].c_str() : u"";
}

void DvContextCreate(IDvWorld* world) {
    ASSERT(!s_deviceContext);
    if (s_deviceContext)
        return;
    s_deviceContext = MemNew<DvContext>(MemCategoryGetVara(), world);
    s_deviceContext->QueueStaticTexts();
}

// A zero in the table marks a slot filled elsewhere: 0 and 7 by the character, 12 and 14 by
// UpdateWvw.
void DvContext::QueueStaticTexts() {
    for (unsigned slot = 0; slot < TEXT_RESOLVE_TYPES; ++slot)
        if (STATIC_TEXTS[slot])
            Decode(slot, TextEncodeStr(STATIC_TEXTS[slot]));
}

void DvContextDestroy() {
    ASSERT(s_deviceContext);
    MemDelete(s_deviceContext);
    s_deviceContext = nullptr;
}

DvContext* DvContextGet() { return s_deviceContext; }

void DvContextAdvance(uint32_t elapsedMs) {
    if (s_deviceContext)
        s_deviceContext->Advance(elapsedMs);
}

}  // namespace Device
