// The chat log, commerce, the map portal loader, loot, the PvP game and
// the story instance's check in the view's lifecycle.

#include "Vara/Main/MainPlayContexts.h"

#include <bit>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "Core/Basics/Bytes.h"
#include "Core/Basics/DataCheck.h"
#include "Core/Basics/Str.h"
#include "Core/Platform/Common/Time.h"
#include "Core/Platform/Common/Console.h"
#include "Engine/Text/TextDecode.h"
#include "Engine/Event/Evt.h"
#include "Services/File3/File.h"
#include "Vara/Char/CharEquipRules.h"
#include "Vara/Char/CharEquipSlots.h"
#include "Vara/Char/Cli/CharCliCollections.h"
#include "Vara/Char/Cli/CharCliContext.h"
#include "Vara/Char/Cli/CharCliPlayer.h"
#include "Vara/Char/Cli/CharCliProgress.h"
#include "Vara/Char/Cli/CharCliQuest.h"
#include "Vara/Char/Cli/CharCliSurvey.h"
#include "Vara/Char/Cli/CharCliTransform.h"
#include "Vara/Char/Cli/CharCliWardrobe.h"
#include "Vara/Composite/Data/CpsData.h"
#include "Vara/Content/ContentArena.h"
#include "Vara/Content/Content.h"
#include "Vara/Content/ContentSchema.h"
#include "Vara/Content/ContentTypes.h"
#include "Vara/Main/MainChat.h"
#include "Vara/Main/MainClient.h"
#include "Vara/Main/MainPlayWatch.h"
#include "Vara/Main/MainPortalLoader.h"
#include "Vara/Ui/Services/DyeManager/DmInt.h"
#include "Vara/Ui/UiContext.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectModel.h"
#include "Vara/View/ViewSlots.h"
#include "Vara/WorldView/WvCameraLink.h"
#include "Vara/WorldView/WvContext.h"
#include "Vara/World/Combat/CombatGeometry.h"
#include "Vara/World/Commerce/CommerceContext.h"
#include "Vara/World/Loot/LootCliContext.h"
#include "Vara/World/Pvp/PvpCliTeam.h"
#include "Vara/World/PvpExternal/PexContext.h"
#include "Vara/World/Squad/SquadCli.h"
#include "Vara/World/Tournament/TournCliContext.h"

