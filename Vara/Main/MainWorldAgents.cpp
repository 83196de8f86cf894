// The agent views in the client program: the views' hooks answered from the
// world view's camera and the view context, the base-model and species
// records of the generated content, and the model runtime's models in the
// world's scene.

#include "Vara/Main/MainWorldAgents.h"

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/MathCommon.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Console.h"
#include "Core/Platform/Common/MemCategory.h"
#include "Core/Platform/Common/MemNew.h"
#include "Engine/Agent/AgWorld.h"
#include "Engine/Map/Collide/CoQuery.h"
#include "Engine/Map/Collide/CoScene.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelAnimControl.h"
#include "Engine/Model/ModelFile.h"
#include "Engine/ModelFileFormat/ModelFormatSchemas.h"
#include "Services/File3/FileId.h"
#include "Services/Token/Token.h"
#include "Vara/AgentView/AvAnimSeam.h"
#include "Vara/AgentView/AvCharClient.h"
#include "Vara/AgentView/AvCharacter.h"
#include "Vara/AgentView/AvCollide.h"
#include "Vara/AgentView/AvContext.h"
#include "Vara/AgentView/AvEngineModel.h"
#include "Vara/AgentView/AvHooks.h"
#include "Vara/AgentView/AvModelPort.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Char/CharCreation.h"
#include "Vara/Char/Cli/CharCliInvItem.h"
#include "Vara/Emote/EmManager.h"
#include "Vara/Main/MainAvSelection.h"
#include "Vara/Main/MainCharModel.h"
#include "Vara/Main/MainWorldObjects.h"
#include "Vara/Services/ItemDef.h"
#include "Vara/World/Config/CfgTable.h"
#include "Vara/World/Item/ItCliKinds.h"
#include "Vara/WorldView/WvContext.h"

