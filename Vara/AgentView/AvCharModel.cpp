/*
 * Keeps one character view's model on screen: it picks a source (composite, species file or base
 * model), loads it, and fades and scales it. Rebuild is the hub: LOD changes and a finished
 * composite lead there, and it leaves a visible model in m_shown and, while a replacement loads,
 * that one hidden in m_loading. AdvanceSwap or the model's own OnModelLoaded call completes the
 * exchange. Composite callbacks only record state; Advance acts on it once the character stands
 * still. Advance also pushes transform, fade and detail level each frame, and the bone queries
 * rely on the transform it stored last.
 */
#include "Vara/AgentView/AvCharModel.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Platform/Common/Console.h"
#include "Engine/Agent/AgChar.h"
#include "Engine/Model/Model.h"
#include "Vara/AgentView/AvCharSource.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvUtil.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/GraphicSettings/Gs.h"

namespace AgentView {

namespace {

// Load flags of the proxy model file.
constexpr uint32_t PROXY_LOAD_FLAGS = 0x41000;
// Shader constant of the proxy tint, and the tint while no colour
// definition exists: white.
constexpr uint32_t PROXY_TINT_TOKEN = 0xC13BADCBu;
// The race whose proxy is drawn larger.
constexpr uint32_t RACE_LARGE_PROXY = 3;
constexpr float LARGE_PROXY_SCALE = 1.4f;
// Race, sex and profession keys of characters whose appearance the map or
// their kind decides.
constexpr uint32_t DEFAULT_RACE = 5, DEFAULT_SEX = 2, DEFAULT_PROFESSION = 11;
// Detail levels by camera distance.
constexpr float DETAIL_FAR_SQ = 2500.0f * 2500.0f;
// Both limits are squared so the comparison needs no square root.
constexpr float DETAIL_NEAR_SQ = 1250.0f * 1250.0f;
constexpr uint32_t MAP_PREF_QUALITY = 3;

// Every model this component creates is traced to the build.
class CLoadTrace {
public:
    // The scope object pairs begin with end on each way out of the block; a copy would end the
    // same trace twice, so copying is deleted.
    CLoadTrace(const char* file, unsigned line) { ModelLoadTraceBegin(file, line); }
    ~CLoadTrace() { ModelLoadTraceEnd(); }
    CLoadTrace(const CLoadTrace&) = delete;
    CLoadTrace& operator=(const CLoadTrace&) = delete;
};

}  // namespace

void AvFadeStep(AvFade* fade, float dt) {
    const float omega = 2.0f / fade->smoothTime;
    const float x = omega * dt;
    const float k = 1.0f / (1.0f + x + x * x / 2.0f + x * x * x / 6.0f);
    const float delta = fade->value - fade->target;
    const float temp = (fade->velocity + omega * delta) * dt;
    fade->velocity = (fade->velocity - omega * temp) * k;
    fade->value = fade->target + (delta + temp) * k;
}

// At distance 2000 the square is 4,000,000, inside the far limit but outside the near one, giving
// 6. At 1000 with a preference of 2 it gives 7, with a preference of 1 it gives 6. From 2500
// outward it is 0.
uint32_t AvCharModelDetailLevel(float distanceSq, uint32_t mapQualityPref) {
    // Written as a negated less-than so that a NaN distance also lands on level 0.
    if (!(distanceSq < DETAIL_FAR_SQ))
        return 0;
    return (distanceSq < DETAIL_NEAR_SQ && mapQualityPref > 1) ? 7 : 6;
}

// The distance starts at the largest float, so the character counts as farthest away until Advance
// supplies a real one.
CAvCharModel::CAvCharModel(CAvCharacter* owner) : m_owner(owner), m_distanceSq(FLT_MAX) {}

// The composite goes first, which detaches this object as its listener before the models are
// dropped. Only a character that Rebuild registered is taken out of the LOD manager.
CAvCharModel::~CAvCharModel() {
    ReleaseComposite();
    ReleaseModels();
    if (m_registered)
        AgentViewContextGet()->GetLodManager().Unregister(this);
}

// A pending model counts as well, so this is true while a full model loads even though the
// effective state is already AVLOD_FULL.
bool CAvCharModel::IsProxyShown() const { return m_loading || m_effectiveState == AVLOD_PROXY; }

// Turns the state asked for into the one that can be honoured. With character LOD switched off,
// even AVLOD_NONE becomes full; a proxy without a record becomes full too; excluded passes through
// untouched. It must run again whenever m_lodState or m_proxyRecord changes.
void CAvCharModel::RecomputeEffectiveState() {
    uint32_t state = m_lodState;
    if (state != AVLOD_EXCLUDED) {
        if (!AgentViewContextGet()->IsCharLodEnabled())
            state = AVLOD_FULL;
        else if (state == AVLOD_PROXY && !m_proxyRecord)
            state = AVLOD_FULL;
    }
    m_effectiveState = state;
}

void CAvCharModel::SelectLodProxy() {
    IAvCharSource* character = m_owner->GetCharacter();
    uint32_t race = DEFAULT_RACE, sex = DEFAULT_SEX, profession = DEFAULT_PROFESSION;
    if (!m_owner->GetSpeciesModelFile() && (character->IsPlayer() || character->IsMonsterPlayerClone())) {
        race = character->GetRace();
        sex = character->GetSex();
        profession = character->GetProfession();
        // A clone whose profession lies outside 1 to 9 is looked up as profession 7; players keep
        // their own value.
        if (character->IsMonsterPlayerClone() && (profession < 1 || profession > 9))
            profession = 7;
    }
    // The lookup takes one-bit masks: the default keys 5, 2 and 11 become 0x20, 0x4 and 0x800. A
    // key of 32 or more yields an empty mask, because shifting a 32-bit value that far is
    // undefined.
    auto bit = [](uint32_t key) { return key < 32 ? 1u << key : 0u; };
    m_proxyRecord = AgentViewContextGet()->FindBaseModelDef(bit(race), bit(sex), bit(profession));
    m_proxyScale = race == RACE_LARGE_PROXY ? LARGE_PROXY_SCALE : 1.0f;
}

// Leaves the fade fully in and at rest with a 0.1 smooth time, so callers that want a fade-in must
// set the value to zero afterwards. The scale override is cleared too and does not survive a
// rebuild.
void CAvCharModel::ReleaseModels() {
    m_fade = {0.1f, 1.0f, 1.0f, 0.0f};
    m_shown.Reset();
    m_loading.Reset();
    m_scaleOverride = 0.0f;
}

// Scaling the shown model hands the loading model the same transform, so the call for the loading
// model has nothing left to do.
void CAvCharModel::Configure(IAvModel* model, bool shown) {
    (void)model;
    if (shown)
        ApplyScale();
}

// Returns a new model that the caller adopts, or null when there is no maker or no file. The model
// may still be loading when it is returned.
IAvModel* CAvCharModel::BuildFull() {
    IAvModelMaker* maker = AvModelMaker();
    if (!maker)
        return nullptr;
    // A composited player wears the composite's model once it is complete
    // (its pieces merged, its textures painted), its base model until then;
    // creatures their species' own model.
    if (m_composite && m_composite->IsReady()) {
        if (IModel* model = m_composite->GetModel()) {
            if (IAvModel* adopted = maker->AdoptInstance(model))
                return adopted;
            // The maker refused the composite's model, so the reference is given back here and the
            // file path below is tried instead.
            model->Release();
        }
    }
    const char16_t* file = m_owner->GetSpeciesModelFile();
    // Without a species file the base record supplies the full model as well; the same file serves
    // as the proxy, only with other load flags.
    if (!file && m_proxyRecord)
        file = m_proxyRecord->fileName;
    if (!file)
        return nullptr;
    return maker->CreateFromFile(file, 0);
}

// Tears down and rebuilds the models for the current effective state. Bit 0 of keepShown asks for
// the present model to stay visible, with its fade, until the replacement has loaded; without it
// the character falls back to the proxy or to nothing.
void CAvCharModel::Rebuild(uint32_t keepShown) {
    IAvCharSource* character = m_owner->GetCharacter();
    if (character->IsModelHidden())
        m_flags |= 0x200;
    // Holds on to the old model past ReleaseModels, so the pointer comparison at the end tells
    // whether a different model ended up on screen.
    CAvModelRef before;
    before.Set(m_shown.Get());
    SelectLodProxy();
    // The first rebuild finds the state excluded and registers the character, and the manager's
    // answer becomes its LOD state. A client-controlled agent is skipped and so stays excluded; a
    // character without an agent is registered.
    if (m_effectiveState == AVLOD_EXCLUDED) {
        const CAgentChar* agent = character->GetAgentChar();
        if (!(agent && agent->IsClientControlled())) {
            m_lodState = AgentViewContextGet()->GetLodManager().Register(this);
            m_registered = true;
        }
    }
    RecomputeEffectiveState();
    CAvModelRef held;
    AvFade savedFade{1.0f, 0.0f, 0.0f, 0.0f};
    // Has to happen before ReleaseModels, which empties m_shown and resets the fade.
    if ((keepShown & 1) && m_shown) {
        held.Set(m_shown.Get());
        savedFade = m_fade;
    }
    ReleaseModels();
    if (held)
        m_fade = savedFade;
    CLoadTrace trace(__FILE__, __LINE__);
    BuildComposite();
    if (m_effectiveState == AVLOD_NONE) {
        m_owner->SetModelChanged();
    } else if (m_effectiveState == AVLOD_PROXY) {
        // A kept model goes back on screen first. If it is loaded, ShowLodProxy leaves it there;
        // if not, it becomes the loading model behind the proxy.
        if (held) {
            m_shown.Swap(held);
            m_shown->SetHidden(false);
        }
        ShowLodProxy();
    } else {
        m_shown.Adopt(BuildFull());
        if (!m_shown || !m_shown->IsLoaded()) {
            if (held) {
                // m_loading is empty after ReleaseModels, so this swap moves the unfinished model
                // there and empties m_shown for the held one. When BuildFull gave null, the held
                // model simply stays and nothing is pending.
                m_loading.Swap(m_shown);
                if (m_loading)
                    m_loading->SetHidden(true);
                m_shown.Swap(held);
            } else if (m_effectiveState != AVLOD_EXCLUDED) {
                ShowLodProxy();
            }
        }
        if (m_shown)
            Configure(m_shown.Get(), true);
        if (m_loading)
            Configure(m_loading.Get(), false);
        m_owner->SetModelChanged();
    }
    ApplyEmblem();
    // A newly shown model starts invisible and Advance fades it in. A model carried over through
    // the rebuild is the same pointer and keeps its fade, so it does not blink.
    if (!character->IsFadeExempt() && m_shown && m_shown.Get() != before.Get()) {
        m_fade.value = 0.0f;
        m_fade.velocity = 0.0f;
        m_fadeFactor = 0.0f;
        m_shown->SetFade(0.0f);
    }
}

void CAvCharModel::ShowLodProxy() {
    if (!AgentViewContextGet()->IsCharLodEnabled())
        return;
    if (m_shown && m_shown->IsLoaded())
        return;
    IAvModelMaker* maker = AvModelMaker();
    if (m_proxyRecord && maker) {
        if (IAvModel* proxy = maker->CreateFromFile(m_proxyRecord->fileName, PROXY_LOAD_FLAGS)) {
            // The unfinished model moves behind the proxy, hidden, and waits for the swap. This
            // runs only once the proxy exists, so a failed creation leaves the shown model where
            // it was.
            if (m_shown) {
                m_loading.Adopt(m_shown.Detach());
                m_loading->SetHidden(true);
            }
            m_shown.Adopt(proxy);
            m_swapDelay = 0.0f;
            m_owner->SetModelChanged();
        }
    }
    ApplyProxyTint();
}

void CAvCharModel::RebuildWithLod() {
    RecomputeEffectiveState();
    Rebuild(0);
}

// The record is chosen before the state is computed, because a missing record turns a proxy state
// into full.
void CAvCharModel::SelectLodProxyAndRebuild() {
    SelectLodProxy();
    RecomputeEffectiveState();
    Rebuild(0);
}

void CAvCharModel::SetLodState(uint32_t state) {
    // The manager may only steer a character that Rebuild has registered; excluded ones take no
    // LOD changes.
    ASSERT(m_lodState != AVLOD_EXCLUDED);
    const uint32_t old = m_effectiveState;
    m_lodState = state;
    RecomputeEffectiveState();
    // Lower states are more detailed. Going from proxy (1) to full (0) keeps the proxy visible
    // while the full model loads; going from full to proxy or to none (2) drops the old model at
    // once.
    if (m_effectiveState != old)
        Rebuild(m_effectiveState < old ? 1 : 0);
}

// Zero takes the override off, since GetScale uses it only when it is above zero. The value is
// merely stored; no transform is set here.
void CAvCharModel::SetScale(float scale) {
    ASSERT(0.0f <= scale);
    m_scaleOverride = scale;
}

// Replaces whatever was shown or loading with the caller's model, without the fade-in from zero
// that Rebuild gives. Null leaves the character with no model.
void CAvCharModel::SetModel(IAvModel* model) {
    ReleaseModels();
    m_shown.Set(model);
    if (model)
        Configure(model, true);
    ApplyEmblem();
    m_owner->SetModelChanged();
}

void CAvCharModel::SetEmblemGuild(const Guid& guild) {
    m_emblemGuild = guild;
    ApplyEmblem();
}

void CAvCharModel::ApplyEmblem() {
    // The loading model too: it shows the emblem from its swap on.
    if (m_shown)
        m_shown->ApplyEmblem(m_emblemGuild);
    if (m_loading)
        m_loading->ApplyEmblem(m_emblemGuild);
}

// Opacity and fade multiply: an opacity of 0.5 halfway through a fade gives 0.25. The base value
// is kept, so later fade steps and swaps apply it again.
void CAvCharModel::SetOpacity(float opacity) {
    m_baseOpacity = opacity;
    if (m_shown)
        m_shown->SetFade(m_fadeFactor * opacity);
}

// Ends both a running fade and the hidden state (flag 0x200), which otherwise makes Advance force
// the fade to zero every frame. Passing false changes nothing; it does not hide the model.
void CAvCharModel::Reveal(bool flag) {
    if (!flag)
        return;
    m_fade.value = 1.0f;
    m_fade.velocity = 0.0f;
    m_fadeFactor = 1.0f;
    if (m_shown)
        m_shown->SetFade(m_baseOpacity);
    m_flags &= ~0x200u;
}

void CAvCharModel::FadeOutUnlessControlled() {
    if (m_owner->GetCharacter()->IsControlled())
        return;
    // Value and target are both zero, so the model vanishes at the next Advance without a gradual
    // fade and stays invisible until the target is raised again.
    m_fade.value = m_fade.target = m_fade.velocity = 0.0f;
}

void CAvCharModel::FadeInAndApplyHead() { m_fade.target = 1.0f; }

// Polls for the finished load, alongside the model's own call to OnModelLoaded. Whichever comes
// first empties m_loading, and the other then finds nothing to swap.
void CAvCharModel::AdvanceSwap(float dt) {
    if (!m_loading)
        return;
    if (m_swapDelay > 0.0f)
        m_swapDelay -= dt;
    if (m_swapDelay <= 0.0f && m_loading->IsLoaded())
        OnModelLoaded(m_loading.Get());
}

uint32_t AvCharCompositeFlags(bool controlled) {
    // One component a frame: the world goes on while the character is
    // assembled.
    const GraphicSettings::CContext* settings = GsContextGet();
    const bool full = controlled || !settings || settings->GetFlag(GraphicSettings::FLAG_HIGH_RES_CHARACTER);
    return COMPOSITE_CREATE_ONE_PER_UPDATE | (full ? 0u : COMPOSITE_CREATE_LOW_RESOLUTION);
}

// An existing composite is kept, so Rebuild can call this each time without losing painted
// textures. A changed appearance has to go through RebuildComposite, which releases the old one
// first.
void CAvCharModel::BuildComposite() {
    if (m_composite)
        return;
    m_composite = CreateComposite();
    if (!m_composite)
        return;
    // Listening starts before any piece is put on, so the notices those pieces cause reach this
    // object.
    m_composite->AddListener(this);
    if (m_composite->HasVariant()) {
        ReportSharedVariant();
        return;
    }
    WearEquipment();
}

void CAvCharModel::ReportSharedVariant() const {
    // Said once for each pair: when its second wearer comes.
    const uint32_t flags = m_composite->GetFlags();
    Token64 race, variant;
    if (!m_owner->GetCharacter()->GetSpeciesComposite(&race, &variant))
        return;
    // The key repeats the resolution and head-piece flags, so wearers are counted apart for each
    // of those combinations.
    const unsigned users = CompositeVariantUsers(CompositeVariantKeyMake(
        race, variant, flags & COMPOSITE_CREATE_LOW_RESOLUTION, flags & COMPOSITE_CREATE_NO_HEAD_PIECES));
    const bool low = flags & COMPOSITE_CREATE_LOW_RESOLUTION;
    if (users == 2)
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: two characters of appearance variant %016llx share one painted pair (%u x %u, %s "
                    "resolution)",
                    static_cast<unsigned long long>(variant.Bits()), CompositeTexSize(low), CompositeTexSize(low),
                    low ? "half" : "full");
}

// The copy gets no listener and is not stored here, so it never affects this character's own
// model. A variant copy receives no armour, because WearPiece turns variants away.
CompositePlayer* CAvCharModel::CreateCompositeCopy() const {
    CompositePlayer* composite = CreateComposite();
    if (!composite)
        return nullptr;
    const AvGearFacts& facts = m_owner->GetGear().Facts();
    for (const AvItem* item : facts.slots)
        if (item && item->visibleAppearance)
            WearPiece(composite, item);
    return composite;
}

CompositePlayer* CAvCharModel::CreateComposite() const {
    IAvCharSource* character = m_owner->GetCharacter();
    // A creature of a species that looks like one of the composite data's
    // appearance variants: every creature of that variant (and resolution)
    // wears the one painted pair.
    Token64 race, variant;
    if (!character->IsPlayer() && character->GetSpeciesComposite(&race, &variant))
        return CompositeCreateVariant(AvCharCompositeFlags(character->IsControlled()), race, variant, Token64());
    if (!character->IsPlayer())
        return nullptr;
    // Until the appearance bytes are there and convert, a player has no composite and BuildFull
    // uses a file instead.
    const uint8_t* bytes = character->GetAppearanceData();
    CharModelAppearance model;
    if (!bytes || !ConstCharAppearanceToModel(bytes, &model))
        return nullptr;
    CompositeAppearance appearance;
    ConstCharModelToComposite(model, &appearance);
    // A race the composite data cannot assemble keeps its base model.
    return CompositeCreate(appearance, AvCharCompositeFlags(character->IsControlled()), Token64());
}

void CAvCharModel::WearEquipment() {
    const AvGearFacts& facts = m_owner->GetGear().Facts();
    for (const AvItem* item : facts.slots)
        if (item && item->visibleAppearance)
            OnItemEquipped(item);
}

// Shared by the character's own composite and by copies. The piece comes from the item's skin, the
// dyes from the item itself. The dyed count is written only on success, so callers should
// initialise it.
bool CAvCharModel::WearPiece(CompositePlayer* composite, const AvItem* item, unsigned* dyed) {
    const AvItemDef* skin = item ? AvItemSkin(item) : nullptr;
    if (!composite || !skin || skin->itemType != AV_ITEM_TYPE_ARMOR || !skin->compositePiece.IsValid() ||
        composite->HasVariant())
        return false;
    CompositeChannelColors colors;
    unsigned channels = 0;
    for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c) {
        colors.channel[c] = item->dyes[c];
        // Adds one for each channel whose bytes differ from the neutral colour, so an item with
        // two dyed channels reports 2.
        channels += std::memcmp(&item->dyes[c], &COMPOSITE_COLOR_NEUTRAL, sizeof(CompositeColor)) != 0;
    }
    composite->SetComponent(skin->compositePiece, colors);
    if (dyed)
        *dyed = channels;
    return true;
}

