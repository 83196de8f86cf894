// A cinematic of the cinematic context and the host of its engine scene.

#include "Vara/Cinematic/Cli/CinCliCinematic.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinContext.h"
#include "Services/Token/Token.h"
#include "Vara/Cinematic/Cli/CinCliContext.h"
#include "Vara/Cinematic/Cli/CinCliLimited.h"
#include "Vara/World/Frame/WldContext.h"

namespace CinematicClient {

// Runs one cinematic from its start request to its end. Start records the request and loads the
// scene; playback needs both the scene's ready report and a game-load view that is gone, and the
// later of the two leads to Begin. End closes a scene that finished, failed or was stopped: it
// gives back the host's view and snapshots, reports, tells the listeners and hands the object to
// the context, which deletes it later. In between, the scene calls back for texts, tokens, models
// and voices, answered from the definition, the dialogue lines or the host.
CCinematic::CCinematic(CContext* context, const Definition* definition, const char16_t* fileName, bool performance,
                       uint32_t playFlags)
    : m_context(context), m_definition(definition), m_fileName(fileName ? fileName : u""), m_performance(performance) {
    // The whole low byte names a dialogue scene: 0x0C is none.
    if ((playFlags & 0xFF) == PLAY_FLAG_LIMITED)
        m_flags |= FLAG_LIMITED;
}

// Names are 1-based with two digits: 3 gives the token of "CinText03". That is nine characters and
// a terminator, so the 12-byte buffer holds each n let through.
uint64_t CinematicTextName(uint32_t n) {
    if (n < 1 || n > 15)
        return 0;
    char name[12];
    StrPrintf(name, sizeof name, "CinText%02u", n);
    return Token64(name).Bits();
}

// Does not call End itself: listeners hear OnCinematicDestroy and the list is then emptied. The
// context must still be alive, since its host is called here.
CCinematic::~CCinematic() {
    const Host& host = m_context->GetHost();
    // The host was given each request as its callback's parameter, so the callback is cancelled
    // before the memory goes; a late answer would read a deleted request.
    for (TextRequest* request : m_textRequests) {
        if (host.cancelText)
            host.cancelText(&CCinematic::OnDefinitionText, request);
        MemDelete(request);
    }
    m_textRequests.Clear();
    Tell([](ICinematicNotify* n) { n->OnCinematicDestroy(); });
    m_notifier.Clear();
    // The dialogue's lines go while their scene is still there: they stop
    // its sequences.
    if (CLimitedCinematic* limited = m_limited) {
        m_limited = nullptr;
        MemDelete(limited);
    }
    if (m_flags & FLAG_WORLD_VIEW_HELD) {
        m_flags &= ~FLAG_WORLD_VIEW_HELD;
        if (m_context->GetHost().holdWorldView)
            m_context->GetHost().holdWorldView(false);
    }
    if (m_scene) {
        Cinema::CScene* scene = m_scene;
        m_scene = nullptr;
        scene->Stop();
        // The scene answers its own listener from now on.
        scene->Release();
    }
}

// The line sequence is made once and reused by a second start. It takes m_scene as it is at that
// moment, so Start must have loaded the scene before.
void CCinematic::StartLimited(const LimitedDefinition* definition, uint8_t startLine) {
    if (!m_limited)
        m_limited = MemNew<CLimitedCinematic>(WldMemCategory(), m_context, m_scene);
    m_limited->Start(definition, m_starAgentId, startLine);
}

void CCinematic::Advance(float seconds) {
    if (m_ended || !m_limited)
        return;
    if (m_limited->Advance(seconds)) {
        // The last line has played: the scene is over.
        if (m_scene)
            m_scene->Stop();
        End(false);
    }
}

void CCinematic::GoToLine(uint32_t line) {
    if (m_limited)
        m_limited->GoToLine(line);
}
void CCinematic::NextLine() {
    if (m_limited)
        m_limited->NextLine();
}
void CCinematic::TogglePause() {
    if (m_limited)
        m_limited->TogglePause();
}
void CCinematic::PreviousLine() {
    if (m_limited)
        m_limited->PreviousLine();
}
void CCinematic::RestartLines() {
    if (m_limited)
        m_limited->GoToLine(0);
}
unsigned CCinematic::GetLineCount() const { return m_limited ? m_limited->GetLineCount() : 0; }

int CCinematic::ProvidesTexts(Cinema::CScene*) {
    return m_limited || (m_definition && m_definition->textCount) ? 1 : 0;
}

// Dialogue selectors are tried first and keep their own small ids; a definition's text n gets 100
// + n, so "CinText03" is string 103. The name arrives as a token, so each candidate is built again
// and compared. 0 means the name is unknown here.
uint32_t CCinematic::GetTextId(Cinema::CScene*, uint64_t name) {
    if (const unsigned selector = LcTextSelector(name))
        return selector;
    if (m_definition)
        for (uint32_t n = 1; n <= m_definition->textCount && n <= 15; ++n)
            if (CinematicTextName(n) == name)
                return CINEMATIC_TEXT_FIRST_ID + n;
    return 0;
}

bool CCinematic::GetHostToken(Cinema::CScene*, uint64_t name, uint64_t* out) {
    *out = 0;
    const Host& host = m_context->GetHost();
    LcCharacter player;
    if (!host.character || !host.character(0, &player))
        return false;
    if (name == Token64("PlayerRace").Bits()) {
        *out = LcRaceToken(player.race);
        return *out != 0;
    }
    if (name == Token64("PlayerSex").Bits()) {
        *out = Token64(player.sex == 1 ? "Female" : "Male").Bits();
        return true;
    }
    return false;
}

// Four tokens can match, two alternates for each of two sides. A place that matches but holds no
// model returns false, with the model set to null and the scale to 1.
bool CCinematic::QueryActorModel(Cinema::CScene*, uint64_t actor, void** model, float* scale) {
    if (!m_limited)
        return false;
    for (unsigned side = 0; side < 2; ++side)
        for (uint32_t alternate = 0; alternate < 2; ++alternate)
            if (actor == LcPlaceActorToken(side, alternate)) {
                *model = m_limited->GetPlaceModel(side, alternate);
                *scale = 1.0f;
                return *model != nullptr;
            }
    return false;
}

// The added 1 counts the player: a host count of 4 gives 5.0, and a host without partyMembers
// gives 1.0.
bool CCinematic::GetHostNumber(Cinema::CScene*, uint64_t name, float* out) {
    *out = 0;
    if (name != Token64("PartySize").Bits())
        return false;
    const Host& host = m_context->GetHost();
    LcCharacter members[16];
    *out = 1.0f + static_cast<float>(host.partyMembers ? host.partyMembers(members, 16) : 0);
    return true;
}

// n is 1-based while texts is 0-based, so n 3 reads texts[2]. An answer needs files[0]; files[1]
// may be 0 and is passed on as preferredId all the same.
bool CCinematic::DefinitionVoice(uint32_t n, uint64_t speaker, Cinema::SceneVoice* out) const {
    *out = {};
    const Host& host = m_context->GetHost();
    if (m_limited || !m_definition || !m_definition->texts || n < 1 || n > m_definition->textCount ||
        !host.textVoice)
        return false;
    // The race the speaker's token names; the default speaker's otherwise.
    const uint32_t race = LcTokenRace(speaker, 2);
    uint32_t files[2] = {};
    if (!host.textVoice(m_definition->texts[n - 1], race, 0, files) || !files[0])
        return false;
    out->voiceId = files[0];
    out->preferredId = files[1];
    out->speaker = speaker;
    return true;
}

// Undoes the offset of GetTextId: 103 becomes text 3, and an id of 100 or less becomes 0, which
// DefinitionVoice refuses.
bool CCinematic::GetTextVoice(Cinema::CScene*, uint32_t textId, Cinema::SceneVoice* out) {
    return DefinitionVoice(textId > CINEMATIC_TEXT_FIRST_ID ? textId - CINEMATIC_TEXT_FIRST_ID : 0, 0, out);
}

bool CCinematic::GetResourceVoice(Cinema::CScene*, uint32_t index, uint64_t speaker, Cinema::SceneVoice* out) {
    return DefinitionVoice(index, speaker, out);
}

void CCinematic::OnDefinitionText(void* param, const char16_t* text) {
    const auto* request = static_cast<const TextRequest*>(param);
    if (Cinema::CScene* scene = request->cinematic->m_scene) {
        if (text)
            scene->SetString(1, CINEMATIC_TEXT_FIRST_ID + request->position, text);
    }
}

// The request list doubles as the mark that decoding was asked for, so a second call adds nothing.
// Requests stay until the destructor, even after an answer, because the host was given their
// addresses.
void CCinematic::DecodeDefinitionTexts() {
    const Host& host = m_context->GetHost();
    if (!m_definition || !m_definition->texts || !host.decodeText || m_textRequests.Count())
        return;
    for (uint32_t n = 1; n <= m_definition->textCount && n <= 15; ++n) {
        auto* request = MemNew<TextRequest>(WldMemCategory(), TextRequest{this, n});
        m_textRequests.Add(request);
        host.decodeText(m_definition->texts[n - 1], &CCinematic::OnDefinitionText, request);
    }
}

template <class F>
void CCinematic::Tell(F call) {
    // A listener may unregister while it hears.
    TArray<ICinematicNotify*> listeners;
    // The copy keeps the loop steady while m_notifier changes, and the check before each call
    // skips a listener that an earlier one removed: if A unregisters B, B is not called. One added
    // meanwhile waits for the next event.
    for (ICinematicNotify* notify : m_notifier)
        listeners.Add(notify);
    for (ICinematicNotify* notify : listeners)
        if (IsRegistered(notify))
            call(notify);
}

bool CCinematic::IsRegistered(const ICinematicNotify* notify) const {
    for (const ICinematicNotify* known : m_notifier)
        if (known == notify)
            return true;
    return false;
}

// Each listener is held once, which lets UnregisterNotify stop at its first match.
void CCinematic::RegisterNotify(ICinematicNotify* notify) {
    ASSERTMSG(notify, "notify");
    ASSERTMSG(!IsRegistered(notify), "!m_notifier.IsRegistered(notify)");
    if (notify && !IsRegistered(notify))
        m_notifier.Add(notify);
}

void CCinematic::UnregisterNotify(ICinematicNotify* notify) {
    ASSERTMSG(notify, "notify");
    ASSERTMSG(IsRegistered(notify), "m_notifier.IsRegistered(notify)");
    for (unsigned i = 0; i < m_notifier.Count(); ++i)
        if (m_notifier[i] == notify) {
            m_notifier.RemoveAt(i);
            return;
        }
}

void CCinematic::Continue() {
    Tell([](ICinematicNotify* n) { n->OnCinematicContinue(); });
    if (m_scene)
        m_scene->SkipToNextMarker();
}

void CCinematic::Stop() {
    if (m_ended)
        return;
    if (m_scene)
        m_scene->Stop();
    End(true);
}

// The flag pairs the host's calls: a second hold makes no second call, and End or the destructor
// releases it once.
void CCinematic::HoldWorldView() {
    if (m_flags & FLAG_WORLD_VIEW_HELD)
        return;
    m_flags |= FLAG_WORLD_VIEW_HELD;
    if (m_context->GetHost().holdWorldView)
        m_context->GetHost().holdWorldView(true);
}

void CCinematic::Start(float startTime, uint32_t starAgentId, bool reportEnd, uint32_t playFlags) {
    const Host& host = m_context->GetHost();
    // A scene the engine could not play ends at once, as one that ran out
    // would: the server hears it was not skipped.
    if (m_flags & FLAG_FAILED) {
        if (reportEnd)
            m_flags |= FLAG_REPORT_END;
        End(false);
        return;
    }
    m_startTime = startTime;
    m_starAgentId = starAgentId;
    // Set before the load, so a load that reports back at once finds the request: OnReady may then
    // begin, and OnLoadFailed may end, from inside the load call.
    m_flags |= FLAG_START_REQUESTED | (reportEnd ? FLAG_REPORT_END : 0);
    const auto copy = [this](uint32_t bit, bool on) { m_flags = on ? m_flags | bit : m_flags & ~bit; };
    copy(FLAG_HIDE_CONTROLS, playFlags & PLAY_FLAG_HIDE_CONTROLS);
    copy(FLAG_NO_SNAPSHOT, playFlags & PLAY_FLAG_NO_CONTROLS);
    copy(FLAG_ALTERNATE_SKIP, playFlags & (PLAY_FLAG_ALTERNATE_SKIP | PLAY_FLAG_STORY));
    copy(FLAG_STORY, playFlags & PLAY_FLAG_STORY);
    copy(FLAG_SECONDARY_TEXT, playFlags & PLAY_FLAG_SECONDARY_TEXT);
    if (host.gameLoadShows && host.gameLoadShows()) {
        HoldWorldView();
        m_flags |= FLAG_PENDING;
    } else {
        m_flags &= ~FLAG_PENDING;
    }
    if (!m_scene) {
        m_scene = host.loadScene ? host.loadScene(m_fileName.Str(), this)
                                 : Cinema::CinemaContextGet()->LoadScene(m_fileName.Str(), this);
        // A load that failed at once has told this host nothing.
        if (!m_scene || m_scene->GetState() == Cinema::SCENE_STATE_FAILED)
            m_flags |= FLAG_FAILED;
    }
    (void)m_performance;  // no performance sampling in this build
    // Asked only once m_scene is set, because OnDefinitionText drops a text that finds no scene.
    if (!(m_flags & FLAG_FAILED))
        DecodeDefinitionTexts();
    if (m_flags & FLAG_FAILED) {
        End(false);
        return;
    }
    if (!(m_flags & FLAG_PENDING))
        Begin();
}

// May run twice for one start. Without FLAG_READY it only sets FLAG_BEGUN and enters the view; the
// snapshot and playback follow when OnReady calls it again. Callers clear the pending flag first,
// or nothing happens.
void CCinematic::Begin() {
    ASSERTMSG(!(m_flags & FLAG_PENDING), "!(m_flags & FLAG_PENDING)");
    if (m_ended || (m_flags & FLAG_PENDING))
        return;
    m_flags |= FLAG_BEGUN;
    const Host& host = m_context->GetHost();
    if (host.enterView)
        host.enterView(m_definition);
    if (m_flags & FLAG_READY) {
        if (host.playView)
            host.playView();
        // At most one snapshot is set here: dialogue goes before story, and a story gets its own
        // even with FLAG_NO_SNAPSHOT, which is tested only for the plain cinematic one.
        if (host.setSnapshot) {
            if (m_flags & FLAG_LIMITED)
                host.setSnapshot(SNAPSHOT_DIALOG);
            else if (m_flags & FLAG_STORY)
                host.setSnapshot(SNAPSHOT_STORY);
            else if (!(m_flags & FLAG_NO_SNAPSHOT))
                host.setSnapshot(SNAPSHOT_CINEMATIC);
        }
        if (m_scene)
            m_scene->Play(m_startTime);
    }
}

// m_ended is set before any call goes out, so a Stop or OnFinished that comes back from the host,
// the scene or a listener returns at once, and the end is reported no more than once.
void CCinematic::End(bool skipped) {
    if (m_ended)
        return;
    m_ended = true;
    const Host& host = m_context->GetHost();
    if (m_flags & FLAG_WORLD_VIEW_HELD) {
        m_flags &= ~FLAG_WORLD_VIEW_HELD;
        if (host.holdWorldView)
            host.holdWorldView(false);
    }
    // The dialogue's voice and music end with it.
    if (m_limited)
        m_limited->Reset();
    if (host.leaveView)
        host.leaveView();
    if (host.removeSnapshot)
        for (uint32_t type : {SNAPSHOT_CINEMATIC, SNAPSHOT_DIALOG, SNAPSHOT_STORY})
            host.removeSnapshot(type);
    if ((m_flags & FLAG_REPORT_END) && host.sendEnded)
        host.sendEnded(skipped);
    Tell([](ICinematicNotify* n) { n->OnCinematicEnd(); });
    // Comes last, because it takes the cinematic out of play. The context defers the deletion, so
    // callers further up, such as Advance or a scene callback, still return into a living object.
    m_context->ReleasePlaying(this);
}

void CCinematic::OnFinished(Cinema::CScene*) { End(false); }

// The game-load view is asked about again, since it may have come or gone while the scene loaded.
// If it shows, the start waits for the context's ResumePending or ForceStart.
void CCinematic::OnReady(Cinema::CScene*) {
    m_flags |= FLAG_READY;
    const Host& host = m_context->GetHost();
    if (host.gameLoadShows && host.gameLoadShows()) {
        HoldWorldView();
        m_flags |= FLAG_PENDING;
    } else {
        m_flags &= ~FLAG_PENDING;
    }
    if ((m_flags & FLAG_START_REQUESTED) && !(m_flags & FLAG_PENDING))
        Begin();
}

void CCinematic::OnLoadFailed(Cinema::CScene*) {
    m_flags |= FLAG_FAILED;
    // A cinematic already asked to play ends now instead of waiting for a
    // scene that will not come.
    if (m_flags & FLAG_START_REQUESTED)
        End(false);
}

void CCinematic::OnPaused(Cinema::CScene*) { Tell([](ICinematicNotify* n) { n->OnCinematicPrompt(); }); }

}  // namespace CinematicClient
