// vl2-charplay's effect steps and the printer of the effect context.

#include "tools/CharPlay/CharPlayEffects.h"

#include <cstdarg>
#include <map>

#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Effect/Cli/EfxAudio.h"
#include "Vara/Effect/Cli/EfxCompound.h"
#include "Vara/Effect/Cli/EfxContext.h"
#include "Vara/Effect/Cli/EfxModel.h"
#include "Vara/Effect/Cli/EfxMsg.h"
#include "Vara/World/Frame/WldMsg.h"
#include "tests/Vara/Char/Cli/CharCliSkillContent.h"
#include "tools/CharPlay/CharPlayPrint.h"
#include "tools/DataGen/DataGenEffects.h"

namespace {

using namespace EffectClient;

// Runs script steps against the client's effect context and prints what becomes of each effect.
// The startup call stores a content hook; effect-watch then installs the audio lines, a model
// maker if none is set, and the printer; effect-frames updates the context and compares each
// effect's flags before and after. Audio, models and printer are static objects handed out by
// address, so CharPlayEffectsStop has to take them back while the context still exists.
__attribute__((format(printf, 1, 2))) void Print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    CharPlayVPrint("effect", format, args);
    va_end(args);
}

// Reads through GetEffectDef without a check, so an effect passed here must have a definition.
std::string Name(const CEffect* e) {
    return CharPlayNarrow(e->GetEffectDef()->name) + " (" + EffectDefTypeName(e->GetEffectDef()->type) + ")";
}

// Each effect's life by the frames that saw it change, and what the
// context's listeners hear.
class CEffectPrinter final : public IEffectContextNotify {
public:
    void OnEffectCreated(CEffect* e, uint32_t agent) override {
        Print("created for agent %u: %s", agent, Name(e).c_str());
    }
    void OnAgentsEffect(uint32_t first, const EffectDef* def, uint32_t second, const uint32_t values[5]) override {
        // A null definition prints as "none"; of the five values only the one at index 1 is shown.
        Print("agents' effect: %s from agent %u to agent %u, value %u", def ? CharPlayNarrow(def->name).c_str() : "none",
              first, second, values[1]);
    }
    void OnEffectStopping(CEffect* e) override { Print("stop asked: %s", Name(e).c_str()); }
    void OnEffectDestroyed(CEffect* e) override {
        Print("frame %u: destroyed %u %s", m_frame, e->GetSerial(), Name(e).c_str());
        // Dropping the serial keeps the map to effects not yet destroyed; if the same serial came
        // back, it would print as created again.
        m_seen.erase(e->GetSerial());
    }

    // The effects made or changed since the last look.
    void Look(CContext* context) {
        for (CEffect* e = context->FirstEffect(); e; e = context->NextEffect(e)) {
            // Only these three bits are stored and compared, so a change in another flag prints
            // nothing.
            const uint32_t flags = e->GetFlags() & (EFFECT_FLAG_ACTIVATED | EFFECT_FLAG_STOPPING | EFFECT_FLAG_KILL);
            auto found = m_seen.find(e->GetSerial());
            if (found == m_seen.end()) {
                Coord3f at;
                e->GetWorldPosition(&at);
                Print("frame %u: created %u %s tracked %u at (%.1f, %.1f, %.1f) section %u", m_frame, e->GetSerial(),
                      Name(e).c_str(), e->GetTrackedId(), static_cast<double>(at.x), static_cast<double>(at.y),
                      static_cast<double>(at.z), e->GetSectionId());
                // Stored as 0, so bits the effect already carries count as new below: one first
                // seen activated prints "created" and then "activated" in the same look.
                found = m_seen.emplace(e->GetSerial(), 0u).first;
            }
            // Keeps the bits set now that were clear at the last look: with activated stored and
            // activated plus stopping present, only stopping is left. A bit that goes clear prints
            // nothing.
            const uint32_t changed = flags & ~found->second;
            if (changed & EFFECT_FLAG_ACTIVATED)
                Print("frame %u: activated %u", m_frame, e->GetSerial());
            // The kill bit is only a suffix to the stopping line; on its own it prints nothing.
            if (changed & EFFECT_FLAG_STOPPING)
                Print("frame %u: stopping %u%s", m_frame, e->GetSerial(), (flags & EFFECT_FLAG_KILL) ? ", killed" : "");
            found->second = flags;
        }
    }
    // Runs on across effect-frames steps; nothing sets it back to 0.
    unsigned m_frame = 0;
    // True while the printer is registered, so a second effect-watch does not add it twice and the
    // stop call knows whether there is anything to undo.
    bool m_watching = false;

private:
    // Effect serial to the masked flags seen at the last look.
    std::map<uint32_t, uint32_t> m_seen;
};
CEffectPrinter s_printer;

// The audio engine as lines: keyed plays and emitters.
class CEffectEmitter final : public IEffectEmitter {
public:
    void SetPosition(const Coord3f&) override {}
    // The emitter comes from new in CreateEmitter and frees itself here, so its holder must not
    // touch it afterwards.
    void Release() override { delete this; }
};
class CEffectAudioLines final : public IEffectAudio {
public:
    IEffectEmitter* CreateEmitter() override { return new CEffectEmitter; }
    void PlayKeyed(uint32_t key, uint32_t handle, const char16_t* file, const Coord3f& metres, uint32_t,
                   float radius) override {
        // Prints the length of the narrowed text, not the text itself.
        Print("sound %u plays a script of %zu characters on emitter %u at (%.2f, %.2f, %.2f) m, radius %.0f m",
              handle, CharPlayNarrow(file).size(), key, static_cast<double>(metres.x), static_cast<double>(metres.y),
              static_cast<double>(metres.z), static_cast<double>(radius));
    }
    void StopKeyed(uint32_t key, uint32_t handle) override { Print("sound %u stops on emitter %u", handle, key); }
};
CEffectAudioLines s_audio;