void CAvCharModel::OnItemEquipped(const AvItem* item) {
    const AvItemDef* skin = item ? AvItemSkin(item) : nullptr;
    // Must be read before WearPiece changes the composite; it keeps the console line to pieces
    // that are newly worn. The checks in front guard Wears, which uses m_composite unchecked.
    const bool wornBefore = m_composite && skin && Wears(skin->compositePiece);
    unsigned dyed = 0;
    if (!WearPiece(m_composite, item, &dyed))
        return;
    if (m_owner->GetCharacter()->IsControlled() && !wornBefore && Wears(skin->compositePiece))
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: the hero's composite wears armour piece %016llx, %u of its channels dyed (types 0x%04x "
                    "to paint)",
                    static_cast<unsigned long long>(skin->compositePiece.Bits()), dyed, m_composite->GetTexInvalid());
}

// Needs a composite. Invalid tokens are passed over, so an empty slot never matches an invalid
// piece.
bool CAvCharModel::Wears(Token64 piece) const {
    Token64 tokens[COMPOSITE_COMPONENT_TYPES];
    m_composite->GetComponentTokens(tokens);
    for (const Token64& token : tokens)
        if (token.IsValid() && token == piece)
            return true;
    return false;
}

// Recolours only a piece the composite already wears; dyes of an item not worn are picked up when
// it is equipped.
void CAvCharModel::OnItemColorsChanged(const AvItem* item) {
    const AvItemDef* skin = item ? AvItemSkin(item) : nullptr;
    if (!m_composite || !skin || !skin->compositePiece.IsValid() || m_composite->HasVariant() ||
        !Wears(skin->compositePiece))
        return;
    CompositeChannelColors colors;
    for (unsigned c = 0; c < COMPOSITE_COLOR_CHANNELS; ++c)
        colors.channel[c] = item->dyes[c];
    m_composite->SetComponentColors(skin->compositePiece, colors);
    if (m_owner->GetCharacter()->IsControlled())
        ConsoleLine(CONSOLE_OUT, "Vl2: the hero's armour piece %016llx takes its new dyes (types 0x%04x to paint)",
                    static_cast<unsigned long long>(skin->compositePiece.Bits()), m_composite->GetTexInvalid());
}

