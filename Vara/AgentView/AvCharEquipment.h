#pragma once
// The equipment of a character view: which equipment slots are shown,
// armour and outfit skins handed to the model and effect components, and
// the weapons, back item and gathering tools drawn as models of their own,
// each linked to one of eight sockets of the character's model, playing
// its item animations and, for bows, keeping a bow string.
//
// Everything it needs of the character (inventory, wardrobe, transformation,
// the view's state) it asks of IAvEquipHost; what it hands on to the model
// and effect components goes there too. The equipment models go through
// IAvEquipModels so that sockets, bones and animations stay the model
// runtime's business.

#include <cstdint>

#include "Vara/AgentView/AvGear.h"
#include "Vara/AgentView/AvModelPort.h"

namespace AgentView {

constexpr uint32_t AV_EQUIP_ENTRIES = 12;
constexpr uint32_t AV_EQUIP_NO_ENTRY = 12;
constexpr uint32_t AV_EQUIP_SOCKETS = 8;
constexpr uint32_t AV_EQUIP_NO_SOCKET = 8;

// Component flags.
enum : uint32_t {
    AVEQUIP_FLAG_BOW_STRING_HELD = 0x1,
    AVEQUIP_FLAG_HAND_ACTION = 0x2,
    AVEQUIP_FLAG_HIDDEN = 0x4,
};

// Entry flags.
enum : uint32_t {
    EQUIPMENT_FLAG_SHOWN = 0x1,
    EQUIPMENT_FLAG_ONE_SHOT = 0x2,
    EQUIPMENT_FLAG_DRAWN = 0x4,
    EQUIPMENT_FLAG_IDLE_FIDGETS = 0x8,
    EQUIPMENT_FLAG_STRING_AT_HAND = 0x20,
    EQUIPMENT_FLAG_CONTROLLED = 0x10000,
};

// Item animation types.
enum : uint32_t {
    AV_ITEM_ANIM_DRAWN_LOOP = 0,
    AV_ITEM_ANIM_DRAW = 1,
    AV_ITEM_ANIM_STOWED_LOOP = 2,
    AV_ITEM_ANIM_STOW = 3,
    AV_ITEM_ANIM_FIDGET = 4,
    AV_ITEM_ANIM_DRAWN_CHANGED = 5,
    AV_ITEM_ANIM_TYPES = 6,
};

// The socket names, the bones that equipment hangs from, and the names the
// bow string uses.
extern const Token64 g_avSocketNames[AV_EQUIP_SOCKETS];
constexpr Token64 AV_BOW_STRING_LINK{"BowString"};
constexpr Token64 AV_BOW_STRING_POINT{"stringpt"};
constexpr Token64 AV_BOW_STRING_ROOT{"stringroot"};
constexpr Token64 AV_BOW_HAND_BONE{"handbow"};
constexpr Token64 AV_EVENT_BOW_GRAB{"bowgrab"};
constexpr Token64 AV_EVENT_BOW_RELEASE{"bowrelease"};
constexpr Token64 AV_SOCKET_SCALE_PROPERTY{"weapscale"};
constexpr uint32_t AV_BOW_STRING_FILE_ID = 198740;
// Load flags of a skin's own bow string.
constexpr uint32_t AV_BOW_STRING_LOAD_FLAGS = 0x8;

// A bone of one model bound to a bone of another, so that the first follows.
struct AvBonePair {
    Token64 from;
    Token64 to;
};
// The string's bones bound to the bow's, and the one bound to the drawing
// hand while the string is held.
extern const AvBonePair g_avBowStringBones[3];
extern const AvBonePair g_avBowStringHandBone;

// The two placement tables: the socket of an entry holding a weapon of the
// type (AV_WEAPON_TYPE_NONE for other items); AV_EQUIP_NO_SOCKET where the
// tables have no answer.
uint32_t AvEquipStowedSocket(uint32_t entry, uint32_t weaponType);
uint32_t AvEquipDrawnSocket(uint32_t entry, uint32_t weaponType, bool bowHand);
// The entry of a slot (AV_EQUIP_NO_ENTRY for none).
uint32_t AvEquipSlotEntry(uint32_t slot);
// Whether a slot shows for the armour set and environment (1: under water).
bool AvEquipSlotIsActive(uint32_t slot, uint32_t armorSet, uint32_t environment);
// Slots that stay shown while the view suppresses armour.
bool AvEquipSlotSurvivesSuppression(uint32_t slot);

// An equipment model (weapon, back item, tool, bow string).
class IAvEquipModel {
public:
    virtual void Release() = 0;
    // flags 3: ready to draw; 0: any level.
    virtual bool IsLoaded(uint32_t flags) = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual void SetHidden(bool hidden) = 0;
    virtual void SetScale(float scale) = 0;
    // Links this model to the parent model at a point, from one of its bones.
    virtual void LinkTo(IAvModel* parent, Token64 point, Token64 bone, uint32_t flags) = 0;
    virtual void LinkToEquipment(IAvEquipModel* parent, Token64 point, Token64 bone, uint32_t flags) = 0;
    virtual void Unlink() = 0;
    // Plays an animation (layer 0); startTime -1 for the default. The
    // playback stays until the animation ends (PlaybackEnded).
    virtual void PlayAnimation(Token64 name, uint32_t flags, float startTime, uint32_t timing) = 0;
    virtual bool PlaybackEnded() = 0;
    virtual void ForwardToPlayback(uint32_t value) = 0;
    virtual void RaiseAudioEvent(Token64 name) = 0;
    virtual bool HasAudioScript() = 0;
    // Binds bones of this model to bones of another under a link name
    // (a second binding under the same name replaces the first).
    virtual void BindBones(IAvEquipModel* to, Token64 link, const AvBonePair* pairs, uint32_t count) {
        (void)to, (void)link, (void)pairs, (void)count;
    }
    virtual void BindBonesToModel(IAvModel* to, Token64 link, const AvBonePair* pairs, uint32_t count) {
        (void)to, (void)link, (void)pairs, (void)count;
    }
    // The model as the views' model port sees it, so that effects can play
    // on it (null: the model runtime gives none).
    virtual IAvModel* AsModel() { return nullptr; }
    // A point of the model in world space; false when the model has none.
    virtual bool GetPointWorldPosition(Token64 point, Coord3f* out) {
        (void)point, (void)out;
        return false;
    }

protected:
    ~IAvEquipModel() = default;
};

class IAvEquipModels {
public:
    // Null when the file does not open.
    virtual IAvEquipModel* Create(const char16_t* fileName, uint32_t loadFlags, Token64 audioScript) = 0;
    virtual IAvEquipModel* CreateBowString(uint32_t fileId) = 0;
    // Queries on the character's model.
    virtual bool IsModelLoaded(IAvModel* model) = 0;
    virtual bool HasBone(IAvModel* model, Token64 bone) = 0;
    virtual float GetFloatProperty(IAvModel* model, Token64 name, float fallback) = 0;

protected:
    ~IAvEquipModels() = default;
};

// The equipment models every character view's equipment uses, installed at
// start-up (null: plain ones, below).
void AvSetEquipModels(IAvEquipModels* models);
IAvEquipModels* AvEquipModels();

// Equipment models without a model runtime (tools, benchmarks, fuzzing):
// loaded at once, drawing nothing, every played animation over at once.
class CAvPlainEquipModels final : public IAvEquipModels {
public:
    IAvEquipModel* Create(const char16_t* fileName, uint32_t loadFlags, Token64 audioScript) override;
    IAvEquipModel* CreateBowString(uint32_t fileId) override;
    bool IsModelLoaded(IAvModel*) override { return true; }
    bool HasBone(IAvModel*, Token64) override { return true; }
    float GetFloatProperty(IAvModel*, Token64, float fallback) override { return fallback; }
};

// What the equipment needs of its character view and what it hands on.
class IAvEquipHost {
public:
    // ---- The inventory ----
    virtual AvItem* GetSlotItem(uint32_t slot) = 0;
    virtual bool IsSlotHidden(uint32_t slot) = 0;
    virtual uint32_t GetActiveArmorSet() = 0;
    virtual uint32_t GetActiveToolSlot() = 0;  // AV_EQUIP_SLOTS for none
    virtual bool IsInActiveWeaponSet(uint32_t slot) = 0;
    virtual AvItem* GetMainHandItem() = 0;
    virtual AvItem* GetOffHandItem() = 0;
    virtual uint32_t GetMainHandSlot() = 0;  // AV_EQUIP_SLOTS for none
    virtual uint32_t GetOffHandSlot() = 0;
    // ---- The character ----
    virtual uint32_t GetEnvironment() = 0;  // 1: under water
    virtual bool IsControlled() = 0;
    virtual bool WeaponsDrawn() = 0;
    virtual bool ToolInUse() = 0;
    // A monster whose weapons are not shown.
    virtual bool SuppressesWeapons() = 0;
    virtual bool SuppressesArmor() = 0;
    virtual IAvModel* GetViewModel() = 0;
    virtual float GetSpeciesWeaponScale(uint32_t weaponType) = 0;  // 0: none
    virtual float GetViewFadeOpacity() = 0;                        // 1 unless fading
    virtual float GetModelOpacity(IAvModel* model) = 0;
    // The current camera does not want the controlled character's bow
    // string drawn (a first-person view, for one).
    virtual bool CameraHidesBowString() { return false; }
    virtual Token64 GetItemAnimationToken(uint32_t animType, uint32_t animIndex) = 0;
    virtual uint32_t Random(uint32_t min, uint32_t max) = 0;
    // ---- Transformation ----
    virtual bool IsTransformed() = 0;
    virtual bool TransformationHasOwnAppearance() = 0;
    virtual uint32_t GetTransformationFlags() = 0;
    virtual bool AllTransformationItemsActive() = 0;
    // The view's appearance override (null: none).
    virtual const AvAppearanceOverride* GetAppearanceOverride() { return nullptr; }
    // ---- Wardrobe ----
    virtual bool IsOutfitEquipped() = 0;
    virtual const AvItemDef* GetOutfitSkin(uint32_t slot) = 0;
    // ---- Handed on to the model and effect components ----
    virtual void OnItemEquipped(AvItem* item) = 0;
    virtual void OnItemRemoved(AvItem* item) = 0;
    virtual void OnSkinApplied(const AvItemDef* skin) = 0;
    virtual void OnSkinRemoved(const AvItemDef* skin) = 0;
    virtual void AddArmorEffect(AvItem* item) = 0;
    virtual void RemoveArmorEffect(AvItem* item) = 0;
    virtual void AddItemDefEffect(const AvItemDef* skin) = 0;
    virtual void RemoveItemDefEffect(const AvItemDef* skin) = 0;
    virtual void AddWeaponEffects(AvItem* item, bool mainHand) = 0;
    virtual void RemoveWeaponEffects(AvItem* item) = 0;
    virtual void DropItemAndWeaponEffects() = 0;
    virtual void ResetSelectionEffect() = 0;

protected:
    ~IAvEquipHost() = default;
};

// The transformation flag that lets the back item show.
constexpr uint32_t AV_TRANSFORM_FLAG_KEEPS_BACK = 0x1000;

class CAvCharEquipment {
public:
    struct CSocket;