// Effect models that load at once, without animations.
class CEffectModelStub final : public AgentView::IAvModel {
public:
    void AddRef() override { ++m_refs; }
    void Release() override {
        // The count starts at 1 for the creator: one AddRef makes 2, and the second Release after
        // that reaches 0 and deletes the model.
        if (!--m_refs)
            delete this;
    }
    bool IsLoaded() override { return true; }
    void SetHidden(bool) override {}
    void SetFade(float) override {}
    void SetTransform(const Matrix43&, uint32_t) override {}
    void SetDetailLevel(uint32_t) override {}
    void SetShaderConstant(uint32_t, const float[4]) override {}
    void UpdateForCamera(const float[3], float) override {}
    void AddRenderFlags(uint32_t) override {}
    void RemoveRenderFlags(uint32_t) override {}
    void GetFadeDistances(float out[2]) override { out[0] = out[1] = 0.0f; }

private:
    unsigned m_refs = 1;
};
class CEffectModels final : public AgentView::IAvModelMaker {
public:
    AgentView::IAvModel* CreateFromFile(const char16_t*, uint32_t flags) override {
        Print("a model is made (load flags 0x%x)", flags);
        // The caller receives the one reference the stub starts with and must release it.
        return new CEffectModelStub;
    }
    AgentView::IAvModel* CreateQuad(uint32_t, uint32_t) override { return nullptr; }
};
CEffectModels s_models;

void AddEffects(CContentPackBuilder& pack, uint32_t global) {
    pack.SetStandardTypeInfo(Content::CONTENT_TYPE_EFFECT);
    DataGenFillEffects(&pack, global);
}

}  // namespace

void CharPlayEffectsStartup() {
    EffectClientStartup();
    // Only the pointer is stored; the effect records go in when the hook is called, so this must
    // run before the content is built.
    SkillContent::g_moreContent = &AddEffects;
}

void CharPlayEffectsMessages() { EfxMsgStartup(); }

bool CharPlayEffectsCall(const std::string& name, const std::vector<uint32_t>& n, bool* ok) {
    *ok = true;
    CContext* effects = EffectClientContextGet();
    // Without a context this step is still recognised but sets *ok to false, while the other steps
    // test the context in their conditions and fall through to return false.
    if (name == "effect-watch" && n.empty()) {
        *ok = effects != nullptr;
        if (effects && !s_printer.m_watching) {
            EffectSetAudio(&s_audio);
            // A model maker that is already set stays in use; the stop call checks for this one
            // before removing it.
            if (!AgentView::AvModelMaker())
                AgentView::AvSetModelMaker(&s_models);
            effects->AddContextNotify(&s_printer);
            s_printer.m_watching = true;
        }
    } else if (name == "effect-frames" && n.size() == 1 && effects) {
        // n[0] frames of 100 ms, each's shake sum and the live effects.
        for (uint32_t i = 0; i < n[0]; ++i) {
            // Catches effects made or changed between updates, under the number of the frame
            // already finished: on the first pass these print as frame 0, and what the update does
            // prints as frame 1.
            s_printer.Look(effects);
            // Counted before the update, so a destruction reported from inside Update carries the
            // same number as the look after it.
            ++s_printer.m_frame;
            effects->Update(0.1f);
            s_printer.Look(effects);
        }
        // Printed once after the loop, so a count of 0 runs no frame and gives just this line.
        Print("after frame %u: %u live, %u tracked, shake %.2f, %u messages dropped", s_printer.m_frame,
              effects->GetEffectCount(), effects->GetTrackedCount(), static_cast<double>(effects->GetCameraShake()),
              WldMsgGetDropped());
    } else if (name == "effect-on" && n.size() == 2 && effects) {
        // Record n[0] on agent n[1], as an agent view makes it.
        const EffectDef* def = effects->Defs().FindById(n[0]);
        // An id without a record leaves the definition null, creates nothing and makes *ok false.
        CEffect* e = def ? effects->CreateEffectForAgent(def, 0, 0, n[1], n[1], 1.0f, 0) : nullptr;
        *ok = e != nullptr;
    } else if (name == "effect-clear" && n.empty() && effects) {
        effects->Clear();
        Print("cleared: %u live", effects->GetEffectCount());
    } else {
        return false;
    }
    return true;
}

void CharPlayEffectsStop() {
    CContext* effects = EffectClientContextGet();
    if (!effects || !s_printer.m_watching)
        return;
    // Clearing comes first, so callbacks it raises still reach the printer, and the audio and
    // models are still in place while effects go.
    effects->Clear();
    effects->RemoveContextNotify(&s_printer);
    EffectSetAudio(nullptr);
    if (AgentView::AvModelMaker() == &s_models)
        AgentView::AvSetModelMaker(nullptr);
    s_printer.m_watching = false;
}