void CAvCharModel::OnItemRemoved(const AvItem* item) {
    const AvItemDef* skin = item ? AvItemSkin(item) : nullptr;
    if (!m_composite || !skin || !skin->compositePiece.IsValid() || m_composite->HasVariant())
        return;
    m_composite->RemoveComponent(skin->compositePiece);
}

// Clearing the flags makes a later composite go through the wait for standing again. The shown
// model is left alone and stays until the next rebuild.
void CAvCharModel::ReleaseComposite() {
    m_wearsComposite = false;
    m_compositeWaiting = false;
    m_carriedReported = false;
    m_carriedReadyAdvances = 0;
    if (!m_composite)
        return;
    // Detached first, so no removal notice can alter m_linkedModels while the loop below releases
    // each reference it holds.
    m_composite->RemoveListener(this);
    while (m_linkedModels.Count())
        m_linkedModels.Pop()->Release();
    m_composite->Release();
    m_composite = nullptr;
}

// Gives back the one reference held for this model. A model not in the list is ignored, which
// avoids releasing it twice.
void CAvCharModel::OnLinkedModelRemoved(IModel* model) {
    for (unsigned i = 0; i < m_linkedModels.Count(); ++i) {
        if (m_linkedModels[i] == model) {
            m_linkedModels.RemoveAt(i);
            model->Release();
            return;
        }
    }
}