    struct CEquipment {
        uint32_t index = 0;
        AvItem* item = nullptr;
        IAvEquipModel* model = nullptr;
        IAvEquipModel* bowString = nullptr;
        CSocket* linkedSocket = nullptr;
        uint32_t flags = EQUIPMENT_FLAG_SHOWN;
        Token64 animName;
        float fadeIn = 1.0f;
        float speciesScale = 0.0f;
        // The idle-fidget timer, milliseconds left; 0 when not queued.
        uint32_t fidgetMs = 0;
        bool hidden = false;  // an aquatic weapon without a stowed socket
    };

    struct CSocket {
        uint32_t index = 0;
        Token64 name;
        IAvModel* model = nullptr;
        float transparency = 0.0f;
        CEquipment* linkedEquipment = nullptr;
    };

    CAvCharEquipment(IAvEquipHost* host, IAvEquipModels* models);
    ~CAvCharEquipment();
    CAvCharEquipment(const CAvCharEquipment&) = delete;
    CAvCharEquipment& operator=(const CAvCharEquipment&) = delete;

    void Attach();
    void Detach();
    void RefreshModel();
    void OnEnvironmentChanged(uint32_t oldEnvironment);
    void RebuildWeapons();

    // ---- Inventory notifications ----
    void OnEquipmentChanged(uint32_t slot);
    void OnActiveToolChanged(uint32_t slot);
    void OnArmorSetChanged(uint32_t oldSet);
    void OnHiddenChanged(uint32_t slot, bool hidden);
    void OnWeaponSetsSwapped(uint32_t slotA, uint32_t slotB);
    void OnUnequipped(AvItem* item, uint32_t slot);
    void OnWeaponSlotChanged(uint32_t slot);
    // ---- Item notifications ----
    void OnItemAppearanceChanged(AvItem* item);
    void OnItemChanged(AvItem* item, uint32_t timing);
    // ---- Wardrobe notifications ----
    void OnOutfitEquipped();
    void OnOutfitRemoved();
    void OnOutfitVisibilityChanged(bool hidden);

