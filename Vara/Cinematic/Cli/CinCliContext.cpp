// The cinematic context: plays, preloads and stops the game's cinematics.

#include "Vara/Cinematic/Cli/CinCliContext.h"

#include "Vara/Cinematic/Cli/CinCliMsg.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Cinema/CinContext.h"
#include "Vara/World/Frame/WldContext.h"

namespace CinematicClient {

// Owns the game's cinematics and decides which one plays. File, definition, dialogue and command
// requests meet in PlayCore, which stops the current cinematic, takes a preloaded one of the same
// file or makes a new one, and starts it. A cinematic that ends comes back through ReleasePlaying
// into m_ended and is deleted by the next Advance or StopAll, because its own code may still be
// running. Dialogue lines are held back and start in Advance once the engine cinema is
// initialized.
const char16_t CINEMA_COMMAND_HELP[] =
    u"Cinematic test commands\n  /.cinema <CinematicDef guid> [-perf] - Play cinematic\n  /.cinema # [-perf]                "
    u"   - (deprecated)\n  (-perf enables performance sampling)";
const char16_t CINEMA_COMMAND_NOT_FOUND[] = u"Could not find requested cinematic\n";

namespace {

Host s_host = {};

constexpr unsigned COMMAND_TOKEN_CHARS = 260;

// The length is tested first, so the pointer to the last four characters cannot fall before the
// string.
bool IsXml(const char16_t* name) {
    const unsigned length = name ? StrLen(name) : 0;
    return length >= 4 && StrCmpI(name + length - 4, u".xml") == 0;
}

bool SameName(const char16_t* a, const char16_t* b) { return StrCmp(a ? a : u"", b ? b : u"") == 0; }

}  // namespace

CContext::CContext() : CContext(s_host) {}

CContext::CContext(const Host& host) : m_host(host) {
    // Dialogue scenes are off on this command line.
    if (m_host.flagSet)
        m_disabled = m_host.flagSet(PARAM_FLAG_NO_LIMITED_CINEMATICS);
}

CContext::~CContext() { StopAll(); }

void CContext::DestroyEnded() {
    while (m_ended.Count()) {
        CCinematic* cinematic = m_ended[m_ended.Count() - 1];
        m_ended.RemoveAt(m_ended.Count() - 1);
        MemDelete(cinematic);
    }
}

// The cinematics are deleted without a call to Stop. m_playing is cleared first, so a listener
// called from the destructor finds nothing playing.
void CContext::StopAll() {
    m_pendingLimited = nullptr;
    m_playingLimited = nullptr;
    m_pendingLine = 0;
    if (CCinematic* playing = m_playing) {
        m_playing = nullptr;
        MemDelete(playing);
    }
    for (CCinematic* cinematic : m_preloaded)
        MemDelete(cinematic);
    m_preloaded.Clear();
    // One that ended since the last advance goes now too: nothing of the
    // context may outlive the engine cinema, which may go next.
    DestroyEnded();
}

// Begin refuses a pending cinematic, so the flag goes first. If the scene is not ready yet,
// OnReady calls Begin again.
void CContext::ResumePending() {
    if (m_playing && (m_playing->GetFlags() & CCinematic::FLAG_PENDING)) {
        m_playing->ClearPending();
        m_playing->Begin();
    }
}

void CContext::ForceStart() {
    // One already begun plays on: beginning it again would enter its views
    // and restart its scene.
    if (!m_playing || m_playing->HasBegun())
        return;
    m_playing->ClearPending();
    m_playing->Begin();
}

bool CContext::PlayFile(const char16_t* fileName, uint32_t playFlags, float startTime, uint32_t starAgentId,
                        bool reportEnd, bool performance) {
    return PlayCore(nullptr, fileName, playFlags, startTime, starAgentId, reportEnd, performance);
}

bool CContext::PlayDefinition(const Definition* definition, float startTime, uint32_t starAgentId, bool reportEnd,
                              bool performance) {
    if (!definition)
        return false;
    return PlayCore(definition, definition->fileName, definition->playFlags, startTime, starAgentId, reportEnd,
                    performance);
}

bool CContext::PlayCore(const Definition* definition, const char16_t* fileName, uint32_t playFlags, float startTime,
                        uint32_t starAgentId, bool reportEnd, bool performance) {
    if (m_playing)
        m_playing->Stop();
    ASSERTMSG(!m_playing, "!m_playing");
    // The in-client scene editing hook is not part of this build.
    if (IsXml(fileName) && performance)
        return false;
    CCinematic* cinematic = nullptr;
    // A match is taken out by moving the last entry into its slot: with three entries and a match
    // at 0, entry 2 goes to 0 and two remain. The reused cinematic keeps the definition it was
    // preloaded with; the one passed here is not applied to it.
    for (unsigned i = 0; i < m_preloaded.Count(); ++i)
        if (SameName(m_preloaded[i]->GetFileName(), fileName)) {
            cinematic = m_preloaded[i];
            m_preloaded[i] = m_preloaded[m_preloaded.Count() - 1];
            m_preloaded.RemoveAt(m_preloaded.Count() - 1);
            break;
        }
    if (!cinematic)
        cinematic = MemNew<CCinematic>(WldMemCategory(), this, definition, fileName, performance, playFlags);
    // Set before Start, because a start that fails runs End at once, and ReleasePlaying accepts
    // only the cinematic in m_playing. That empties m_playing again, which is how the return line
    // tells failure from success.
    m_playing = cinematic;
    cinematic->Start(startTime, starAgentId, reportEnd, playFlags);
    return m_playing == cinematic;
}

void CContext::Preload(uint32_t definitionId, uint8_t playFlags) {
    const bool limited = (playFlags & PLAY_FLAG_LIMITED) != 0;
    const uint32_t type = limited ? CONTENT_TYPE_LIMITED_CINEMATIC : CONTENT_TYPE_CINEMATIC;
    const Definition* definition = m_host.findDefinition ? m_host.findDefinition(type, definitionId) : nullptr;
    // An id the content does not know comes from the server: the preload is
    // dropped with a data check, as an unknown play is.
    if (!definition || !definition->fileName || !*definition->fileName) {
        DataCheckFailed(__FILE__, __LINE__, "cinematic preload dropped: no %s definition %u",
                        limited ? "limited cinematic" : "cinematic", definitionId);
        return;
    }
    for (const CCinematic* known : m_preloaded)
        if (SameName(known->GetFileName(), definition->fileName))
            return;
    // A dialogue scene is made without a definition, just as PlayLimited does; its lines come
    // later through StartLimited.
    m_preloaded.Add(MemNew<CCinematic>(WldMemCategory(), this, limited ? nullptr : definition, definition->fileName,
                                       false, playFlags));
}

void CContext::PlayLimited(const Definition* limited, uint32_t starAgentId, uint8_t startLine) {
    // A dialogue scene naming no record, or one this context is told to
    // refuse, is over before it began: the server hears it was skipped.
    if (!limited || m_disabled) {
        if (!limited)
            LogPrintf(LOG_ERROR, u"Cinematic: a dialogue scene without a definition ends at once");
        if (m_host.sendEnded)
            m_host.sendEnded(true);
        return;
    }
    // Must run before the fields below are set, since stopping the previous cinematic clears
    // m_playingLimited. On failure nothing more is sent: the cinematic was started with reportEnd
    // set, so its End has already reported.
    if (!PlayCore(nullptr, limited->fileName, PLAY_FLAG_LIMITED, 0.0f, starAgentId, true, false))
        return;
    // The scene is the definition's from now on: a stop naming another id
    // leaves it playing even before its lines start.
    m_playingLimited = limited;
    m_pendingLimited = limited;
    m_pendingLine = startLine;
}

void CContext::StopByDefinitionId(uint32_t id) {
    m_pendingLimited = nullptr;
    m_pendingLine = 0;
    if (!m_playing)
        return;
    // A cinematic made from a definition is checked by that id; a dialogue has no definition of
    // its own and is checked through m_playingLimited. With dialogue 40 playing, a stop for 41
    // returns. One made from a bare file name has neither, so any id stops it.
    if (const Definition* definition = m_playing->GetDefinition(); definition && definition->dataId != id)
        return;
    if (m_playing->IsLimited() && m_playingLimited && m_playingLimited->dataId != id)
        return;
    m_playing->Stop();
}

// Called by End. A cinematic that is not the playing one is refused, so none enters m_ended twice
// and is deleted twice.
void CContext::ReleasePlaying(CCinematic* cinematic) {
    ASSERTMSG(cinematic == m_playing, "cinematic == m_playingCinematic");
    if (cinematic != m_playing)
        return;
    m_playing = nullptr;
    m_playingLimited = nullptr;
    m_ended.Add(cinematic);
}

void CContext::Advance(float seconds) {
    DestroyEnded();
    // The pending fields are taken and cleared before use, so the lines start once. If the
    // dialogue has ended or a plain cinematic plays by now, they are dropped. Lines started here
    // also advance by this frame's seconds.
    if (m_pendingLimited && Cinema::CinemaContextGet()->IsInitialized()) {
        const Definition* pending = m_pendingLimited;
        const uint8_t line = m_pendingLine;
        m_pendingLimited = nullptr;
        m_pendingLine = 0;
        if (m_playing && m_playing->IsLimited())
            m_playing->StartLimited(pending->limited, line);
    }
    if (m_playing)
        m_playing->Advance(seconds);
}

void CContext::Print(const char16_t* text) {
    if (m_host.print)
        m_host.print(text);
}

// The first word is tried as an .xml file name, then as a decimal id, then as a guid. The rest of
// the line counts only if it is exactly "-perf", in upper or lower case.
void CContext::HandleCommand(const char16_t* text) {
    char16_t token[COMMAND_TOKEN_CHARS] = {};
    const char16_t* at = text ? text : u"";
    while (*at == u' ')
        ++at;
    unsigned length = 0;
    while (at[length] && at[length] != u' ' && length + 1 < COMMAND_TOKEN_CHARS) {
        token[length] = at[length];
        ++length;
    }
    const char16_t* rest = at + length;
    while (*rest && *rest != u' ')  // the part of an overlong token past the limit
        ++rest;
    if (IsXml(token)) {
        PlayFile(token, 0, 0.0f, 0, false, true);
        Print(CINEMA_COMMAND_HELP);
        return;
    }
    const char16_t* end = nullptr;
    // A token led by a digit may still be a guid: "12ab" reads as 12 but stops at "a", so the id
    // goes back to 0 and the guid lookup gets its turn.
    uint32_t id = length && token[0] >= u'0' && token[0] <= u'9' ? StrToUnsigned(token, &end, 10) : 0;
    if (end && *end)
        id = 0;
    if (!id && length && m_host.findDefinitionByGuid) {
        const Definition* byGuid = m_host.findDefinitionByGuid(token);
        id = byGuid && byGuid->contentType == CONTENT_TYPE_CINEMATIC ? byGuid->dataId : 0;
    }
    while (*rest == u' ')
        ++rest;
    const bool performance = StrCmpI(rest, u"-perf") == 0;
    // A number the content does not know prints the not-found line; an unknown guid leaves the id
    // 0 and ends in the help text.
    if (id) {
        const Definition* definition =
            m_host.findDefinition ? m_host.findDefinition(CONTENT_TYPE_CINEMATIC, id) : nullptr;
        if (definition)
            PlayDefinition(definition, 0.0f, 0, false, performance);
        else
            Print(CINEMA_COMMAND_NOT_FOUND);
        return;
    }
    Print(CINEMA_COMMAND_HELP);
}

}  // namespace CinematicClient

namespace {
using CCinematicContextSlot = TWorldContextSlot<CinematicClient::CContext, PROP_SLOT_CINEMATIC_CLIENT>;
}

CinematicClient::CContext* CinematicClientContext() { return CCinematicContextSlot::Get(); }

// The context's constructor reads s_host and asks flagSet only then, so the host has to be set
// before the context is made.
void CinematicClientSetHost(const CinematicClient::Host& host) { CinematicClient::s_host = host; }

void CinematicClientStartup() {
    CCinematicContextSlot::Register();
    CinematicClientMsgStartup();
}
