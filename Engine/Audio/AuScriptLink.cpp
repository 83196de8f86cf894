/*
 * Wraps a script instance in the counted link that the audio context and game hold, and lets the
 * console read the script's containers through views. A link starts empty; a load makes its
 * instance once, and later calls check that the instance is there. Start plays it and hands the
 * link to the live list a single time, directly on the audio thread or else by a message carrying
 * its own reference. Views are made on demand, belong to the link and die with it. They look their
 * container up by handle at each call instead of keeping a pointer to it.
 */
#include "Engine/Audio/AuScriptLink.h"

#include <atomic>
#include <cmath>

#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Core/Collections/Array.h"
#include "Core/Platform/Common/RefCount.h"
#include "Engine/Audio/AuContext.h"
#include "Engine/Audio/AuScript.h"
#include "Engine/Audio/AuScriptValue.h"
#include "Engine/Audio/AuThreads.h"

namespace Audio {

namespace {

// Goes up in the constructor and down in the destructor. Relaxed order is enough, since the count
// guards no other memory.
std::atomic<unsigned> s_liveLinks{0};

// The high word is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// Low 2 and high 1 give 0x0000000100000002.
Token64 TokenOf(uint32_t low, uint32_t high) { return Token64((uint64_t{high} << 32) | low); }

IAuScriptEmitter* ScriptEmitterOf(IAuEmitter* emitter) { return emitter ? emitter->GetScriptEmitter() : nullptr; }

// What the console sees of an instance's containers. Views hold handles, so
// a container that has gone reads as absent; a view with no handle stands for
// the instance's variables: its named containers, then its script table.
class CContainerView final : public IAuScriptContainer {
public:
    // The link pointer carries no reference. That holds because the link deletes its views in its
    // own destructor, so a view cannot outlive it.
    CContainerView(IAuScript* link, uint32_t handle) : m_link(link), m_handle(handle) {}
    uint32_t GetHandle() const { return m_handle; }

    // Only a live array reports KIND_ARRAY; handle 0 and a container that has gone both report
    // KIND_TABLE.
    int GetKind() const override {
        const CScriptContainer* c = m_handle ? AuScriptContainerFind(m_handle) : nullptr;
        return c && c->GetKind() == AU_CONTAINER_ARRAY ? KIND_ARRAY : KIND_TABLE;
    }
    bool GetMember(Token64 name, Value* out) const override;
    // False for the variables view, for a handle that is not a live array and for an item that is
    // absent; in these cases out is left untouched.
    bool GetItem(int index, Value* out) const override {
        const CScriptArray* array = m_handle ? AuScriptArrayFind(m_handle) : nullptr;
        const AuScriptValue* value = array ? array->Get(index) : nullptr;
        return value && Convert(*value, out);
    }
    // Clearing first leaves empty text when the container has gone. For the variables view this
    // dumps the script table alone, without the named containers.
    void GetText(TString<char16_t>* out) const override {
        out->Clear();
        if (const CScriptContainer* c = Container())
            c->Dump(out, 0);
    }

private:
    const CScriptContainer* Container() const;
    bool Convert(const AuScriptValue& value, Value* out) const;

    IAuScript* m_link;
    uint32_t m_handle;
};

class CScriptLink final : public IAuScript {
public:
    CScriptLink() { s_liveLinks.fetch_add(1, std::memory_order_relaxed); }
    ~CScriptLink() {
        for (CContainerView* view : m_views)
            MemDelete(view);
        if (m_script)
            m_script->Release();
        s_liveLinks.fetch_sub(1, std::memory_order_relaxed);
    }
    CScriptLink(const CScriptLink&) = delete;
    CScriptLink& operator=(const CScriptLink&) = delete;

    CScript* Script() const { return m_script; }

    void AddRef() override { m_refCount.AddRef(); }
    // The link may be deleted here, so a caller must not touch it after giving up its reference.
    void Release() override {
        if (m_refCount.Release())
            MemDelete(this);
    }
    unsigned GetRefCount() const override { return m_refCount.Count(); }
    uint32_t GetId() const override { return m_script ? m_script->GetScriptId() : 0; }

