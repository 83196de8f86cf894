// The scene context: chatter pacing, speakers, the chat copy and the two
// voice-over channels.

#include "Vara/World/Scene/ScnCliContext.h"

#include <cmath>

#include "Core/Common/Random.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/Time.h"

namespace SceneClient {

namespace {

// Decides whether a scene line is spoken and sends it out through the host. PlayLine is the common
// path: chatter must first pass PassesPacing, then the line goes to a character or a position and
// perhaps to chat. PlayCharacterChatter picks a random line from a character's set and feeds it to
// PlayLine. Pacing rests on m_pauses, an end time per voice file, and m_nextChatterMs, shared by
// every speaker. PlayVoice and StopVoice work apart from this, on a sound handle that the caller
// points to.
class CDefaultHost final : public ISceneHost {};
CDefaultHost s_defaultHost;

// The chance that a chatter line of the type is spoken: by the player's own
// character, and by anyone else.
struct Chance {
    float own, other;
};
// The chance is compared with a random roll, so type 200 with chance 0 is refused at every roll,
// while type 7 favours the player's own character two to one.
Chance ChanceOf(uint32_t lineType) {
    if (lineType == 1)
        return {0.25f, 0.25f};
    if (lineType == 6)
        return {0.3f, 0.3f};
    if (lineType == 7)
        return {1.0f, 0.5f};
    if (lineType >= 8 && lineType <= 199)
        return {1.0f, 1.0f};
    if (lineType == 200)
        return {0, 0};
    return {0.2f, 0.2f};
}

constexpr uint32_t LINE_TYPE_QUICK = 7;
// Line types 98 to 199 ignore both pauses (they still set them).
constexpr uint32_t LINE_TYPE_UNPACED_FIRST = 98;
constexpr uint32_t LINE_TYPE_UNPACED_LAST = 199;

}  // namespace

// The leading :: is needed; without it the method would call itself.
float ISceneHost::RandomFloat01() { return ::RandomFloat01(); }
uint32_t ISceneHost::RandomUnsigned() { return ::RandomUnsigned(); }

CContext::CContext() : m_host(&s_defaultHost) {}

CContext::~CContext() { StopVoices(); }

// Null brings back the default host, so m_host can be used without a null test.
void CContext::SetHost(ISceneHost* host) { m_host = host ? host : &s_defaultHost; }

uint32_t CContext::GetVoicePause(uint32_t voiceFile) const {
    auto* entry = const_cast<TSortedArray<uint32_t>&>(m_pauses).Find(voiceFile);
    return entry ? entry->value : 0;
}

// An expired pause goes when it is tested.
bool CContext::IsPaused(uint32_t voiceFile) {
    unsigned at = 0;
    auto* entry = m_pauses.Find(voiceFile, &at);
    if (!entry)
        return false;
    // The signed difference stays right when the millisecond clock wraps: an end at 0x10 seen at
    // 0xFFFFFFF0 is still 32 ms away.
    if (static_cast<int32_t>(entry->value - TimeGetMs()) > 0)
        return true;
    m_pauses.RemoveAt(at);
    return false;
}

bool CContext::PassesPacing(const SceneLine& line) {
    const uint32_t type = line.params->chatterLineType;
    const uint32_t controlled = m_host->GetControlledAgent();
    const Chance chance = ChanceOf(type);
    // Without a controlled agent no line counts as the player's own, not even one whose speaker is
    // 0.
    const bool own = controlled && controlled == line.speaker;
    // The roll comes before the pauses are touched, so a line that loses it holds nothing back.
    if (m_host->RandomFloat01() >= (own ? chance.own : chance.other))
        return false;
    const uint32_t voice = line.secondVoiceFile ? line.secondVoiceFile : line.voiceFile;
    const uint32_t now = TimeGetMs();
    if (type < LINE_TYPE_UNPACED_FIRST || type > LINE_TYPE_UNPACED_LAST) {
        if (IsPaused(voice))
            return false;
        // 0 means that no chatter has been paced yet.
        if (m_nextChatterMs && static_cast<int32_t>(m_nextChatterMs - now) > 0)
            return false;
    }
    // Looked up again because IsPaused may have removed an expired entry; on a miss, at is the
    // place to insert.
    unsigned at = 0;
    auto* entry = m_pauses.Find(voice, &at);
    if (!entry)
        entry = &m_pauses.InsertAt(at, voice);
    entry->value = now + (type == LINE_TYPE_QUICK ? 30000 : 60000);
    // A duration that is not finite or not positive counts as 0, since converting such a float to
    // unsigned is undefined or meaningless. Together with the one-hour cap below, it adds at most
    // 3,600,000 ms.
    const float duration = std::isfinite(line.duration) && line.duration > 0 ? line.duration : 0;
    uint32_t next = now + static_cast<uint32_t>(std::ceil(std::min(duration, 3600.0f) * 1000.0f)) +
                    (type == LINE_TYPE_QUICK ? 500 : 5000);
    // Keeps a time that wrapped to 0 from reading as "no pause".
    if (next < 2)
        next = 1;
    m_nextChatterMs = next;
    return true;
}

bool CContext::PlayLine(const SceneLine& line) {
    if (line.kind == SCENE_KIND_CHATTER_FIRST || line.kind == SCENE_KIND_CHATTER_FIRST + 1) {
        if (!line.params) {
            LogPrintfA(LOG_ERROR, "scene line: chatter without line parameters dropped");
            return false;
        }
        // A type past the table has no pacing to apply: the line is spoken
        // unrationed.
        if (line.params->chatterLineType > CHATTER_LINE_TYPES)
            LogPrintfA(LOG_ERROR, "scene line: chatter line type %u past %u, spoken without pacing",
                       line.params->chatterLineType, CHATTER_LINE_TYPES);
        else if (line.params->chatterLineType < CHATTER_LINE_TYPES && !PassesPacing(line))
            return false;
    }
    const bool speakerFound = line.speaker && m_host->CharacterExists(line.speaker);
    // Pacing has already set its pauses by now, so a chatter line dropped here or below still
    // delays the next one.
    if (speakerFound && m_host->IsCharacterDown(line.speaker) && !(line.flags & SCENE_FLAG_SPEAK_WHEN_DOWN))
        return false;
    const uint64_t nameCode = (line.flags & SCENE_FLAG_SECOND_NAME_CODE) ? SCENE_NAME_CODE_SECOND : SCENE_NAME_CODE_FIRST;
    // This flag wins over a speaker that was found; without a controlled agent the line is dropped
    // before it reaches chat.
    if (line.flags & SCENE_FLAG_SPEAK_AS_PLAYER) {
        const uint32_t controlled = m_host->GetControlledAgent();
        if (!controlled)
            return false;
        m_host->Speak(controlled, line, nameCode);
    } else if (speakerFound) {
        m_host->Speak(line.speaker, line, nameCode);
    } else if (line.voiceFile) {
        m_host->PlayAt(line.position, line.voiceFile, line.secondVoiceFile, nameCode);
    }
    // Reached even when nothing sounded, as with a missing speaker and no voice file, so such a
    // line can still appear in chat.
    if (m_host->EchoEveryLine() || ((line.flags & SCENE_FLAG_COPY_TO_CHAT) && ScnKindEchoesToChat(line.kind))) {
        if (line.text && *line.text && line.speakerName && *line.speakerName)
            m_host->ChatSpeech(line.text, line.speakerName);
    }
    return true;
}

void CContext::PlayCharacterChatter(uint32_t agentId, uint32_t lineType) {
    if (!agentId)
        return;
    unsigned count = 0;
    const SceneChatterEntry* set = m_host->GetChatterSet(agentId, &count);
    if (!set)
        return;
    // The loop stops at 256 matches to stay within this array; later entries are not considered.
    const SceneChatterEntry* candidates[256];
    unsigned found = 0;
    for (unsigned i = 0; i < count && found < 256; ++i)
        if (set[i].lineType == lineType && set[i].voiceFile && !IsPaused(set[i].voiceFile))
            candidates[found++] = &set[i];
    if (!found)
        return;
    const SceneChatterEntry* pick = candidates[m_host->RandomUnsigned() % found];
    m_host->AddVoiceKey(pick->voiceFile, nullptr);
    const SceneLineParams params = {lineType, 4, 0};
    SceneLine line;
    line.text = pick->text;
    line.voiceFile = pick->voiceFile;
    // With this length, type 1 holds back other paced chatter for 2000 + 5000 = 7000 ms, and type
    // 7 for 2500 ms.
    line.duration = 2.0f;
    line.speaker = agentId;
    line.speakerName = m_host->GetCharacterName(agentId);
    line.kind = SCENE_KIND_CHATTER_FIRST;
    // Points at a local, so it is valid for the duration of the PlayLine call.
    line.params = &params;
    PlayLine(line);
}

void CContext::PlayVoice(uint64_t* voice, uint32_t voiceFile, uint32_t secondVoiceFile) {
    // The old sound goes first, or its handle would be overwritten and never released. A voice
    // file of 0 therefore just silences the channel.
    StopVoice(voice);
    if (voiceFile) {
        *voice = m_host->Play2D(voiceFile, secondVoiceFile);
    }
}

void CContext::StopVoice(uint64_t* voice) {
    if (!*voice)
        return;
    if (m_host->IsSoundPlaying(*voice))
        m_host->StopSound(*voice);
    // Released whether or not it was still playing; the handle is then zeroed, which makes a
    // second stop do nothing.
    m_host->ReleaseSound(*voice);
    *voice = 0;
}

}  // namespace SceneClient

void ScnCliContextStartup() { CSceneContextSlot::Register(); }
