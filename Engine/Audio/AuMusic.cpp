/*
 * Plays music as a chain of small state machines driven by their Update calls. The factory makes a
 * playlist either from settings data or around a control script. A playlist waits out its
 * silences, picks a file and makes a player for it, and it holds at most two players: the current
 * one and a previous one on its way out. A player loads or opens its file, waits for the device
 * source, makes a channel, fades in and plays until the sound or a fade ends. External file lists
 * can replace the data's own and must outlive the playlists using them.
 */
#include "Engine/Audio/AuMusic.h"

#include "Core/Basics/Assert.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Audio/AuCategories.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuDevice.h"
#include "Engine/Audio/AuMixer.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuSoundData.h"
#include "Engine/Audio/AuSoundSource.h"
#include "Engine/Audio/AuThreads.h"
#include "Engine/Audio/AuTrace.h"
#include "Engine/Audio/Platform/AuPlatform.h"

namespace Audio {

namespace {

constexpr Token64 MUSIC_CATEGORY{"music"};
constexpr int MUSIC_CHANNEL_PRIORITY = 4;
// A control script's fades: silent at once when handed over, in and out as
// the music over two seconds, and the cue it hears when let go.
constexpr float CONTROL_SILENCE_SECONDS = 0.05f;
constexpr float CONTROL_FADE_SECONDS = 2.0f;
constexpr Token64 CONTROL_RELEASE_CUE{"OnRelease"};

// A zero range stands for not set: no initial silence, or no limit on the playing time.
bool RangeIsZero(const RangeData& range) { return range.max == 0.0f && range.min == 0.0f; }

TArray<CMusicExternalPlaylist*>& Externals() {
    static TArray<CMusicExternalPlaylist*> s_externals;
    return s_externals;
}

CMusicExternalPlaylist* FindExternal(Token64 name) {
    // An unset id must not match, or data without a playlist id could pick up a list stored under
    // the invalid name.
    if (name == TOKEN64_INVALID)
        return nullptr;
    for (CMusicExternalPlaylist* external : Externals())
        if (external->GetName() == name)
            return external;
    return nullptr;
}

}  // namespace

// ---- External playlists ----

CMusicExternalPlaylist* CMusicExternalPlaylist::Create() { return MemNew<CMusicExternalPlaylist>(MemCategoryGetAudio()); }

unsigned CMusicExternalPlaylist::Release() {
    unsigned left;
    if (m_refCount.Release(&left))
        MemDelete(this);
    return left;
}

void CMusicExternalPlaylist::Init(const char16_t* path, Token64 name) {
    StrCopy(m_path, path ? path : u"", 260);
    m_name = name;
}

bool CMusicExternalPlaylist::Load() {
    IAudioDevice* device = AudioDeviceGet();
    AuPlaylist* playlist = nullptr;
    if (!device->CreatePlaylist(m_path, &playlist)) {
        AuTraceText("Can't initialize playlist %s.  Could not open file.", m_path);
        return false;
    }
    const int count = device->GetFileCount(playlist);
    for (int i = 0; i < count; ++i) {
        char16_t file[260];
        device->GetFile(playlist, i, file, 260);
        // Only regular files: the stream thread must never wait on a pipe or a device.
        if (!file[0] || !AuPlatformIsRegularFile(file))
            continue;
        m_names.Add(TString<char16_t>(file));
    }
    device->Release(playlist);
    if (!m_names.Count()) {
        AuTraceText("Playlist %s had no files.", m_path);
        return false;
    }
    // The entries keep pointers into the strings of m_names, so they are filled once that array
    // has stopped growing; it must not change afterwards.
    m_entries.SetCount(m_names.Count());
    for (unsigned i = 0; i < m_names.Count(); ++i) {
        FileNameData& entry = m_entries[i];
        entry = FileNameData{};
        entry.volume = 1.0f;
        entry.weight = 1.0f;
        entry.fileName = m_names[i].Str();
        entry.audioType = 1;
    }
    return true;
}

CMusicExternalPlaylist* AuMusicAddExternal(const char16_t* path, Token64 name) {
    AU_ASSERT_AUDIO_THREAD();
    CMusicExternalPlaylist* external = CMusicExternalPlaylist::Create();
    external->Init(path, name);
    if (!external->Load()) {
        external->Release();
        return nullptr;
    }
    // The list takes over the reference from Create, and AuMusicClearExternals gives it back; a
    // playlist that did not load has already been released and is not stored.
    Externals().Add(external);
    external->AddRef();  // the caller's
    return external;
}

CMusicExternalPlaylist* AuMusicFindExternal(Token64 name) { return FindExternal(name); }

void AuMusicClearExternals() {
    for (CMusicExternalPlaylist* external : Externals())
        external->Release();
    Externals().Clear();
}

// ---- Player ----

CMusicPlayer* CMusicPlayer::Create() {
    AU_ASSERT_AUDIO_THREAD();
    CMusicPlayer* player = MemNew<CMusicPlayer>(MemCategoryGetAudio());
    AuSoundMemoryAdd(static_cast<float>(sizeof(CMusicPlayer)));
    return player;
}

CMusicPlayer::~CMusicPlayer() { AuSoundMemoryAdd(-static_cast<float>(sizeof(CMusicPlayer))); }

void CMusicPlayer::Release() {
    ASSERTMSG(m_refCount > 0, "m_refCount.count");
    if (--m_refCount > 0)
        return;
    AU_ASSERT_AUDIO_THREAD();
    // Torn down from the user to the used: the channel plays the source, and a streaming source
    // reads the bytes of m_data in place, so the data goes last.
    if (m_channel)
        AudioDeviceGet()->Stop(m_channel);
    m_channel = nullptr;
    ReleaseSource();
    if (m_data)
        m_data->Release();
    m_data = nullptr;
    MemDelete(this);
}

float CMusicPlayer::GetInput0() {
    return m_params.playlist ? m_params.playlist->GetStartTime() : 0.0f;
}

void CMusicPlayer::ReleaseSource() {
    if (!m_source)
        return;
    m_source->SetCounted(false);
    m_source->Release();
    m_source = nullptr;
}

void CMusicPlayer::Init(const AuMusicPlayerParams& params, const char16_t* pathPrefix) {
    m_params = params;
    const char16_t* name = params.entry && params.entry->fileName ? params.entry->fileName : u"";
    AuResolveFilePath(name, m_fileName, 260, pathPrefix);
    m_music = AuCategoryFind(MUSIC_CATEGORY);
    m_state = LOADING;
    // An external file is opened by the first Update instead. A failed open leaves the player
    // IDLE, and no step of Update takes it out of that state.
    if (params.fileSource == FILE_SOURCE_DEFAULT && !m_data) {
        m_data = CSoundData::Create();
        if (!m_data->Open(m_fileName, TOKEN64_INVALID, 1)) {
            m_state = IDLE;
            m_data->Release();
            m_data = nullptr;
            AuTraceText("Failed to initialize music sound %s.", m_fileName);
        }
    }
}

void CMusicPlayer::CreateSourceFromData() {
    // A waveform that fails its check never reaches the device: the track
    // fails like any source that cannot be made.
    const uint8_t* waveform = m_data ? m_data->GetWaveform() : nullptr;
    AuSource* source = nullptr;
    if (!waveform || !AudioDeviceGet()->CreateSource(m_fileName, waveform, m_data->GetDataSize(), SOURCE_FLAG_STREAMING,
                                                     m_data->GetFormat(), &source)) {
        AuTraceText("Could not create source %s. Device source creation error.", m_fileName);
        m_state = IDLE;
        return;
    }
    m_source = CSoundSource::Create();
    const Token64 owner = m_params.category ? m_params.category->GetName() : TOKEN64_INVALID;
    m_source->Init(m_fileName, m_params.category ? m_params.category->GetMemoryPool() : TOKEN64_INVALID, owner, 0, 1,
                   source);
    m_source->HoldData(m_data);  // a stream reads the bytes where they lie
}

void CMusicPlayer::CreateStreamSource() {
    if (m_params.fileSource != FILE_SOURCE_DISK_EXTERNAL || !m_params.entry || m_params.entry->audioType != 1) {
        AuTraceText("We should only be streaming external audio files.");
        m_state = IDLE;
        return;
    }
    AuSource* source = nullptr;
    if (!AudioDeviceGet()->CreateSource(m_fileName, SOURCE_FLAG_STREAMING, &source)) {
        AuTraceText("CSound: Could not create source %s.  Device error", m_fileName);
        m_state = IDLE;
        return;
    }
    m_source = CSoundSource::Create();
    m_source->Init(m_fileName, TOKEN64_INVALID, m_params.category ? m_params.category->GetName() : TOKEN64_INVALID, 0,
                   SOURCE_FLAG_STREAMING, source);
}

float CMusicPlayer::ComputeVolume(bool withCategory) const {
    // The factors multiply: a fade at 0.5, a volume of 0.8, a category at 0.5 and an entry at 1
    // give 0.2, or 0.4 when the category is left to its sound group.
    const float category = m_params.category && withCategory ? m_params.category->GetVolume(false) : 1.0f;
    const float entry = m_params.entry ? m_params.entry->volume : 1.0f;
    return m_fade.current * m_volume.GetValue() * category * entry;
}

void CMusicPlayer::ApplyLevels() {
    IAudioDevice* device = AudioDeviceGet();
    // The channel sits in the category's sound group, which carries the
    // category volume to the voice: the channel is given the rest, so the
    // category volume is applied once. Without a group the channel carries it.
    const AuCategory* category = m_params.category;
    const float volume = ComputeVolume(!category || !category->GetSoundGroup());
    // Muting sends 0 but leaves the fades running, so the music comes back at the level they have
    // reached by then.
    device->SetVolume(m_channel, AudioContextAudioThread().GetMuteAll() ? 0.0f : volume);
    device->SetPitch(m_channel, m_music ? m_music->GetPitchScale() : 1.0f);
}

// The states are tested one after another, not in a switch, so a track whose file and source are
// ready at once can go from LOADING to PLAYING in one call. IDLE and ENDED match no test and are
// final here.
void CMusicPlayer::Update() {
    m_volume.Update();
    m_fade.AdvanceFrame();
    m_playTimer.AdvanceFrame();
    IAudioDevice* device = AudioDeviceGet();
    if (m_state == LOADING) {
        if (m_params.fileSource == FILE_SOURCE_DISK_EXTERNAL) {
            // The state is set before the call, since CreateStreamSource puts IDLE there on
            // failure; set afterwards, it would hide the failure.
            m_state = CREATING_SOURCE;
            CreateStreamSource();
        } else if (m_data && m_data->Poll()) {
            m_state = CREATING_SOURCE;
            CreateSourceFromData();
        } else if (!m_data || m_data->HasFailed()) {
            if (m_data)
                m_data->Release();
            m_data = nullptr;
            m_state = IDLE;
        } else {
            return;
        }
        if (m_state == IDLE)
            return;
    }
    if (m_state == CREATING_SOURCE) {
        const int status = m_source ? m_source->GetStatus() : SOURCE_STATUS_NONE;
        if (!m_source || !m_source->GetSource()) {
            m_state = IDLE;
            return;
        }
        if (status == SOURCE_STATUS_ERROR) {
            AuTraceText("CMusicPlayer: Could not create audio source from file %s", m_fileName);
            m_state = IDLE;
            return;
        }
        if (status != SOURCE_STATUS_READY)
            return;
        AuChannelGroup* group = nullptr;
        if (m_params.category) {
            // This puts the sound in the category's group, which ApplyLevels relies on when it
            // leaves the category volume out of the channel.
            device->SetCategory(m_source->GetSource(), m_params.category->GetSoundGroup());
            group = MixerGetBussChannelGroup(m_params.category->GetData()->outputBussName);
        }
        int error = CHANNEL_ERROR_NONE;
        if (!device->CreateChannel(m_fileName, m_source->GetSource(), group, &m_channel, &error)) {
            // The pointer is cleared on failure, so Stop and Release find no channel to stop.
            m_channel = nullptr;
            AuTraceText(error == CHANNEL_ERROR_MAX_AUDIBLE ? "CMusicPlayer: Reached category limit with music file %s"
                                                           : "CMusicPlayer: Could not create audio channel from music file %s",
                        m_fileName);
            m_state = IDLE;
            return;
        }
        device->SetPriority(m_channel, MUSIC_CHANNEL_PRIORITY);
        if (m_params.resumeTime > 0.0f)
            device->SetCurrentTime(m_channel, m_params.resumeTime);
        m_state = STARTING;
    }
    if (m_state == STARTING) {
        if (!m_channel) {
            m_state = IDLE;
            return;
        }
        m_volume.Init(this, m_params.data ? &m_params.data->volume : nullptr, 0.0f, 1.0f, 1.0f);
        // The fade starts at 0 and the levels are applied before Play, so a track with a fade-in
        // time does not begin at full volume.
        m_fade.SetValue(0.0f);
        m_fade.Start(1.0f, m_params.data ? m_params.data->fadeInTime : 0.0f);
        // Bit 0 of the flags makes the track loop. External files are left out, so they end and
        // let the playlist move on.
        if (m_params.data && (m_params.data->flags & 1) && m_params.fileSource != FILE_SOURCE_DISK_EXTERNAL) {
            device->SetLoopCount(m_channel, -1);
            device->SetLoopMode(m_channel, 1);
            if (m_data && m_data->HasLoop())
                device->SetLoopPoints(m_channel, m_data->GetLoopStart(), m_data->GetLoopEnd());
        }
        ApplyLevels();
        device->SetChannelReverb(m_channel, 0.0f, -10000.0f);
        device->Play(m_channel);
        AuTraceText("CMusicPlayer: Playing music %s", m_fileName);
        m_state = PLAYING;
        m_playTimer.StartOpen();
        return;
    }
    if (m_state == PLAYING) {
        if (device->GetStatus(m_channel) != CHANNEL_STATUS_PLAYING) {
            m_state = ENDED;
            return;
        }
        ApplyLevels();
        // m_fadingOut is needed because a finished fade-in is done as well.
        if (m_fadingOut && m_fade.IsDone()) {
            device->Stop(m_channel);
            m_channel = nullptr;
            m_state = ENDED;
        }
    }
}

void CMusicPlayer::FadeOut() {
    // A second call would start the fade over and delay the end, so it is ignored.
    if (m_fadingOut)
        return;
    m_fade.Start(0.0f, m_params.data ? m_params.data->fadeOutTime : 0.0f);
    m_fadingOut = true;
}

void CMusicPlayer::Stop() {
    if (m_channel)
        AudioDeviceGet()->Stop(m_channel);
    m_channel = nullptr;
    ReleaseSource();
    m_state = ENDED;
}

// ---- Playlist ----

CMusicPlaylist* CMusicPlaylist::Create() {
    AU_ASSERT_AUDIO_THREAD();
    CMusicPlaylist* playlist = MemNew<CMusicPlaylist>(MemCategoryGetAudio());
    AuSoundMemoryAdd(static_cast<float>(sizeof(CMusicPlaylist)));
    return playlist;
}

CMusicPlaylist::~CMusicPlaylist() {
    // Destroy lets go of all three before it deletes; deleting a playlist that still holds one
    // trips these.
    ASSERTMSG(!m_control, "!m_controlScript");
    ASSERTMSG(!m_current, "!m_currentPlayer");
    ASSERTMSG(!m_previous, "!m_previousPlayer");
    AuSoundMemoryAdd(-static_cast<float>(sizeof(CMusicPlaylist)));
}

void CMusicPlaylist::SetData(const MusicPlaylistData* data) {
    ASSERTMSG(data, "data");
    m_data = data;
    m_resumeTime = 0.0f;
    m_category = AuCategoryFind(data->category);
    // Without its category the playlist does not become READY, and the factory destroys it.
    if (!m_category)
        return;
    // The primary id wins, and the secondary is tried only when no list has that name.
    m_external = FindExternal(data->primaryPlaylistId);
    if (!m_external)
        m_external = FindExternal(data->secondaryPlaylistId);
    AuFileListData list{};
    list.name = data->name;
    list.condition = this;
    if (m_external) {
        list.fileNameData = m_external->GetEntries();
        list.fileNameDataCount = m_external->GetEntryCount();
        // External files are shuffled whatever the data's iterate mode says.
        list.fileIterateMode = AU_ITERATE_SHUFFLE;
        m_external_flag = true;
    } else {
        list.fileNameData = data->fileName.data;
        list.fileNameDataCount = data->fileName.Count();
        list.fileIterateMode = data->fileIterateMode;
        m_external_flag = false;
    }
    m_picker.Init(list);
    m_state = READY;
}

void CMusicPlaylist::SetControlScript(Token64 name, CScript* script) {
    ASSERTMSG(name.IsValid(), "name");
    ASSERTMSG(script, "controlScript");
    m_controlName = name;
    script->SetInheritedVolume(0.0f, CONTROL_SILENCE_SECONDS);
    script->AddRef();
    // This path sets no data, so the other methods test m_control before they read m_data.
    m_control = script;
    m_state = READY;
}

void CMusicPlaylist::Start() {
    // Only a READY playlist starts; calls in any other state do nothing, so a running one is not
    // disturbed.
    if (m_state != READY)
        return;
    if (m_control) {
        m_control->SetInheritedVolume(1.0f, CONTROL_FADE_SECONDS);
        m_state = NEXT;
    } else if ((m_flags & FLAG_NO_INITIAL_SILENCE) || RangeIsZero(m_data->initialSilence)) {
        m_state = NEXT;
    } else {
        // A range of 10 to 20 that yields 12 waits 6 seconds at a scale of 0.5.
        m_stateTimer.Start(AuRangeRandom(m_data->initialSilence) * MusicGetInitialSilenceScale());
        m_state = INITIAL_SILENCE;
    }
    m_startTimer.StartOpen();
}

CMusicPlayer* CMusicPlaylist::CreatePlayer() {
    // Reads the picker without moving it, so Resume gets the same track that Pause dropped.
    const FileNameData* entry = m_picker.Current();
    if (!entry || !entry->fileName || !entry->fileName[0])
        return nullptr;
    CMusicPlayer* player = CMusicPlayer::Create();
    // A new player has no reference yet; this one is the playlist's, and DropPlayer asserts that
    // it is the only one.
    player->AddRef();
    AuMusicPlayerParams params;
    params.category = m_category;
    params.data = m_data;
    params.fileSource = m_external_flag ? FILE_SOURCE_DISK_EXTERNAL : FILE_SOURCE_DEFAULT;
    params.entry = entry;
    params.playlist = this;
    params.resumeTime = m_resumeTime;
    player->Init(params, nullptr);
    return player;
}

void CMusicPlaylist::DropPlayer(CMusicPlayer** player) {
    if (!*player)
        return;
    ASSERTMSG((*player)->GetRefCount() == 1, "player->GetRefCount() == 1");
    (*player)->Stop();
    (*player)->Release();
    *player = nullptr;
}

bool CMusicPlaylist::NextTrack() {
    // With A current and B following, A moves to m_previous and plays out. A third track has to
    // wait until A has finished, so no more than two sound together.
    if (m_previous && !m_previous->IsFinished())
        return false;
    if (m_control) {
        // The script is the music: there is no file to pick.
        m_stateTimer.StartOpen();
        return true;
    }
    if (!m_picker.Next())
        return false;
    m_resumeTime = 0.0f;
    CMusicPlayer* next = CreatePlayer();
    // The current track stays in place on failure, and a playlist in NEXT tries again in its next
    // Update.
    if (!next)
        return false;
    DropPlayer(&m_previous);
    m_previous = m_current;
    m_current = next;
    if (!RangeIsZero(m_data->maxPlayLength))
        m_stateTimer.Start(AuRangeRandom(m_data->maxPlayLength));
    else
        m_stateTimer.StartOpen();
    return true;
}

void CMusicPlaylist::Update() {
    m_stateTimer.AdvanceFrame();
    m_startTimer.AdvanceFrame();
    if (m_current)
        m_current->Update();
    if (m_previous) {
        m_previous->Update();
        if (m_previous->IsFinished()) {
            ASSERTMSG(m_previous->GetRefCount() == 1, "m_previousPlayer->GetRefCount() == 1");
            m_previous->Release();
            m_previous = nullptr;
        }
    }
    if (m_state == INITIAL_SILENCE) {
        // Setting the flag also cuts short a silence that is already running.
        if (!(m_flags & FLAG_NO_INITIAL_SILENCE) && !m_stateTimer.IsDone())
            return;
        m_state = NEXT;
    }
    if (m_state == NEXT) {
        if (!NextTrack())
            return;
        m_state = PLAYING;
    }
    if (m_state == PLAYING) {
        if (m_control)
            return;
        // A duration of -1 marks an open timer, which has no limit. When a limit of 60 seconds
        // runs out, the track starts to fade.
        if (m_stateTimer.duration != -1.0f && m_stateTimer.IsDone()) {
            m_state = INTERVAL_SILENCE;
            if (m_current)
                m_current->FadeOut();
        }
        // Bit 2 of the flags plays one track per start: the playlist returns to READY and waits
        // for Start. Otherwise the next silence begins.
        if (m_current && !m_current->IsBusy())
            m_state = (m_data->flags & 4) ? READY : INTERVAL_SILENCE;
        else if (!m_current)
            m_state = READY;
        // Both ways into the silence meet here. The timer starts with the fade, not after it: a
        // fade of 3 seconds and a silence of 5 leave about 2 seconds of quiet.
        if (m_state == INTERVAL_SILENCE)
            m_stateTimer.Start(AuRangeRandom(m_data->intervalSilence) * MusicGetInitialSilenceScale());
        return;
    }
    if (m_state == INTERVAL_SILENCE && m_stateTimer.IsDone())
        m_state = NEXT;
}

void CMusicPlaylist::Skip() {
    if (m_control)
        return;
    if (m_state == READY || m_state == INITIAL_SILENCE || m_state == INTERVAL_SILENCE) {
        m_state = NEXT;
        return;
    }
    if (m_state == PLAYING) {
        if (m_current)
            m_current->FadeOut();
        if (m_previous)
            m_previous->FadeOut();
        // This does nothing while an older track still plays out. The current one fades all the
        // same, and Update moves on when it ends.
        NextTrack();
    }
}

void CMusicPlaylist::Stop() {
    if (m_state != EMPTY)
        m_state = READY;
    DropPlayer(&m_current);
    DropPlayer(&m_previous);
}

void CMusicPlaylist::FadeOut() {
    // READY at once, though the tracks go on fading: Update drives the players in whatever state
    // the playlist is.
    if (m_state != EMPTY)
        m_state = READY;
    if (m_control)
        m_control->SetInheritedVolume(0.0f, CONTROL_FADE_SECONDS);
    if (m_current)
        m_current->FadeOut();
    if (m_previous)
        m_previous->FadeOut();
}

void CMusicPlaylist::ReleasePlayers(bool keepPosition) {
    if (keepPosition) {
        Pause();
        return;
    }
    DropPlayer(&m_current);
    DropPlayer(&m_previous);
}

void CMusicPlaylist::Pause() {
    // The state stays PLAYING, which Resume checks. Resume has to come before the next Update,
    // because that sets a playing list without a track to READY.
    m_resumeTime = m_current ? m_current->GetPlayTime() : 0.0f;
    DropPlayer(&m_current);
    DropPlayer(&m_previous);
}

void CMusicPlaylist::Resume() {
    if (m_state == PLAYING && !m_control && !m_current)
        m_current = CreatePlayer();
}

void CMusicPlaylist::Restart(bool force) {
    // Bit 3 of the flags shields the playlist from restarts that are not forced. A playlist on an
    // external list is not rewound at all.
    if (m_control || m_external || !m_data || (!force && (m_data->flags & 8)))
        return;
    m_resumeTime = 0.0f;
    // The track that plays now goes on; the rewound order counts from the next pick.
    m_picker.Rewind();
    if (!RangeIsZero(m_data->maxPlayLength))
        m_stateTimer.Start(AuRangeRandom(m_data->maxPlayLength));
    else
        m_stateTimer.StartOpen();
}

void CMusicPlaylist::Destroy() {
    AU_ASSERT_AUDIO_THREAD();
    DropPlayer(&m_current);
    DropPlayer(&m_previous);
    if (m_control) {
        // The script can outlive its time as music: it hears the release cue and gets back the
        // volume that was taken from it, and then the playlist gives up its reference.
        m_control->SetCue(CONTROL_RELEASE_CUE, 0.0f, true);
        m_control->SetInheritedVolume(1.0f, CONTROL_SILENCE_SECONDS);
        m_control->Release();
        m_control = nullptr;
    }
    MemDelete(this);
}

// ---- The stack's factory ----

namespace {

class CMusicFactory final : public IAuMusicFactory {
public:
    IAuMusicInstance* CreateFromScript(CScript* script, Token64 name) override {
        CMusicPlaylist* playlist = CMusicPlaylist::Create();
        playlist->SetControlScript(name, script);
        return playlist;
    }
    IAuMusicInstance* CreateFromData(const MusicPlaylistData* data) override {
        CMusicPlaylist* playlist = CMusicPlaylist::Create();
        playlist->SetData(data);
        // SetData reports a missing category only through the state.
        if (playlist->GetState() == CMusicPlaylist::EMPTY) {
            playlist->Destroy();  // no category: nothing to play into
            return nullptr;
        }
        return playlist;
    }
};

}  // namespace

IAuMusicFactory* AuMusicFactoryGet() {
    static CMusicFactory s_factory;
    return &s_factory;
}

}  // namespace Audio
