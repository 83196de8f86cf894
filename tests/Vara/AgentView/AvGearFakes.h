/*
 * Backs the AgentView interfaces with plain memory, so a test can steer the views and read back
 * what they did. State flows two ways: the test writes public fields such as slots, loaded or
 * ended, which the getters hand straight back, while calls from the code under test land in
 * fields, vectors and text logs. Equipment models stay owned by their factory after release, so
 * they can still be examined. The effect layer installs itself for its own lifetime, numbers
 * definitions and effects in the order of asking, and tracks which effects still run.
 */
#pragma once
// Fakes for the character views' equipment, effects and sound: an equipment
// host with an inventory the test fills, equipment models that record what
// is done to them, and a recording effect layer.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Core/Basics/StrGuid.h"
#include "Vara/AgentView/AvCharEffect.h"
#include "Vara/AgentView/AvCharEquipment.h"
#include "Vara/AgentView/AvEffectHost.h"
#include "tests/Vara/AgentView/AvFixture.h"

namespace avtest {

// A weapon definition of a weapon type with its model file.
inline AgentView::AvItemDef WeaponDef(uint32_t id, uint32_t weaponType, const char16_t* file) {
    AgentView::AvItemDef def;
    def.id = id;
    def.itemType = AgentView::AV_ITEM_TYPE_WEAPON;
    def.weaponType = weaponType;
    def.modelFile = file;
    return def;
}

// Setters overwrite one field, so a test sees the last value, whereas played, events and bindings
// keep the whole sequence of calls. Unnamed arguments are dropped.
class FakeEquipModel final : public AgentView::IAvEquipModel {
public:
    explicit FakeEquipModel(std::u16string file) : file(std::move(file)) {}
    // Only counts. The object lives on in FakeEquipModels::made, so a pointer the test kept stays
    // valid and a second release shows up as 2.
    void Release() override { ++releases; }
    bool IsLoaded(uint32_t) override { return loaded; }
    void SetOpacity(float value) override { opacity = value; }
    void SetVisible(bool on) override { visible = on; }
    void SetHidden(bool on) override { hidden = on; }
    void SetScale(float value) override { scale = value; }
    // A model has one kind of parent at a time: this clears parentEquip and LinkToEquipment clears
    // parent, so the later call wins.
    void LinkTo(AgentView::IAvModel* to, Token64 at, Token64 b, uint32_t) override {
        parent = to;
        point = at;
        bone = b;
        parentEquip = nullptr;
    }
    void LinkToEquipment(AgentView::IAvEquipModel* to, Token64 at, Token64 b, uint32_t) override {
        parentEquip = to;
        parent = nullptr;
        point = at;
        bone = b;
    }
    // point and bone keep their last values, so whether a link exists is told by the two parent
    // fields, not by these.
    void Unlink() override {
        parent = nullptr;
        parentEquip = nullptr;
    }
    // Starting an animation clears ended, so a test that wants this one to finish must set ended
    // after the start, not before.
    void PlayAnimation(Token64 name, uint32_t flags, float start, uint32_t) override {
        played.push_back(name);
        playFlags = flags;
        playStart = start;
        ended = false;
    }
    bool PlaybackEnded() override { return ended; }
    void ForwardToPlayback(uint32_t) override {}
    void RaiseAudioEvent(Token64 name) override { events.push_back(name); }
    bool HasAudioScript() override { return true; }
    // Copies the pairs, so the caller's array need not outlive the call; a count of 0 stores an
    // empty list. Repeated calls append and do not replace earlier bindings.
    void BindBones(AgentView::IAvEquipModel* to, Token64 link, const AgentView::AvBonePair* pairs,
                   uint32_t count) override {
        bindings.push_back({to, nullptr, link, std::vector<AgentView::AvBonePair>(pairs, pairs + count)});
    }
    // Goes into the same list as BindBones, which keeps the order across both kinds; the pointer
    // that is not null tells which call was made.
    void BindBonesToModel(AgentView::IAvModel* to, Token64 link, const AgentView::AvBonePair* pairs,
                          uint32_t count) override {
        bindings.push_back({nullptr, to, link, std::vector<AgentView::AvBonePair>(pairs, pairs + count)});
    }
    // Gives the same address on each call. The view model is a part of this object, so it stays
    // valid exactly as long as the object does.
    AgentView::IAvModel* AsModel() override { return &viewModel; }
    // Succeeds just for points the test has entered in points; otherwise out keeps what the caller
    // had in it.
    bool GetPointWorldPosition(Token64 at, Coord3f* out) override {
        auto it = points.find(at.Bits());
        if (it == points.end())
            return false;
        *out = it->second;
        return true;
    }