// Only marks the change as due; the rebuild itself is left to Advance, through
// WearCompositeWhenStanding, rather than run inside the composite's callback.
void CAvCharModel::OnTexturesPainted() {
    IAvCharSource* character = m_owner->GetCharacter();
    if (character->IsControlled())
        ConsoleLine(CONSOLE_OUT, "Vl2: the hero is composited: painted in frame %u", CompositeAdvanceCount());
    else if (m_composite && m_composite->HasVariant())
        ConsoleLine(CONSOLE_OUT,
                    "Vl2: a character of an appearance variant is composited: its pair painted in frame %u",
                    CompositeAdvanceCount());
    // The first time the composite is complete the character changes into
    // it (at its next standing frame: a change mid-stride would cut its
    // walk and its steps); later repaints land on the model it already wears.
    if (!m_wearsComposite && m_composite && m_composite->IsReady())
        m_compositeWaiting = true;
}

void CAvCharModel::ReportCarriedModels() {
    if (m_carriedReported || !m_wearsComposite || !m_linkedModels.Count() ||
        !m_owner->GetCharacter()->IsControlled())
        return;
    bool ready = true;
    for (IModel* model : m_linkedModels)
        ready = ready && model->IsLoaded() && model->IsLinked();
    // A link asked for before the carried model loaded is made by the hero
    // model's next advance: the frame's model pass between this view advance
    // and the next.
    m_carriedReadyAdvances = ready ? m_carriedReadyAdvances + 1 : 0;
    // One model that is not ready sets the count back to 0, so two ready advances in a row are
    // needed.
    if (m_carriedReadyAdvances < 2)
        return;
    m_carriedReported = true;
    ConsoleLine(CONSOLE_OUT, "Vl2: the hero's composite carries %u linked model%s on its model (frame %u)",
                m_linkedModels.Count(), m_linkedModels.Count() == 1 ? "" : "s", CompositeAdvanceCount());
}