namespace {

using namespace AgentView;

// A content file's name as the archive knows it.
struct FileName {
    explicit FileName(uint32_t fileId) { FileConvertIdToPath(fileId, 0, text); }
    char16_t text[FILE_ID_PATH_CHARS];
};

const FileName s_baseModelName(MAIN_AGENTS_BASE_MODEL_FILE_ID);
const FileName s_speciesModelName(MAIN_AGENTS_SPECIES_MODEL_FILE_ID);

// The content has one base model, which every race, sex and profession
// picks.
const AvBaseModelDef s_baseModel = {s_baseModelName.text, {~0u, ~0u, ~0u}};

// The selection answers are the gameplay adapter's while it is installed
// (the circle under the locked agent, the outlines), the neutral ones
// otherwise.
class CHooks final : public CMainAvHooks {
public:
    bool GetCameraPosition(float out[3]) override {
        WvCameraPose pose;
        if (!WorldViewExists() || !WorldView()->GetRenderCamera(0, &pose))
            return false;
        out[0] = pose.eye.x;
        out[1] = pose.eye.y;
        out[2] = pose.eye.z;
        return true;
    }
    bool GetCameraFrame(float eye[3], float target[3], float up[3]) override {
        WvCameraPose pose;
        if (!WorldViewExists() || !WorldView()->GetRenderCamera(0, &pose))
            return false;
        const Coord3f* from[3] = {&pose.eye, &pose.lookAt, &pose.up};
        float* to[3] = {eye, target, up};
        for (unsigned i = 0; i < 3; ++i) {
            to[i][0] = from[i]->x;
            to[i][1] = from[i]->y;
            to[i][2] = from[i]->z;
        }
        return true;
    }
    uint32_t GetSelectedAgentId() override {
        return MainAvSelectionIsInstalled() ? CMainAvHooks::GetSelectedAgentId() : 0;
    }
    bool IsOutlineEnabled() override { return MainAvSelectionIsInstalled() && CMainAvHooks::IsOutlineEnabled(); }
    void SetOutlineColors(bool seeThrough, const float outline[4], const float interior[4]) override {
        if (MainAvSelectionIsInstalled())
            CMainAvHooks::SetOutlineColors(seeThrough, outline, interior);
    }
    void OnEmotePlayed(uint32_t agentId, uint32_t emoteId, Token64 token, bool known) override {
        if (!known) {
            ConsoleLine(CONSOLE_OUT, "Vl2: agent %u was ordered emote %u, which the content does not know", agentId,
                        emoteId);
            return;
        }
        char animation[32];
        Token64::ToString(animation, sizeof animation, token);
        float blendIn = 0.25f, blendOut = 0.25f;
        IAvCharContent* content = AvCharContent();
        AvCharEmote emote;
        if (content->GetEmote(emoteId, &emote)) {
            blendIn = emote.blendIn;
            blendOut = emote.blendOut;
        }
        ConsoleLine(CONSOLE_OUT, "Vl2: agent %u plays emote %u (%s, blend %.2f s in, %.2f s out)", agentId, emoteId,
                    animation, blendIn, blendOut);
    }
    unsigned GetBaseModelCount() override { return 1; }
    const AvBaseModelDef* GetBaseModel(unsigned index) override { return index ? nullptr : &s_baseModel; }
};

class CContent final : public IAvCharContent {
public:
    // A skill's effect entries as the character's effects read them (its
    // projectile, impact and use effects by slot), made once per record; a
    // record too short for its list, or a list outside the arena, gives a
    // skill without effects.
    const AvCharSkillDef* GetSkillDef(const void* skillRecord) override {
        using namespace ContentSchema;
        if (!skillRecord)
            return nullptr;
        const auto found = m_skills.find(skillRecord);
        if (found != m_skills.end())
            return &found->second.def;
        Skill& skill = m_skills[skillRecord];
        const uint8_t* record = ContentArenaRange(ContentArenaOffsetOf(skillRecord), SKILL_RECORD_BYTES);
        const uint32_t count = record ? BytesLoadLe32(record + SKILL_EFFECT_COUNT) : 0;
        const uint8_t* entries =
            count && count <= MAX_SKILL_EFFECTS
                ? ContentArenaRange(BytesLoadLe32(record + SKILL_EFFECTS), count * SKILL_EFFECT_BYTES)
                : nullptr;
        if (entries) {
            skill.entries.resize(count);
            for (uint32_t i = 0; i < count; ++i) {
                const uint8_t* e = entries + i * SKILL_EFFECT_BYTES;
                AvAttachEntry& entry = skill.entries[i];
                entry.effect = BytesLoadLe32(e + SKILL_EFFECT_DEF);
                entry.targetKind = BytesLoadLe32(e + SKILL_EFFECT_TARGET);
                entry.attachPoint = Token64(BytesLoadLe64(e + SKILL_EFFECT_POINT));
                entry.placement = BytesLoadLe32(e + SKILL_EFFECT_PLACEMENT);
                entry.slot = BytesLoadLe32(e + SKILL_EFFECT_SLOT);
            }
            skill.def.entries = skill.entries.data();
            skill.def.entryCount = count;
        }
        return &skill.def;
    }
    // The configuration's skills (the level-up skill the controlled
    // character preloads): the skill record content holds for the entry;
    // none where the configuration table is not built.
    bool HasConfigEntry(uint32_t entry) override {
        return CfgTableIsBuilt() && entry < CFG_CONFIGS && CfgTableHasValue(entry);
    }
    const AvCharSkillDef* GetConfigSkill(uint32_t entry) override {
        return CfgTableIsBuilt() && entry < CFG_CONFIGS
                   ? GetSkillDef(CfgTableGetRecord(entry, Content::CONTENT_TYPE_SKILL))
                   : nullptr;
    }
    // The emote's record gives its animation's key and the equipment it
    // hides; the emote table its timings on the characters' one base model
    // (without a record there, the machine's 0.25 s).
    bool GetEmote(uint32_t emoteId, AvCharEmote* out) override {
        const Content::CContext* content = ContentContext();
        const auto* record = content ? static_cast<const uint8_t*>(content->GetEmoteDef(emoteId)) : nullptr;
        if (!record)
            return false;
        uint32_t key[2];
        std::memcpy(key, record + ContentSchema::EMOTE_KEY, sizeof key);
        out->token = Token64((uint64_t{key[1]} << 32) | key[0]);
        std::memcpy(&out->contentFlags, record + ContentSchema::EMOTE_FLAGS, sizeof out->contentFlags);
        IEmoteManager* emotes = EmoteManagerGet();
        if (emotes->Load())
            if (const PackEmoteTimingV2* timing = emotes->FindModelRecord(key[0], key[1], MAIN_AGENTS_BASE_MODEL_FILE_ID)) {
                out->blendIn = timing->BlendIn;
                out->blendOut = timing->BlendOut;
            }
        return true;
    }
    const char16_t* GetSpeciesModelFile(uint32_t speciesId) override {
        if (speciesId == MAIN_AGENTS_GUARD_SPECIES_ID)
            return s_baseModelName.text;
        return speciesId == MAIN_AGENTS_SPECIES_ID ? s_speciesModelName.text : nullptr;
    }
    bool GetSpeciesComposite(uint32_t speciesId, Token64* race, Token64* variant) override {
        if (speciesId != MAIN_AGENTS_GUARD_SPECIES_ID)
            return false;
        *race = ConstCharModelToken(0, 0);
        *variant = Token64("guard");
        return true;
    }
    // An armour item's dye channels name dye colours by data id: the
    // shift of their cloth material; no dye (0) or an id the content does
    // not hold leaves the channel undyed.
    void GetItemDyes(const CharClient::CInvItem* item, CompositeColor dyes[4]) override {
        const auto* armor = dynamic_cast<const ItemClient::CItemArmor*>(item);
        if (!armor)
            return;
        for (uint32_t channel = 0; channel < 4; ++channel)
            MainCharDyeColor(armor->GetDye(channel), &dyes[channel]);
    }
    // Armour whose default skin names a composite piece (its type data asks
    // for a preview): what the composited characters wear. Other items the
    // views do not show yet.
    const AvItemDef* GetItemDef(const CharClient::CInvItemDef* def) override {
        if (!def || !def->record)
            return nullptr;
        const auto found = m_items.find(def->record);
        if (found != m_items.end())
            return found->second.compositePiece.IsValid() ? &found->second : nullptr;
        AvItemDef& item = m_items[def->record];
        item.id = def->id;
        item.itemType = AV_ITEM_TYPE_ARMOR;
        item.compositePiece = ArmorPiece(def->record);
        return item.compositePiece.IsValid() ? &item : nullptr;
    }

private:
    static Token64 ArmorPiece(const void* record) {
        using namespace ContentSchema;
        const uint8_t* fixed = ContentArenaRange(ContentArenaOffsetOf(record), ITEM_RECORD_BYTES);
        if (!fixed || BytesLoadLe32(fixed + ITEM_TYPE) != 0)
            return Token64();
        const void* skin = ItemDefGetDefaultSkin(record, nullptr);
        const uint8_t* skinFixed = skin ? ContentArenaRange(ContentArenaOffsetOf(skin), SKIN_RECORD_BYTES) : nullptr;
        const uint8_t* skinData =
            skinFixed ? ContentArenaRange(BytesLoadLe32(skinFixed + SKIN_TYPE_DATA), ARMOR_DATA_PREVIEW + 4) : nullptr;
        const uint8_t* token = skinData && BytesLoadLe32(skinData + ARMOR_DATA_PREVIEW) != 0
                                   ? ContentArenaRange(ContentArenaOffsetOf(skin) + SKIN_COMPOSITE_TOKEN, 8)
                                   : nullptr;
        return token ? Token64(BytesLoadLe32(token) | uint64_t{BytesLoadLe32(token + 4)} << 32) : Token64();
    }
    // Node-based too; an item without a piece is remembered as none.
    std::unordered_map<const void*, AvItemDef> m_items;
    static constexpr uint32_t MAX_SKILL_EFFECTS = 20;
    struct Skill {
        AvCharSkillDef def;
        std::vector<AvAttachEntry> entries;
    };
    // Node-based: the views keep the definitions' addresses.
    std::unordered_map<const void*, Skill> m_skills;
};

// The views' rays go into the current map's collision scene: the selection
// ring and the items lie on its ground, effects land where they hit.
class CGround final : public IAvCollide {
public:
    bool RayCast(const Coord3f& from, const Coord3f& to, uint32_t mask, AvRayHit* out) override {
        CCollideScene* scene = CollideGetScene();
        Coord3f direction = to - from;
        if (!scene || !direction.Normalize(1e-6f))
            return false;
        CollideHit hit;
        if (!CollideCastRayFirst(scene, CollideToPhysics(from), CollideToPhysics(to), mask, &hit))
            return false;
        out->point = from + direction * hit.distance;
        out->normal = hit.normal;
        return true;
    }
};

struct Running {
    explicit Running(GrScene* scene) : maker(scene) {}
    CAvEngineModelMaker maker;
    CHooks hooks;
    CGround ground;
    CContent content;
    // The runtime was started here, and goes with the views.
    bool ownRuntime = false;
    // The controlled character's animation as last printed.
    uint64_t shownAnimation = 0;
    // Its streamed animations as last printed: whether each played its
    // detail.
    struct Detail {
        uint64_t token;
        bool full;
    };
    TArray<Detail> shownDetail;
};

constinit Running* s_agents = nullptr;

}  // namespace