namespace {

// The interface's loot options: UI flag 1 lets the interact action loot
// nearby, UI flag 2 adds flag 2 to every open request.
constexpr unsigned UI_FLAG_INTERACT_LOOTS = 1;
constexpr unsigned UI_FLAG_LOOT_OPEN_FLAG_2 = 2;

void ApplyLootOptions() {
    LootClient::CContext* loot = LootClient::LootClientContext();
    const Ui::CContext* ui = UiContextGet();
    if (loot && ui)
        loot->SetInterfaceOptions(ui->IsUiFlagSet(UI_FLAG_INTERACT_LOOTS), ui->IsUiFlagSet(UI_FLAG_LOOT_OPEN_FLAG_2));
}

class CLootOptions final : public IUiManagerNotify {
public:
    void Listen(bool on) {
        Ui::CContext* ui = UiContextGet();
        if (!ui || on == m_listening)
            return;
        if (on)
            ui->AddNotify(this);
        else
            ui->RemoveNotify(this);
        m_listening = on;
    }
    void OnUiFlagChanged(unsigned flag, bool) override {
        if (flag == UI_FLAG_INTERACT_LOOTS || flag == UI_FLAG_LOOT_OPEN_FLAG_2)
            ApplyLootOptions();
    }
    void OnLocalImported() override { ApplyLootOptions(); }

private:
    bool m_listening = false;
};
CLootOptions s_lootOptions;

void ChatLife(void*, View::ViewLifecycle op) {
    if (op == View::LIFE_START)
        MainChatStart();
    else if (op == View::LIFE_STOP)
        MainChatStop();
}

void CommerceLife(void*, View::ViewLifecycle op) {
    CommerceCommon::CCommerceContext* commerce = CommerceContext();
    if (!commerce)
        return;
    if (op == View::LIFE_START)
        commerce->RegisterWithPortal();
    else if (op == View::LIFE_STOP)
        commerce->UnregisterFromPortal();
}

void LootLife(void*, View::ViewLifecycle op) {
    LootClient::CContext* loot = LootClient::LootClientContext();
    if (!loot)
        return;
    switch (op) {
    case View::LIFE_GAME_JOINED:
        ApplyLootOptions();
        s_lootOptions.Listen(true);
        break;
    case View::LIFE_GAME_LEFT:
    case View::LIFE_LOGGED_OUT:
        // What the game server announced goes with it; the context keeps
        // hearing the input actions.
        loot->ShutDown();
        loot->StartUp();
        s_lootOptions.Listen(false);
        break;
    default: break;
    }
}

// What the PvP spectator keys see of the world: the world view's camera
// and screen, and the map's collision for the line of sight (the layers
// that block a spectator's view).
class CPvpSpectatorView final : public PvpVaraClient::ISpectatorView {
public:
    static constexpr uint32_t SIGHT_MASK = 0x3830;
    bool GetViewPosition(float out[3]) override {
        CWvContext* view = WorldViewPeek();
        WvCameraPose pose;
        if (!view || !view->GetRenderCamera(0, &pose))
            return false;
        out[0] = pose.eye.x, out[1] = pose.eye.y, out[2] = pose.eye.z;
        return true;
    }
    bool GetScreenPoint(const float world[3], float out[2]) override {
        CWvContext* view = WorldViewPeek();
        if (!view || !view->HasRenderer())
            return false;
        Coord2f screen;
        float distance = 0;
        view->GetScreenPoint({world[0], world[1], world[2]}, &screen, &distance);
        out[0] = screen.x, out[1] = screen.y;
        return distance > 0;
    }
    bool HasLineOfSight(const float from[3], const float to[3]) override {
        CombatClient::ICombatWorld* world = CombatClient::CombatGetWorld();
        CombatClient::CombatRayHit hit;
        return !world || !world->CastRay({from[0], from[1], from[2], 0}, {to[0], to[1], to[2], 0}, SIGHT_MASK, &hit);
    }
    // The world view has no free camera to move yet: the server's answer to
    // the camera request places the spectator.
    void MoveViewTo(const float[3]) override {}
};
CPvpSpectatorView s_pvpView;

// The PvP game context follows the game: its listeners on joining, the
// map's tables and the spectator's view once it is in, torn down on leaving.
void PvpLife(void*, View::ViewLifecycle op) {
    PvpVaraClient::CContext* pvp = PvpVaraClientContext();
    if (!pvp)
        return;
    switch (op) {
    case View::LIFE_GAME_JOINED: pvp->Attach(); break;
    case View::LIFE_ENTER_GAME:
        pvp->EnterMap();
        PvpVaraClient::PvpSetSpectatorView(&s_pvpView);
        break;
    case View::LIFE_GAME_LEFT:
        PvpVaraClient::PvpSetSpectatorView(nullptr);
        pvp->Detach();
        pvp->SetPlayArea(nullptr);
        break;
    default: break;
    }
}

// What the player's PvP service said, once the player's stats arrive.
class CPexWatch final : public PvpExternalClient::IContextNotify {
public:
    void OwnStatsChanged() override {
        const PvpExternalClient::CContext* pex = PvpExternalClientContext();
        if (!pex)
            return;
        unsigned modes = 0;
        for (uint32_t mode = 1; mode <= PVP_VARA_MODES; ++mode)
            modes += pex->GetVaraMode(mode) != 0;
        const PvpStatAggregate& own = pex->GetAggregateStats();
        ConsoleLine(CONSOLE_OUT, "Vl2: pvp: %u queue%s, %u game mode%s ranked; own stats: %u wins, %u losses",
                    pex->TolmCount(), pex->TolmCount() == 1 ? "" : "s", modes, modes == 1 ? "" : "s",
                    own.WinCount(), own.LossCount());
        // What the queue panel shows as each queue's type (the first few).
        if (!TextGetSource())
            return;
        uint32_t cursor = 0;
        for (unsigned i = 0; i < QUEUE_TEXTS; ++i) {
            const PvpExternalClient::PexTolm* tolm = pex->NextTolm(&cursor);
            if (!tolm)
                break;
            m_queues[i] = i + 1;
            TextDecodeAsync(tolm->GetTypeText(), &QueueTypeRead, &m_queues[i]);
        }
    }
    void Stop() {
        for (unsigned& queue : m_queues)
            TextDecodeCancel(&QueueTypeRead, &queue);
    }

private:
    static void QueueTypeRead(void* param, const char16_t* text) {
        char narrow[64];
        StrConvertWideToAscii(narrow, text, sizeof narrow);
        ConsoleLine(CONSOLE_OUT, "Vl2: pvp: queue %u shows as \"%s\"", *static_cast<const unsigned*>(param), narrow);
    }
    static constexpr unsigned QUEUE_TEXTS = 4;
    unsigned m_queues[QUEUE_TEXTS] = {};
};
CPexWatch s_pexWatch;

// Competitive play outside the world starts and stops with the view, asks
// the PvP service again once the game is joined, hears each map the player
// enters and advances every frame.
void PvpExternalLife(void*, View::ViewLifecycle op) {
    PvpExternalClient::CContext* pex = PvpExternalClientContext();
    if (!pex)
        return;
    switch (op) {
    case View::LIFE_START:
        pex->AddContextNotify(&s_pexWatch);
        pex->StartUp();
        break;
    case View::LIFE_STOP:
        pex->ShutDown();
        pex->RemoveContextNotify(&s_pexWatch);
        s_pexWatch.Stop();
        break;
    case View::LIFE_GAME_JOINED: pex->OnGameJoined(); break;
    case View::LIFE_ENTER_GAME: pex->OnMapLoaded(); break;
    default: break;
    }
}

// The squad's marker keys read the interface's option flags.
class CSquadMarkerOptions final : public SquadClient::IMarkerOptions {
public:
    bool IsUiFlagSet(uint32_t flag) override {
        const Ui::CContext* ui = UiContextGet();
        return ui && ui->IsUiFlagSet(flag);
    }
};
CSquadMarkerOptions s_squadMarkerOptions;

// The squad listens to the portal, the preferences, the agent views and the
// marker keys while the view runs.
void SquadLife(void*, View::ViewLifecycle op) {
    SquadClient::CContext* squad = SquadClientContext();
    if (!squad)
        return;
    if (op == View::LIFE_START) {
        SquadClient::SquadSetMarkerOptions(&s_squadMarkerOptions);
        squad->StartUp();
    } else if (op == View::LIFE_STOP) {
        squad->ShutDown();
        SquadClient::SquadSetMarkerOptions(nullptr);
    }
}

// The custom servers ask for the player's own and take the search answers
// while the game connection stands.
void TournamentLife(void*, View::ViewLifecycle op) {
    TournamentClient::CContext* tournaments = TournamentClientContext();
    if (!tournaments)
        return;
    if (op == View::LIFE_GAME_JOINED)
        tournaments->Init();
    else if (op == View::LIFE_GAME_LEFT || op == View::LIFE_LOGGED_OUT)
        tournaments->Shutdown();
}

void PvpExternalStep(void*, const View::ViewStepArgs&) {
    if (PvpExternalClient::CContext* pex = PvpExternalClientContext())
        pex->Advance();
}

void CharLife(void*, View::ViewLifecycle op) {
    if (op != View::LIFE_ENTER_GAME)
        return;
    MainPlayWatchGameEntered();
    CharClient::CContext* characters = CharClientContext();
    if (CharClient::CPlayer* player = characters ? characters->GetControlledPlayer() : nullptr)
        player->GetQuestMgr().CheckStoryInstanceGoal();
}

// The surveys the game server offers, from the content's survey records:
// each definition read once and kept while the play lasts (a survey holds
// its definition's question lists). A count that does not lie in the
// content, or past what a survey can hold, makes no definition.
uint32_t SurveyArenaU32(uint32_t offset) {
    const uint8_t* field = offset ? ContentArenaRange(offset, 4) : nullptr;
    return field ? BytesLoadLe32(field) : 0;
}

class CContentSurveys final : public CharClient::ISurveyContent {
public:
    const CharClient::SurveyDef* FindSurvey(uint32_t id) override {
        namespace SR = ContentSchema::SurveyRecord;
        // Only definitions found are kept: a miss is looked for again (the
        // ids come from the server, and the content may arrive later).
        if (const auto found = m_defs.find(id); found != m_defs.end())
            return &found->second.def;
        Entry entry;
        const Content::CContext* content = ContentContext();
        const void* record = content && id ? content->FindByDataId(SR::CONTENT_TYPE_SURVEY, id) : nullptr;
        if (!record)
            return nullptr;
        const uint32_t at = ContentArenaOffsetOf(record);
        const uint32_t list = SurveyArenaU32(at + SR::SURVEY_QUESTIONS);
        const uint32_t count = SurveyArenaU32(at + SR::SURVEY_QUESTION_COUNT);
        if (!DATA_CHECK_OK(count <= CharClient::SURVEY_QUESTIONS_MAX && (!count || (list && ContentArenaRange(
                                                                                  list, count * SR::QUESTION_BYTES))),
                           "survey %u: %u questions do not lie in the content", id, count))
            return nullptr;
        for (uint32_t q = 0; q < count; ++q) {
            entry.kinds.push_back(SurveyArenaU32(list + q * SR::QUESTION_BYTES + SR::QUESTION_KIND));
            entry.texts.push_back(SurveyArenaU32(list + q * SR::QUESTION_BYTES + SR::QUESTION_TEXT));
        }
        Entry& kept = m_defs.emplace(id, std::move(entry)).first->second;
        kept.def = CharClient::SurveyDef{id, count, kept.kinds.data(), SurveyArenaU32(at + SR::SURVEY_TIME_LIMIT_MS),
                                         SurveyArenaU32(at + SR::SURVEY_TITLE_TEXT), kept.texts.data()};
        return &kept.def;
    }
    uint32_t GetTimeMs() override { return TimeGetMs(); }
    void Clear() { m_defs.clear(); }

private:
    struct Entry {
        CharClient::SurveyDef def{};
        std::vector<uint32_t> kinds, texts;
    };
    std::map<uint32_t, Entry> m_defs;
};
CContentSurveys s_surveys;

// The transformations the game server puts the player in (message 504),
// from the content's transformation records: flags, camera pair and the
// two skill palettes its bars take their skills from. A transformation's
// skill is one a candidate of either palette names.
class CContentTransformations final : public CharClient::ITransformationContent {
public:
    bool FindTransformation(uint32_t id, CharClient::TransformationDef* out) override {
        using namespace ContentSchema;
        *out = {};
        const void* record = Find(id);
        if (!record)
            return false;
        const uint32_t at = ContentArenaOffsetOf(record);
        out->id = id;
        out->flags = SurveyArenaU32(at + TRANSFORMATION_FLAGS);
        out->hasCamera = SurveyArenaU32(at + TRANSFORMATION_HAS_CAMERA) != 0;
        for (uint32_t i = 0; i < 2; ++i)
            out->camera[i] = std::bit_cast<float>(SurveyArenaU32(at + TRANSFORMATION_CAMERA + 4 * i));
        if (!std::isfinite(out->camera[0]) || !std::isfinite(out->camera[1]))
            out->hasCamera = false;
        out->palette = CharClient::ProgressContentSlot(record, TRANSFORMATION_PALETTE, PALETTE_RECORD_BYTES);
        out->downedPalette = CharClient::ProgressContentSlot(record, TRANSFORMATION_DOWNED_PALETTE, PALETTE_RECORD_BYTES);
        return true;
    }
    // No species stands in for a transformation in this content.
    bool FindSpecies(uint32_t, CharClient::TransformationDef*) override { return false; }
    bool HasSkill(uint32_t transformationId, uint32_t skillId) override {
        CharClient::TransformationDef def;
        return skillId && FindTransformation(transformationId, &def) &&
               (PaletteHolds(def.palette, skillId) || PaletteHolds(def.downedPalette, skillId));
    }

private:
    static const void* Find(uint32_t id) {
        const Content::CContext* content = ContentContext();
        return content && id ? content->FindByDataId(Content::CONTENT_TYPE_TRANSFORMATION, id) : nullptr;
    }
    static bool PaletteHolds(const void* palette, uint32_t skillId) {
        using namespace ContentSchema;
        const uint32_t entries = palette ? CharClient::ProgressContentCount(palette, PALETTE_ENTRY_COUNT) : 0;
        for (uint32_t e = 0; e < entries; ++e) {
            const void* entry = CharClient::ProgressContentElement(palette, PALETTE_ENTRIES, e, PALETTE_ENTRY_BYTES);
            const uint32_t candidates = entry ? CharClient::ProgressContentCount(entry, PALETTE_ENTRY_CANDIDATE_COUNT) : 0;
            for (uint32_t c = 0; c < candidates; ++c) {
                const void* candidate =
                    CharClient::ProgressContentElement(entry, PALETTE_ENTRY_CANDIDATES, c, CANDIDATE_BYTES);
                const void* skill = candidate ? CharClient::ProgressContentSlot(candidate, CANDIDATE_SKILL,
                                                                               SKILL_RECORD_BYTES)
                                              : nullptr;
                if (skill && CharClient::ProgressContentId(skill) == skillId)
                    return true;
            }
        }
        return false;
    }
};
CContentTransformations s_transformations;

// The wardrobe's records from the game content: armour skins (type 49)
// with the equipment slot they fit and their composite piece, outfits
// (type 36) with their skins, and dye colours with their three materials.
// A skin's composite record is named by the skin's own data id; its
// channel modes are the composite data's for the piece. No team colours.
class CContentWardrobe final : public CharClient::IWardrobeContent {
public:
    bool FindSkin(uint32_t id, CharClient::WardrobeSkinDef* out) override {
        using namespace ContentSchema;
        const Content::CContext* content = ContentContext();
        const void* record = id && content ? content->GetSkinDef(id) : nullptr;
        CharSelectSkin skin;
        *out = CharClient::WardrobeSkinDef{};
        out->id = id;
        // A wardrobe skin record without the armour's layout is known, and no more.
        if (!record || !CharSelectContentDressSource()->FindSkin(id, &skin))
            return id && CharClient::CharCollectionContentHas(CharClient::CONTENT_TYPE_SKIN_DEF, id);
        out->armor = skin.hasArmor;
        out->equipSlot = skin.hasArmor ? ConstCharFirstOutfitSkinSlot(record) : CHAR_EQUIP_SLOTS;
        out->flags = CharClient::ProgressContentU32(record, ITEM_FLAGS);
        out->compositeToken = skin.piece.IsValid() ? id : 0;
        return true;
    }
    const CharClient::WardrobeOutfitDef* FindOutfit(uint32_t id) override {
        const Content::CContext* content = ContentContext();
        const void* record = id && content ? content->FindByDataId(CharClient::CONTENT_TYPE_OUTFIT_DEF, id) : nullptr;
        if (!record)
            return nullptr;
        OutfitEntry& entry = m_outfits[id];
        if (entry.record != record) {
            // The outfit's skin for each slot an outfit dresses.
            entry.record = record;
            entry.skins.clear();
            for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot)
                if (ConstCharEquipSlotIsOutfitSkin(slot))
                    if (const void* skin = ConstCharOutfitSkinForSlot(record, slot))
                        entry.skins.push_back(CharClient::ProgressContentId(skin));
            entry.def = {id, CharClient::ProgressContentU32(record, ContentSchema::ITEM_FLAGS), entry.skins.data(),
                         static_cast<uint32_t>(entry.skins.size())};
        }
        return &entry.def;
    }
    bool HasGliderSkin(uint32_t id) override {
        return id && CharClient::CharCollectionContentHas(CharClient::CONTENT_TYPE_GLIDER_SKIN_DEF, id);
    }
    bool HasMailCarrier(uint32_t id) override {
        return id && CharClient::CharCollectionContentHas(CharClient::CONTENT_TYPE_MAIL_CARRIER_DEF, id);
    }
    uint32_t NextMailCarrier(uint32_t) override { return 0; }
    // The dye until the next call.
    const CharClient::WardrobeDyeDef* FindDye(uint32_t id) override {
        if (id > 0xFFFF)
            return nullptr;
        CharClient::WardrobeDyeDef dye{id, {}};
        for (uint32_t mode = 0; mode < 3; ++mode) {
            CompositeColor c;
            if (!CharSelectContentDressSource()->FindDye(static_cast<uint16_t>(id), mode + 1, &c))
                return nullptr;
            dye.variants[mode] = {{c.brightness, c.contrast, c.hue, c.saturation, c.lightness}};
        }
        m_dye = dye;
        return &m_dye;
    }
    uint32_t GetDefaultDye() override { return Ui::DmIntGetDefaultDyeId(); }
    uint32_t GetDefaultGliderSkin() override { return 0; }
    uint32_t GetDefaultMailCarrier() override { return 0; }
    bool IsMailCarrierUnlocked(uint32_t) override { return false; }
    uint32_t GetChannelMode(uint32_t slot, uint32_t keyA, uint32_t keyB, uint32_t compositeToken) override {
        CharSelectSkin skin;
        if (!compositeToken || !CharSelectContentDressSource()->FindSkin(compositeToken, &skin))
            return 0;
        return CompositeGetChannelMode(slot, Token64(keyA | uint64_t{keyB} << 32), skin.piece);
    }
    uint32_t GetTeamColorDye(const CharClient::CCharacter*, uint32_t) override { return 0; }
    uint32_t GetTeamColorOption() override { return CharClient::WARDROBE_TEAM_COLORS_OFF; }
    CharClient::EWardrobeMapKind GetMapKind() override { return CharClient::WARDROBE_MAP_OTHER; }
    bool HasControlledCharacter() override { return false; }
    bool IsWvwTeamMatch(const CharClient::CCharacter*) override { return false; }
    uint32_t GetAttitudeToward(const CharClient::CCharacter*) override { return 0; }
    void Clear() { m_outfits.clear(); }

private:
    struct OutfitEntry {
        const void* record = nullptr;
        std::vector<uint32_t> skins;
        CharClient::WardrobeOutfitDef def{};
    };
    std::map<uint32_t, OutfitEntry> m_outfits;
    CharClient::WardrobeDyeDef m_dye{};
};
CContentWardrobe s_wardrobe;