void CAvCharModel::WearCompositeWhenStanding(const SectionPoint& at, float dt) {
    // Standing: the motion position has not moved for a quarter of a
    // second (it moves with the agent's ticks, not every frame).
    const bool still = m_lastAt.section == at.section && m_lastAt.x == at.x && m_lastAt.y == at.y &&
                       m_lastAt.z == at.z;
    m_lastAt = at;
    // Any movement restarts the clock. At 0.1 seconds a frame, the third still frame reaches 0.3
    // and passes the quarter-second test.
    m_standingTime = still ? m_standingTime + dt : 0.0f;
    // A variant's second wearer is ready without painting: it is told of no
    // paint, and changes into its composite once that is ready.
    const bool waiting = m_compositeWaiting || (!m_wearsComposite && m_composite && m_composite->HasVariant());
    if (!waiting || m_standingTime < 0.25f || !m_composite || !m_composite->IsReady())
        return;
    m_compositeWaiting = false;
    m_wearsComposite = true;
    // Keeps the present model on screen in case the composite's model has not loaded yet.
    Rebuild(1);
}

// Completes the swap when the call concerns the pending model; any other loaded model just tells
// the owner that its model changed.
void CAvCharModel::OnModelLoaded(IAvModel* model) {
    if (m_effectiveState != AVLOD_EXCLUDED && m_loading && model == m_loading.Get()) {
        // Too early to swap: m_loading stays filled, and AdvanceSwap tries again in a later frame.
        if (!model->IsLoaded() || m_swapDelay > 0.0f)
            return;
        // After the exchange m_loading holds the old model, and the reset lets go of it.
        m_shown.Swap(m_loading);
        m_loading.Reset();
        m_owner->SetModelChanged();
        // Runs after m_loading is cleared, so in the full state the proxy scale drops out: a
        // large-race character goes from a factor of 1.4 back to 1.
        ApplyScale();
        // A nearly finished fade restarts so the new model fades in; one still under way, say at
        // 0.4, carries on from there.
        if (m_fade.value >= 0.95f)
            m_fade.value = 0.0f;
        // The fade is set before the model is unhidden, so it does not appear at full opacity
        // first.
        m_shown->SetFade(m_baseOpacity * m_fade.value);
        m_shown->SetHidden(false);
        ApplyEmblem();
        return;
    }
    m_owner->SetModelChanged();
}