void MainWorldAgentsStart(GrScene* scene) {
    if (s_agents || !scene)
        return;
    s_agents = MemNew<Running>(MemCategoryGetVara(), scene);
    if (!ModelFileManagerExists()) {
        ModelStartup();
        s_agents->ownRuntime = true;
    }
    AvSetModelMaker(&s_agents->maker);
    AvSetHooks(&s_agents->hooks);
    AvSetCollide(&s_agents->ground);
    AvSetCharContent(&s_agents->content);
    // The emote table is read once, as the views begin.
    EmoteManagerGet()->Load();
    AgentViewContextGet()->Connect();
    MainWorldObjectsStart();
}

void MainWorldAgentsStop() {
    if (!s_agents)
        return;
    // No animation job may outlive the models the views let go.
    ModelAnimFrameSync();
    MainWorldObjectsStop();
    AgentViewContextGet()->Disconnect();
    AvSetCharContent(nullptr);
    AvSetCollide(nullptr);
    AvSetHooks(nullptr);
    AvSetModelMaker(nullptr);
    if (s_agents->ownRuntime)
        ModelShutdown();
    MemDelete(s_agents);
    s_agents = nullptr;
    // The gameplay adapter's answers serve the views again while it stays.
    if (MainAvSelectionIsInstalled())
        MainAvSelectionInstall();
}