    // ---- Per frame and the view's calls ----
    void Advance(float dt);
    void RefreshSockets();
    void SetEquipmentShown(bool shown);
    void HideAllEquipment();
    void HideHandEquipment();
    void ApplyCharacterFade();
    // Sockets 3 to 7 (the hands and shield) follow the view's fade and the
    // model's opacity; answers the view-fade term.
    float ApplyViewFadeToHands();
    void BeginHiddenEquipment();
    void EndHiddenEquipment();
    void BeginHandAction(uint32_t contentFlags, bool quiet);
    void EndHandAction();
    void OnDrawnStateChanged();
    void RefreshActiveWeapons();
    // Places again the main-hand, off-hand and tool slots' entries (tool
    // first unless swapped).
    void RefreshWeaponSet(bool swapped);
    // A content record's flags: bit 0 never hides, bit 1 hides only with
    // weapons drawn; otherwise all equipment is hidden.
    void HideEquipmentFor(uint32_t contentFlags);
    void RefreshCharacterFade(bool healthStateZero);
    // The hands' standing loops again with a timing word, and a value for
    // their current playbacks.
    void PlayWeaponLoops(uint32_t timing);
    void ForwardToWeaponAnimations(uint32_t value);
    // The character's animation played again on the main-hand and off-hand
    // equipment models, whose animation it becomes.
    void MirrorAnimation(const AvAnimPlay& request);
    void OnAttachPointBegin(Token64 name);
    void OnAttachPointEnd(Token64 name);
    void OnModelEvent(Token64 name);
    IAvEquipModel* GetMainHandModel() const;
    IAvEquipModel* GetOffHandModel() const;
    // The name of the item in the main or off hand ("" without one).
    const char16_t* GetHandItemName(bool offHand) const;
    // Appends the equipment models; returns how many.
    uint32_t CollectModels(IAvEquipModel** out, uint32_t capacity) const;