bool CAvCharModel::IsReady() const { return m_shown && m_shown->IsLoaded(); }

void CAvCharModel::ApplyScale() {
    if (!m_shown)
        return;
    SectionPoint at;
    m_owner->GetMotionPosition(&at);
    ApplyScaleAt(at);
}

// Requires m_shown. A character scale of zero or less is taken as 1. With a scale of 1.1 and a
// proxy factor of 1.4 the model is drawn at 1.54.
void CAvCharModel::ApplyScaleAt(const SectionPoint& at) {
    float scale = m_owner->GetCharacterScale();
    if (scale <= 0.0f)
        scale = 1.0f;
    if (IsProxyShown())
        scale *= m_proxyScale;
    Matrix43 transform;
    m_owner->GetTransform(&transform, scale);
    // Both models get the same transform, so the swap causes no jump. The stored copy is what
    // world positions and local queries are later measured against.
    m_shown->SetTransform(transform, at.section);
    if (m_loading)
        m_loading->SetTransform(transform, at.section);
    m_transform = transform;
    m_transformSection = at.section;
}

IAvModel* CAvCharModel::QueryModel() const {
    IAvModel* model = m_shown.Get();
    return model && model->IsLoaded() ? model : nullptr;
}

int32_t CAvCharModel::FindBone(uint64_t token) const {
    IAvModel* model = QueryModel();
    return model ? model->FindBone(token) : -1;
}