struct PlayContextFill {
    View::ViewContextId id;
    View::ViewLifecycleFn fn;
};

constexpr PlayContextFill PLAY_CONTEXT_FILLS[] = {
    {View::CTX_CHAT, ChatLife},       {View::CTX_COMMERCE, CommerceLife},
    {View::CTX_LOOT, LootLife},       {View::CTX_PVP_VARA, PvpLife},
    {View::CTX_CHAR, CharLife},       {View::CTX_MAP_PORTAL_LOADER, MainPortalLoaderLife},
    {View::CTX_PVP_EXTERNAL, PvpExternalLife}, {View::CTX_SQUAD, SquadLife},
    {View::CTX_TOURNAMENT, TournamentLife},
};

}  // namespace

CharClient::IWardrobeContent& MainPlayWardrobeContent() { return s_wardrobe; }

void MainPlayContextsInstall() {
    for (const PlayContextFill& fill : PLAY_CONTEXT_FILLS)
        View::ViewSetContextSlot(fill.id, fill.fn, nullptr);
    View::ViewSetStepSlot(View::STEP_MAP_PORTAL_LOADER, MainPortalLoaderStep, nullptr);
    View::ViewSetStepSlot(View::STEP_PVP_EXTERNAL, PvpExternalStep, nullptr);
    CharClient::CharSetSurveyContent(&s_surveys);
    CharClient::CharSetTransformationContent(&s_transformations);
    CharClient::CharSetWardrobeContent(&s_wardrobe);
}