    void ShowSlot(uint32_t slot, uint32_t flags);
    void HideSlotItem(AvItem* item, uint32_t slot, uint32_t flags);
    void ReevaluateArmor(uint32_t oldSet, uint32_t oldEnvironment);

    const CEquipment& GetEntry(uint32_t index) const { return m_entries[index]; }
    const CSocket& GetSocket(uint32_t index) const { return m_sockets[index]; }
    uint32_t GetFlags() const { return m_flags; }

private:
    bool IsActive(uint32_t slot);
    const AvItemDef* OverrideSkin(const AvItemDef* def);
    void ApplyOutfitSkin(const AvItemDef* skin, bool aquatic);
    void RemoveOutfitSkin(const AvItemDef* skin, bool aquatic);
    void ChangeOutfitSkin(const AvItemDef* skin, bool aquatic, bool apply);
    void ApplyOutfit();
    void RemoveOutfit();
    uint32_t OutfitRealSlot(uint32_t slot, bool* aquatic);

    void SetItem(CEquipment& entry, AvItem* item);
    void Clear(CEquipment& entry);
    void Place(CEquipment& entry);
    void Link(CEquipment& entry, CSocket& socket);
    void Unlink(CEquipment& entry);
    void Hook(CEquipment& entry, CSocket& socket);
    void Unhook(CEquipment& entry, CSocket& socket);
    void UpdateScale(CEquipment& entry, CSocket& socket);
    void UpdateHidden(CEquipment& entry, CSocket& socket);
    void UpdateVisibility(CEquipment& entry);
    void PlayItemAnimation(CEquipment& entry, uint32_t animType, uint32_t timing);
    void PlayCurrentLoop(CEquipment& entry, uint32_t timing);
    void UpdateBowString(CEquipment& entry);
    void SetTransparency(CSocket& socket, float t);
    void ApplyFade(uint32_t firstSocket, float v);
    void FollowModel();
    CEquipment* EntryOfItem(const AvItem* item);

    IAvEquipHost* m_host;
    IAvEquipModels* m_models;
    uint32_t m_flags = 0;
    bool m_attached = false;
    CEquipment m_entries[AV_EQUIP_ENTRIES];
    CSocket m_sockets[AV_EQUIP_SOCKETS];
    uint32_t m_socket0PinCount = 0;
};

}  // namespace AgentView