bool CAvCharModel::WorldPoint(uint64_t token, Coord3f* out) const {
    IAvModel* model = QueryModel();
    if (!model)
        return false;
    const int32_t bone = model->FindBone(token);
    if (bone >= 0)
        return model->GetBonePosition(static_cast<uint32_t>(bone), out);
    return model->GetPointWorldPosition(token, out);
}

bool CAvCharModel::GetWorldPosition(uint64_t token, SectionPoint* out) const {
    Coord3f at;
    if (!WorldPoint(token, &at)) {
        *out = {INFINITY, INFINITY, INFINITY, 0};
        return false;
    }
    *out = {at.x, at.y, at.z, m_transformSection};
    return true;
}

bool CAvCharModel::GetWorldBoneMatrix(uint64_t token, Matrix43* out) const {
    IAvModel* model = QueryModel();
    const int32_t bone = model ? model->FindBone(token) : -1;
    // The bone is -1 when there is no loaded model, so the range test also protects the pointer.
    return bone >= 0 && model->GetWorldBoneMatrix(static_cast<uint32_t>(bone), out);
}

Matrix43 CAvCharModel::ModelFromWorld() const {
    Matrix43 inverse;
    MathMatrixInvert(&inverse, m_transform);
    return inverse;
}

bool CAvCharModel::GetLocalPosition(uint64_t token, Coord3f* out) const {
    Coord3f at;
    if (!WorldPoint(token, &at))
        return false;
    *out = MathTransformPoint(ModelFromWorld(), at);
    return true;
}