void MainPlayContextsRemove() {
    for (const PlayContextFill& fill : PLAY_CONTEXT_FILLS)
        View::ViewSetContextSlot(fill.id, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_MAP_PORTAL_LOADER, nullptr, nullptr);
    View::ViewSetStepSlot(View::STEP_PVP_EXTERNAL, nullptr, nullptr);
    s_lootOptions.Listen(false);
    MainChatStop();
    CharClient::CharSetSurveyContent(nullptr);
    CharClient::CharSetTransformationContent(nullptr);
    CharClient::CharSetWardrobeContent(nullptr);
    s_surveys.Clear();
    s_wardrobe.Clear();
}

bool MainPlayLoadContent() {
    Content::CContext* content = ContentContext();
    if (!content)
        return true;
    for (unsigned file = 0; file < CONTENT_COMMON_FILES; ++file)
        if (!FileExistsArchiveId(nullptr, ContentCommonFileId(file), 0)) {
            ConsoleLine(CONSOLE_OUT, "Vl2: the build holds no game content: the world has no records");
            return true;
        }
    // Packs that cannot be read end the client (a repair fetches them
    // again); the view goes on to its end meanwhile.
    if (!content->LoadCommon(0, nullptr)) {
        ClientTellEnd("the game content cannot be read (run with -repair)");
        ClientSetExitStatus(CLIENT_EXIT_FAILED);
        EvtPostQuitEvent();
        return true;
    }
    unsigned skills = 0;
    uint32_t cursor = 0;
    while (content->GetNext(Content::CONTENT_TYPE_SKILL, &cursor))
        ++skills;
    ConsoleLine(CONSOLE_OUT, "Vl2: the game content is loaded: %u skill%s", skills, skills == 1 ? "" : "s");
    return true;
}