    struct Binding {
        AgentView::IAvEquipModel* equip;
        AgentView::IAvModel* model;
        Token64 link;
        std::vector<AgentView::AvBonePair> pairs;
    };

    std::u16string file;
    FakeModel viewModel{u"equip", 0, true};
    uint32_t loadFlags = 0;
    uint32_t playFlags = 0;
    float playStart = 0.0f;
    std::vector<Binding> bindings;
    std::map<uint64_t, Coord3f> points;
    bool loaded = true;
    int releases = 0;
    float opacity = 1.0f;
    bool visible = false;
    bool hidden = false;
    // Starts at 0 where opacity starts at 1, so a leftover 0 usually means that no scale was ever
    // set.
    float scale = 0.0f;
    AgentView::IAvModel* parent = nullptr;
    AgentView::IAvEquipModel* parentEquip = nullptr;
    Token64 point;
    Token64 bone;
    bool ended = false;
    std::vector<Token64> played;
    std::vector<Token64> events;
};

// Owns the models it hands out until it is destroyed itself, so it has to outlive the code under
// test that holds the raw pointers.
class FakeEquipModels final : public AgentView::IAvEquipModels {
public:
    AgentView::IAvEquipModel* Create(const char16_t* file, uint32_t loadFlags, Token64) override {
        // Growing the vector moves the owning pointers but not the models, so addresses returned
        // earlier stay good.
        made.push_back(std::make_unique<FakeEquipModel>(file));
        made.back()->loadFlags = loadFlags;
        return made.back().get();
    }
    AgentView::IAvEquipModel* CreateBowString(uint32_t) override {
        // Stored under the file name "string", so Find(u"string") reaches it; loadFlags stays 0.
        made.push_back(std::make_unique<FakeEquipModel>(u"string"));
        return made.back().get();
    }
    bool IsModelLoaded(AgentView::IAvModel*) override { return true; }
    bool HasBone(AgentView::IAvModel*, Token64) override { return bones; }
    float GetFloatProperty(AgentView::IAvModel*, Token64, float fallback) override { return fallback; }
    // Searches from the newest model back and skips released ones. If one file was created twice
    // and the second model released, the first is returned; null means that no unreleased model
    // has that file.
    FakeEquipModel* Find(const char16_t* file) {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            if ((*it)->file == file && (*it)->releases == 0)
                return it->get();
        }
        return nullptr;
    }

    bool bones = true;
    std::vector<std::unique_ptr<FakeEquipModel>> made;
};