    // Flag bits other than the two passed on are dropped. The instance stays with the link even
    // when its init fails, so a second load on the same link returns false.
    bool LoadFromFile(const char16_t* path, uint32_t flags, IAuEmitter* emitter) override {
        if (!Make())
            return false;
        return m_script->InitFromFile(path, ScriptEmitterOf(emitter), nullptr,
                                      flags & (SCRIPT_INIT_HIGH_PRIORITY | SCRIPT_INIT_NO_RANGE_TESTS));
    }
    bool LoadFromMemory(const void* data, uint32_t length, IAuEmitter* emitter) override {
        return Make() && m_script->InitFromBuffer(data, length, ScriptEmitterOf(emitter));
    }
    bool LoadFromVoice(uint32_t voiceId) {
        return Make() && m_script->InitFromVoice(voiceId, 0, nullptr, TOKEN64_INVALID);
    }

    // Plays the instance and puts the link in the live list.
    void Start() override {
        if (!m_script)
            return;
        m_script->Play();
        // The exchange lets one Start through to adoption, even with two threads calling at once;
        // later ones have just replayed the instance.
        if (m_adopted.exchange(true, std::memory_order_acq_rel))
            return;
        if (AuIsAudioThread()) {
            AudioContextAudioThread().AdoptScript(this);
            return;
        }
        AddRef();  // the message's
        IAuScript* carried = this;
        // The message carries a bare pointer. Without the reference taken above, the caller could
        // release the link before the audio thread reads it.
        ContextGet().VaraHalf().PostAudioCommand(AUDIO_CMD_ADOPT_SCRIPT, AuMessageDataCreate(carried), 0);
    }
    void Stop() override {
        if (m_script)
            m_script->Stop();
    }
    void Step() override {}
    // While more than one reference exists the link is unfinished, whatever the instance is doing.
    // With one left the instance decides, and a link without an instance is finished.
    bool IsFinished() const override {
        if (m_refCount.Count() > 1)
            return false;
        return !m_script || m_script->IsFinished(false, 1);
    }
    void Cleanup() override {
        if (m_script && m_script->GetStatus() != SCRIPT_STATUS_DESTROYED)
            m_script->Destroy();
    }
    const char16_t* GetFileName() const override { return m_script ? m_script->GetName() : u""; }
    bool GetReloadMark() const override { return false; }
    void Reload(const char16_t* path, bool notReadOnly) override {
        (void)notReadOnly;
        if (m_script)
            m_script->Reload(path);
    }
    // Kind 1: a number property (name, number); 3: a number property given
    // as a whole number (name, value); 4: a token property (name, token);
    // 23: a cue (name, delay in seconds).
    void PostEvent(int kind, const uint32_t* values, unsigned count, float number) override {
        // A name takes two words, so fewer than two cannot name anything. Kinds 3 and 4 need three
        // and four words; a shorter event or an unknown kind is ignored.
        if (!m_script || count < 2)
            return;
        const Token64 name = TokenOf(values[0], values[1]);
        if (kind == 1)
            m_script->SetScriptPropertyNumber(name, number);
        else if (kind == 3 && count >= 3)
            m_script->SetScriptPropertyNumber(name, static_cast<float>(values[2]));
        else if (kind == 4 && count >= 4)
            m_script->SetScriptPropertyToken(name, TokenOf(values[2], values[3]));
        else if (kind == SCRIPT_MSG_CUE)
            m_script->SetCue(name, number, false);
    }
    // Sounds hold device channels: the looping metasounds are kept and
    // everything playing stops at once; they play again on the new device.
    void DropDeviceObjects() override {
        if (m_script && m_script->GetStatus() == SCRIPT_STATUS_ACTIVE)
            m_script->SaveLoopingMetaSounds();
    }
    void RecreateDeviceObjects() override {
        if (m_script)
            m_script->RestoreLoopingMetaSounds();
    }
    // The metasound named by the two words, at a pitch and volume ratio.
    void PlaySound(uint32_t a, uint32_t b, float pitch, float volume, uint32_t value) override {
        (void)value;
        // Written as negated comparisons so that NaN is refused along with zero and negatives,
        // which have no logarithm for the conversions below.
        if (!m_script || !(pitch > 0.0f) || !(volume > 0.0f))
            return;
        const Token64 name = TokenOf(a, b);
        // The direct call takes linear ratios, while the posted one takes decibels and semitones,
        // which RunMessage turns back into ratios. A pitch of 2.0 travels as 12 semitones and a
        // volume of 0.5 as about -6 dB.
        if (AuIsAudioThread() && m_script->GetStatus() == SCRIPT_STATUS_ACTIVE)
            m_script->PlayMetaSoundWithParams(name, volume, pitch, 0.0f, false, true);
        else
            m_script->PlayMetaSoundEx(name, AuLinearToDb(volume), AuRatioToSemitones(pitch), 0.0f);
    }
    PropertySet* GetProperties() override { return m_script ? m_script->GetAudioThreadProperties() : nullptr; }
    IAuScriptContainer* GetVariables() override { return m_script ? ViewOf(0) : nullptr; }