bool CAvCharModel::GetLocalBoneMatrix(uint64_t token, Matrix43* out) const {
    Matrix43 world;
    if (!GetWorldBoneMatrix(token, &world))
        return false;
    // The bone's world matrix comes first and the inverse second, which cancels the model's own
    // transform and leaves the bone in model space.
    MathMatrixMultiply(out, world, ModelFromWorld());
    return true;
}

void CAvCharModel::ApplyProxyTint() {
    if (!m_shown || !IsProxyShown())
        return;
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_shown->SetShaderConstant(PROXY_TINT_TOKEN, white);
}

float CAvCharModel::GetScale() const {
    const float character = m_owner->GetCharacter()->GetScale();
    return m_scaleOverride > 0.0f ? m_scaleOverride : character;
}

const char16_t* CAvCharModel::GetModelFileName() const {
    if (m_proxyRecord && IsProxyShown())
        return m_proxyRecord->fileName;
    // The file BuildFull loads: players wear their base model.
    const char16_t* file = m_owner->GetSpeciesModelFile();
    // The species file wins, then the base record's file; with neither the result is null.
    return file || !m_proxyRecord ? file : m_proxyRecord->fileName;
}

void CAvCharModel::Advance(float dt, const float cameraPoint[3], float distanceSq) {
    m_distanceSq = distanceSq;
    // The motion position is read once for the transform and the detail
    // level.
    SectionPoint at;
    // The position is filled only when a model is shown; the early return further down keeps it
    // from being read otherwise, also when the rebuild in between left no model.
    if (m_shown) {
        m_owner->GetMotionPosition(&at);
        ApplyScaleAt(at);
        WearCompositeWhenStanding(at, dt);
        ReportCarriedModels();
    }
    // The hidden flag overrides the fade and freezes its progress until Reveal clears it.
    if (m_flags & 0x200) {
        m_fadeFactor = 0.0f;
        if (m_shown)
            m_shown->SetFade(0.0f);
    } else if (m_fade.value != 1.0f) {
        AvFadeStep(&m_fade, dt);
        // The step only creeps toward its target, so the last half percent is snapped to exactly
        // 1, the value that lets later frames skip the fade work.
        if (m_fade.value >= 0.995f) {
            m_fade.value = 1.0f;
            m_fade.velocity = 0.0f;
        }
        m_fadeFactor = m_fade.value;
        if (m_shown)
            m_shown->SetFade(m_baseOpacity * m_fade.value);
    }
    if (!m_shown)
        return;
    // The detail level uses the distance from the camera to the motion position, not the
    // distanceSq argument, which is only stored.
    const float dx = at.x - cameraPoint[0], dy = at.y - cameraPoint[1], dz = at.z - cameraPoint[2];
    m_detailLevel = AvCharModelDetailLevel(dx * dx + dy * dy + dz * dz, AvHooks()->GetMapPref(MAP_PREF_QUALITY));
    m_shown->SetDetailLevel(m_detailLevel);
    m_shown->UpdateForCamera(cameraPoint, 1.0f);
}

}  // namespace AgentView