// An inventory and character the test sets; every hand-on is written into
// the log as one line.
class FakeEquipHost final : public AgentView::IAvEquipHost {
public:
    // Valid slots are 0 to 59. Anything higher gives null instead of reading past the array, so
    // the default 60 in activeTool and mainHandSlot acts as "no slot".
    AgentView::AvItem* GetSlotItem(uint32_t slot) override { return slot < 60 ? slots[slot] : nullptr; }
    bool IsSlotHidden(uint32_t slot) override { return slot < 60 && hiddenSlots[slot]; }
    uint32_t GetActiveArmorSet() override { return armorSet; }
    uint32_t GetActiveToolSlot() override { return activeTool; }
    // Looks at the keys alone: an entry {3, 0} still makes slot 3 active, so a slot is switched
    // off by erasing it.
    bool IsInActiveWeaponSet(uint32_t slot) override { return activeWeaponSlots.count(slot) != 0; }
    // Not derived from mainHandSlot or slots; a test that needs the three to agree must set them
    // all.
    AgentView::AvItem* GetMainHandItem() override { return mainHand; }
    AgentView::AvItem* GetOffHandItem() override { return offHand; }
    uint32_t GetMainHandSlot() override { return mainHandSlot; }
    // Stays 60 even when offHand is set.
    uint32_t GetOffHandSlot() override { return 60; }
    uint32_t GetEnvironment() override { return environment; }
    bool IsControlled() override { return controlled; }
    bool WeaponsDrawn() override { return drawn; }
    bool ToolInUse() override { return toolInUse; }
    bool SuppressesWeapons() override { return noWeapons; }
    bool SuppressesArmor() override { return noArmor; }
    AgentView::IAvModel* GetViewModel() override { return model; }
    float GetSpeciesWeaponScale(uint32_t) override { return 0.0f; }
    float GetViewFadeOpacity() override { return viewFade; }
    float GetModelOpacity(AgentView::IAvModel*) override { return modelOpacity; }
    bool CameraHidesBowString() override { return cameraHidesString; }
    // Tokens are distinct while index stays below 8: type 2, index 3 gives 0x100 + 16 + 3 = 0x113.
    // Index 8 of type 2 would give 0x118, the same as index 0 of type 3.
    Token64 GetItemAnimationToken(uint32_t type, uint32_t index) override { return Token64(0x100 + type * 8 + index); }
    // The range is recorded but not applied, so the test must pick a randomValue that fits the
    // range being asked for.
    uint32_t Random(uint32_t min, uint32_t max) override {
        randomRanges.push_back({min, max});
        return randomValue;
    }
    bool IsTransformed() override { return transformed; }
    bool TransformationHasOwnAppearance() override { return ownAppearance; }
    uint32_t GetTransformationFlags() override { return transformFlags; }
    bool AllTransformationItemsActive() override { return transformItemsActive; }
    const AgentView::AvAppearanceOverride* GetAppearanceOverride() override { return dress; }
    bool IsOutfitEquipped() override { return outfit; }
    const AgentView::AvItemDef* GetOutfitSkin(uint32_t slot) override {
        auto it = outfitSkins.find(slot);
        return it == outfitSkins.end() ? nullptr : it->second;
    }
    // This and the next three calls are the ones that reach the log; the effect calls after them
    // do nothing. Note reads the id, so the definition must not be null.
    void OnItemEquipped(AgentView::AvItem* item) override { Note("equip", item->def); }
    void OnItemRemoved(AgentView::AvItem* item) override { Note("remove", item->def); }
    void OnSkinApplied(const AgentView::AvItemDef* skin) override { Note("skin+", skin); }
    void OnSkinRemoved(const AgentView::AvItemDef* skin) override { Note("skin-", skin); }
    void AddArmorEffect(AgentView::AvItem*) override {}
    void RemoveArmorEffect(AgentView::AvItem*) override {}
    void AddItemDefEffect(const AgentView::AvItemDef*) override {}
    void RemoveItemDefEffect(const AgentView::AvItemDef*) override {}
    void AddWeaponEffects(AgentView::AvItem*, bool) override {}
    void RemoveWeaponEffects(AgentView::AvItem*) override {}
    void DropItemAndWeaponEffects() override {}
    void ResetSelectionEffect() override {}

    // A definition with id 42 gives lines such as "equip 42" or "skin- 42".
    void Note(const char* what, const AgentView::AvItemDef* def) {
        log.push_back(std::string(what) + " " + std::to_string(def->id));
    }

    // Borrowed pointers: the test keeps the items alive for as long as the host may be asked for
    // them.
    AgentView::AvItem* slots[60] = {};
    bool hiddenSlots[60] = {};
    uint32_t armorSet = 0;
    uint32_t activeTool = 60;
    std::map<uint32_t, int> activeWeaponSlots;
    AgentView::AvItem* mainHand = nullptr;
    uint32_t mainHandSlot = 60;
    AgentView::AvItem* offHand = nullptr;
    uint32_t environment = 0;
    bool controlled = false;
    bool drawn = false;
    bool toolInUse = false;
    bool noWeapons = false;
    bool noArmor = false;
    AgentView::IAvModel* model = nullptr;
    float modelOpacity = 1.0f;
    float viewFade = 1.0f;
    bool cameraHidesString = false;
    uint32_t randomValue = 20000;
    std::vector<std::pair<uint32_t, uint32_t>> randomRanges;
    bool transformed = false;
    bool ownAppearance = false;
    uint32_t transformFlags = 0;
    bool transformItemsActive = false;
    bool outfit = false;
    const AgentView::AvAppearanceOverride* dress = nullptr;
    std::map<uint32_t, const AgentView::AvItemDef*> outfitSkins;
    std::vector<std::string> log;
};