    // The view of a container (0: the variables), made on first use and kept
    // with the link (audio thread).
    CContainerView* ViewOf(uint32_t handle) {
        // One view per handle, so the console gets the same pointer when it asks again. Views of
        // containers that have gone stay in the list until the link dies.
        for (CContainerView* view : m_views)
            if (view->GetHandle() == handle)
                return view;
        CContainerView* view = MemNew<CContainerView>(MemCategoryGetAudio(), this, handle);
        m_views.Add(view);
        return view;
    }
    CScriptScope* Scope() const { return m_script ? m_script->GetScope() : nullptr; }

private:
    // A link gets one instance for its whole life; a second load fails here.
    bool Make() {
        if (m_script)
            return false;
        m_script = CScript::Create();
        return m_script != nullptr;
    }

    CRefCount m_refCount{1};
    CScript* m_script = nullptr;
    std::atomic<bool> m_adopted{false};
    TArray<CContainerView*> m_views;
};

const CScriptContainer* CContainerView::Container() const {
    if (m_handle)
        return AuScriptContainerFind(m_handle);
    CScriptScope* scope = static_cast<CScriptLink*>(m_link)->Scope();
    return scope ? scope->FindScriptTable() : nullptr;
}

bool CContainerView::GetMember(Token64 name, Value* out) const {
    // A named container hides a script table entry of the same name, since the table is not
    // consulted once one is found.
    if (!m_handle) {
        CScriptScope* scope = static_cast<CScriptLink*>(m_link)->Scope();
        if (const CScriptContainer* named = scope ? scope->FindNamed(name) : nullptr)
            return Convert(AuScriptValue::Container(named->GetHandle()), out);
    }
    const CScriptContainer* c = Container();
    // The kind is checked before the cast; an array has no members by name and yields false.
    const CScriptTable* table = c && c->GetKind() == AU_CONTAINER_TABLE ? static_cast<const CScriptTable*>(c) : nullptr;
    const AuScriptValue* value = table ? table->Get(name) : nullptr;
    return value && Convert(*value, out);
}

bool CContainerView::Convert(const AuScriptValue& value, Value* out) const {
    *out = Value{};
    switch (value.kind) {
        case AU_VALUE_NUMBER:
            out->kind = VALUE_FLOAT;
            out->number = value.number;
            return true;
        case AU_VALUE_TOKEN:
            out->kind = VALUE_TOKEN;
            out->token = value.token;
            return true;
        default:
            // Kinds other than number and token are taken as container handles. A handle that no
            // longer resolves gives false, with out already reset. Nested views come from the same
            // link, so they share its lifetime.
            if (!AuScriptContainerFind(value.container))
                return false;
            out->kind = VALUE_CONTAINER;
            out->container = static_cast<CScriptLink*>(m_link)->ViewOf(value.container);
            return true;
    }
}

}  // namespace

IAuScript* AuScriptLinkCreate() { return MemNew<CScriptLink>(MemCategoryGetAudio()); }

IAuScript* AuScriptLinkCreateVoice(uint32_t voiceId) {
    CScriptLink* link = MemNew<CScriptLink>(MemCategoryGetAudio());
    if (!link->LoadFromVoice(voiceId)) {
        // Drops the sole reference, which deletes the link and releases the instance if one was
        // made.
        link->Release();
        return nullptr;
    }
    return link;
}

CScript* AuScriptLinkGetScript(IAuScript* link) {
    return link ? static_cast<CScriptLink*>(link)->Script() : nullptr;
}

unsigned AuScriptLinkLiveCount() { return s_liveLinks.load(std::memory_order_relaxed); }

}  // namespace Audio