bool MainWorldAgentsRunning() { return s_agents != nullptr; }

namespace {

// A line each time the controlled character's view plays another
// animation: what its animation machine chose from the movement.
void PrintControlledAnimation(CContext* context) {
    const CAgentWorld* world = AgentWorldGet();
    IAvAgent* view = world ? context->GetManager().GetById(world->GetControlledAgentId()) : nullptr;
    CAvCharacter* character = view ? view->AsCharacter() : nullptr;
    const IAvCharAnimator* animator = character ? character->GetAnimator() : nullptr;
    uint64_t tokens[4] = {};
    if (!animator || !animator->GetAnimationTokens(tokens, 4) || tokens[0] == s_agents->shownAnimation)
        return;
    s_agents->shownAnimation = tokens[0];
    char animation[32], state[64];
    Token64::ToString(animation, sizeof animation, Token64(tokens[0]));
    const char16_t* name = animator->GetStateName();
    StrConvertWideToUtf8(state, name ? name : u"no state", sizeof state);
    ConsoleLine(CONSOLE_OUT, "Vl2: the controlled character plays %s (%s)", animation, state);
}

// A line each time a streamed animation of the controlled character starts
// to play, and when it goes from its low-detail copy to the detail its file
// brought in.
void PrintControlledAnimationDetail(CContext* context) {
    const CAgentWorld* world = AgentWorldGet();
    IAvAgent* view = world ? context->GetManager().GetById(world->GetControlledAgentId()) : nullptr;
    IAvModel* viewModel = view ? view->GetModel() : nullptr;
    const auto* engineModel = dynamic_cast<CAvEngineModel*>(viewModel);
    IModel* model = engineModel ? engineModel->GetInstance() : nullptr;
    TArray<IModelAnimControl*> controls;
    if (model)
        model->GetControls(&controls);
    for (IModelAnimControl* control : controls) {
        IModelAnimControl* real = control->Real();
        const ModelAnimationDataV33* data = real->GetAnimationData();
        if (real->IsPending() || !data || !data->animLod)
            continue;
        const bool full = !real->PlaysLodAnimation();
        Running::Detail* shown = nullptr;
        for (Running::Detail& detail : s_agents->shownDetail)
            if (detail.token == data->token)
                shown = &detail;
        if (shown && shown->full == full)
            continue;
        if (shown)
            shown->full = full;
        else
            s_agents->shownDetail.Add(Running::Detail{data->token, full});
        char animation[32];
        Token64::ToString(animation, sizeof animation, Token64(data->token));
        ConsoleLine(CONSOLE_OUT, full ? "Vl2: the controlled character's %s plays its streamed detail"
                                      : "Vl2: the controlled character's %s plays its low-detail copy until its "
                                        "detail file is in",
                    animation);
    }
    if (viewModel)
        viewModel->Release();
}

}  // namespace

void MainWorldAgentsAdvance(float seconds) {
    if (!s_agents)
        return;
    CContext* context = AgentViewContextGet();
    context->Advance(seconds);
    context->AdvanceRender(seconds);
    ModelUpdate(0, seconds, seconds);
    ModelAnimFrameSync();
    MainWorldObjectsAdvance();
    PrintControlledAnimation(context);
    PrintControlledAnimationDetail(context);
}

void MainWorldAgentsFrameDrawn() {
    if (s_agents)
        ModelAnimFrameSync();
}

namespace {

// The agent's view's model, with a reference the caller releases.
IAvModel* ViewModel(uint32_t agentId) {
    if (!s_agents || !agentId)
        return nullptr;
    IAvAgent* view = AgentViewContextGet()->GetManager().GetById(agentId);
    return view ? view->GetModel() : nullptr;
}

}  // namespace

bool MainWorldAgentsHasModel(uint32_t agentId) {
    IAvModel* model = ViewModel(agentId);
    if (model)
        model->Release();
    return model != nullptr;
}

void MainWorldAgentsSetModelOpacity(uint32_t agentId, float opacity) {
    if (IAvModel* model = ViewModel(agentId)) {
        model->SetFade(opacity);
        model->Release();
    }
}