// An effect layer that makes every effect it is asked for (unless told to
// refuse) and writes each call into its log as one line.
class RecordingEffects final : public AgentView::IAvEffects {
public:
    // Preloads less unloads by definition, and the order of the preloads.
    std::map<AgentView::AvEffectDef, int> loaded;
    std::vector<AgentView::AvEffectDef> preloadOrder;
    // Model effects' model tokens, and the shader parameters set on them.
    std::map<AgentView::AvEffectDef, uint64_t> modelTokens;
    std::map<uint32_t, std::vector<float>> parameters;
    uint64_t parameterToken = 0;
    std::map<AgentView::AvEffect, AgentView::IAvModel*> playedOn;

    // Members are ready before this body runs, so calls arriving during the reset would find
    // working maps. Definition ids belong to one instance, so ids remembered from an earlier one
    // must not carry over.
    RecordingEffects() {
        AgentView::AvSetEffects(this);
        AgentView::CAvCharEffect::ResetLookupTable();
    }
    // Passes null and does not restore an earlier layer, so instances must not overlap in a test.
    ~RecordingEffects() { AgentView::AvSetEffects(nullptr); }

    // Definitions: every GUID is known unless listed as missing; ids follow
    // the order of first asking.
    AgentView::AvEffectDef FindDef(const Guid& guid) override {
        char text[40];
        GuidToStr(guid, text, sizeof text);
        // Checked before the known ids, so a GUID can be made missing even after it was given one.
        // Missing GUIDs use up no id.
        if (missing.count(text))
            return 0;
        auto it = defs.find(text);
        if (it != defs.end())
            return it->second;
        // The size is taken before the insertion, so the first GUID gets 1000 and the second 1001.
        const AgentView::AvEffectDef def = 1000 + static_cast<uint32_t>(defs.size());
        defs[text] = def;
        return def;
    }
    // Shares FindDef's table, so a test gets the same id whether it asks before or after the code
    // under test. Asking first does take the next number.
    AgentView::AvEffectDef Def(const char* text) {
        Guid guid;
        GuidFromStr(text, &guid);
        return FindDef(guid);
    }
    AgentView::AvEffectDef FindConfiguredDef(uint32_t entry) override {
        auto it = configured.find(entry);
        return it == configured.end() ? 0 : it->second;
    }
    void Preload(AgentView::AvEffectDef def) override {
        ++loaded[def];
        preloadOrder.push_back(def);
    }
    // Can go below 0 when unloads outnumber preloads, and a balanced definition stays in the map
    // with 0, so compare the value and not the presence.
    void Unload(AgentView::AvEffectDef def) override { --loaded[def]; }
    uint64_t GetDefModelToken(AgentView::AvEffectDef def) override {
        // The count test keeps operator[] from adding an empty entry for a definition that was
        // merely asked about.
        return modelTokens.count(def) ? modelTokens[def] : 0;
    }
    void SetModelParameter(AgentView::AvEffect, uint64_t token, uint32_t name, const float value[4]) override {
        // Keyed by name alone: the same parameter set on a second effect replaces the first one's
        // value.
        parameters[name] = {value[0], value[1], value[2], value[3]};
        parameterToken = token;
    }
    uint32_t GetDefKind(AgentView::AvEffectDef def) override { return kinds.count(def) ? kinds[def] : 0; }
    int32_t GetDefMaterialPriority(AgentView::AvEffectDef def) override {
        return priorities.count(def) ? priorities[def] : 0;
    }
    AgentView::AvEffect Create(AgentView::AvEffectDef def, int32_t ms, uint32_t flags, uint32_t source,
                               uint32_t target, float, uint32_t) override {
        // A refused effect leaves no log line and uses up no id. Since ids start at 1, 0 can serve
        // as "no effect".
        if (refuse || !def)
            return 0;
        const AgentView::AvEffect effect = next++;
        effectDefs[effect] = def;
        alive.insert(effect);
        Log("create " + std::to_string(effect) + " def " + std::to_string(def) + " ms " + std::to_string(ms) +
            " flags " + std::to_string(flags) + " src " + std::to_string(source) + " tgt " + std::to_string(target));
        return effect;
    }
    void Play(AgentView::AvEffect effect, AgentView::IAvEffectHost*, AgentView::IAvModel* model,
              AgentView::IAvModel*, uint64_t point, uint32_t flags) override {
        playedOn[effect] = model;
        Log("play " + std::to_string(effect) + " flags " + std::to_string(flags) + " point " + std::to_string(point) +
            (model ? "" : " nomodel"));
    }
    void Stop(AgentView::AvEffect effect, uint32_t flag) override {
        alive.erase(effect);
        Log("stop " + std::to_string(effect) + " flag " + std::to_string(flag));
    }
    // The effect counts as gone at once, with no fading phase; the float is not recorded.
    void StopFade(AgentView::AvEffect effect, float) override {
        alive.erase(effect);
        Log("fade " + std::to_string(effect));
    }
    bool Launch(AgentView::AvEffect effect, uint32_t, uint64_t, uint64_t, uint32_t, uint32_t) override {
        // Logged even when launches is false, and the effect stays alive either way.
        Log("launch " + std::to_string(effect));
        return launches;
    }
    void SetTransform(AgentView::AvEffect effect, const Matrix43& frame, uint32_t, float scale) override {
        transforms[effect] = frame;
        scales[effect] = scale;
    }
    bool IsAlive(AgentView::AvEffect effect) override { return alive.count(effect) != 0; }
    // An id that was never created also counts as finished. An effect the test puts in finished is
    // still alive until it is stopped.
    bool IsFinished(AgentView::AvEffect effect) override { return !alive.count(effect) || finished.count(effect); }
    AgentView::AvEffectDef GetDef(AgentView::AvEffect effect) override {
        // Still answers after a stop, because entries are not removed from effectDefs.
        return effectDefs.count(effect) ? effectDefs[effect] : 0;
    }
    void ReapplyMaterial(AgentView::AvEffect effect) override { Log("reapply " + std::to_string(effect)); }
    void SkillEnded(AgentView::AvEffect effect) override { Log("ended " + std::to_string(effect)); }
    void SetSourceAgent(AgentView::AvEffect, uint32_t) override {}
    void Log(const std::string& line) { log.push_back(line); }
    // The lines that begin with the word.
    size_t Count(const char* word) const {
        size_t n = 0;
        // Matches a prefix, not a whole word: "create 1" also counts "create 10", while "create"
        // counts every creation.
        for (const std::string& line : log)
            n += line.rfind(word, 0) == 0;
        return n;
    }
    // The definitions of the effects made, in order.
    std::vector<AgentView::AvEffectDef> Created() const {
        std::vector<AgentView::AvEffectDef> out;
        // The map is sorted by effect id and ids rise with each creation, so this is creation
        // order. Stopped effects are included, and a definition used twice appears twice.
        for (const auto& [effect, def] : effectDefs)
            out.push_back(def);
        return out;
    }

    bool refuse = false;
    bool launches = true;
    AgentView::AvEffect next = 1;
    std::map<std::string, AgentView::AvEffectDef> defs;
    // Entries must be spelled exactly as GuidToStr writes them, as the lookup compares text.
    std::set<std::string> missing;
    std::map<uint32_t, AgentView::AvEffectDef> configured;
    std::map<AgentView::AvEffectDef, uint32_t> kinds;
    std::map<AgentView::AvEffectDef, int32_t> priorities;
    std::map<AgentView::AvEffect, AgentView::AvEffectDef> effectDefs;
    std::set<AgentView::AvEffect> alive;
    std::set<AgentView::AvEffect> finished;
    std::map<AgentView::AvEffect, Matrix43> transforms;
    std::map<AgentView::AvEffect, float> scales;
    std::vector<std::string> log;
};

}  // namespace avtest
