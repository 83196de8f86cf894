// The creation's preview: the composited character made from the
// appearance values, dressed in the starter armour and the biography's
// items with the chosen dyes, effect models and back item attached, tinted
// with the chosen skin colour.

#include <cstring>

#include "Core/Basics/Assert.h"
#include "Core/Platform/Common/Log.h"
#include "Core/Platform/Common/MemNew.h"
#include "Vara/Char/CharAppearance.h"
#include "Vara/Param/Param.h"
#include "Vara/World/CharCreate/CcContext.h"
#include "Vara/World/Frame/WldContext.h"

namespace CharCreate {

namespace {

// Keeps one composited character model for a creation context and brings it in line with the
// current choices whenever BuildModel is called. BuildModel reuses or replaces the composite,
// strips it and, for a dressed build, lets BuildEquipment gather one candidate per armour type in
// a local table before anything is attached. Handles, tokens and the last flags live in the
// Preview, while the builder set through CharCreateSetPreviewBuilder does the model work. That
// builder has to be set before BuildModel can succeed and still be set when ReleasePreview runs,
// or the attached models are forgotten without being detached.
constinit ICcPreviewBuilder* s_builder = nullptr;

// This and the next constant are indices into the appearance array, read by ApplySkinTint.
constexpr uint32_t APPEARANCE_SKIN_TINT = 0;  // the tint's strength
constexpr uint32_t APPEARANCE_SKIN_COLOR = 37;
// Only these four bits of the build flags are compared between calls; a change in a higher bit
// alone does not dress a reused composite again.
constexpr uint32_t LOW_FLAG_BITS = 0xF;

// Types 3, 6 and 7 need the flag to show; every other type is never hidden here. BuildEquipment
// still records the item of a hidden type.
bool HiddenType(uint32_t armorType, uint32_t flags) {
    return (armorType == 3 || armorType == 6 || armorType == 7) && !(flags & CC_BUILD_SHOW_HEAD_PIECES);
}

bool IsArmor(const CcItem* item) { return item && item->kind == CC_ITEM_ARMOR; }

}  // namespace

// Allocated by the first BuildModel that has data and a builder, and freed by ReleasePreview. A
// null m_preview therefore means nothing is attached, and the getters answer with empty values.
struct CCharCreateContext::Preview {
    // True only while the builder holds a composite made for this preview, so teardown never
    // releases one that failed to build.
    bool composite = false;
    uint64_t key = 0;  // the race and sex's model token
    void* backItem = nullptr;
    // Indexed by armour type, not by equipment slot.
    CcArmorPart parts[CC_ARMOR_TYPES];
    // Wider than the flags so that any 32-bit value fits and -1 can stand for no finished build.
    int64_t lastFlags = -1;
};

void CharCreateSetPreviewBuilder(ICcPreviewBuilder* builder) { s_builder = builder; }

// The mapping is not one to one: types 3 and 7 both give slot 5, while type 4 and any type out of
// range give CC_NO_EQUIP_SLOT. Type 1, for example, gives slot 6.
uint32_t ArmorTypeToEquipSlot(uint32_t armorType) {
    static constexpr uint32_t SLOTS[CC_ARMOR_TYPES] = {2, 6, 4, 5, CC_NO_EQUIP_SLOT, 3, 7, 5};
    return armorType < CC_ARMOR_TYPES ? SLOTS[armorType] : CC_NO_EQUIP_SLOT;
}

// Clearing the list makes a repeated call harmless, which matters because BuildModel and then
// BuildEquipment both release the same part.
void CCharCreateContext::ReleaseEffects(CcArmorPart* part) {
    for (void* effect : part->effects) {
        if (s_builder)
            s_builder->DetachModel(effect);
    }
    part->effects.Clear();
}

void CCharCreateContext::ReleasePreview() {
    if (!m_preview)
        return;
    // Effect models and the back item come off before the composite is released. Part tokens are
    // not removed one by one here.
    for (CcArmorPart& part : m_preview->parts)
        ReleaseEffects(&part);
    if (s_builder) {
        if (m_preview->backItem)
            s_builder->DetachModel(m_preview->backItem);
        if (m_preview->composite)
            s_builder->ReleaseComposite();
    }
    MemDelete(m_preview);
    m_preview = nullptr;
}

// Does one of three amounts of work: refreshes the appearance only, also dresses the existing
// composite again, or starts a new composite. On failure it returns false with *out null.
bool CCharCreateContext::BuildModel(void** out, uint32_t flags, bool forceNew, bool forceRebuild) {
    ASSERTMSG(out, "out");
    if (out)
        *out = nullptr;
    if (!m_data || !s_builder || !out)
        return false;
    // Kept even if NewComposite fails below; composite is then false, so the next call tries again
    // from the start.
    if (!m_preview)
        m_preview = MemNew<Preview>(WldMemCategory());
    Preview& preview = *m_preview;
    uint8_t appearance[CHAR_APPEARANCES];
    CopyAppearance(appearance);
    const uint64_t key = ConstCharModelToken(GetRace(), GetSex()).Bits();

    // A composite is tied to one race and sex, so a different token forces a new one even when the
    // caller did not ask for it.
    const bool fresh = forceNew || !preview.composite || preview.key != key;
    bool dress = true;
    if (!fresh) {
        s_builder->UpdateAppearance(appearance);
        // Low bits decide: after flags 0x12, a call with 0x22 keeps the parts and one with 0x13
        // dresses again. Changed dyes, level or biography answers are not compared, so they show
        // only when the caller sets forceRebuild or forceNew.
        dress = forceRebuild || preview.lastFlags < 0 ||
                (flags & LOW_FLAG_BITS) != (static_cast<uint32_t>(preview.lastFlags) & LOW_FLAG_BITS);
    } else {
        if (preview.composite) {
            // Tokens are zeroed without RemovePart because their composite is about to go. The
            // dressing pass below would otherwise try to remove them from the new composite.
            for (CcArmorPart& part : preview.parts) {
                ReleaseEffects(&part);
                part.token = 0;
                part.item = nullptr;
                part.shown = false;
            }
            if (preview.backItem)
                s_builder->DetachModel(preview.backItem);
            // Cleared so that the dressing pass below does not detach the same handle a second
            // time.
            preview.backItem = nullptr;
            s_builder->ReleaseComposite();
            preview.composite = false;
        }
        if (!s_builder->NewComposite(appearance)) {
            LogPrintfA(LOG_ERROR, "Character creation: no composite for the preview");
            return false;
        }
        preview.composite = true;
        preview.key = key;
    }

    if (dress) {
        // Every part leaves the composite; the dressing adds what shows.
        for (CcArmorPart& part : preview.parts) {
            if (part.token)
                s_builder->RemovePart(part.token);
            part.token = 0;
            ReleaseEffects(&part);
        }
        if (preview.backItem)
            s_builder->DetachModel(preview.backItem);
        preview.backItem = nullptr;
        if (flags & CC_BUILD_DRESS) {
            BuildEquipment(flags);
        } else {
            // An undressed model also forgets its items, so FindArmorPart finds nothing
            // afterwards.
            for (CcArmorPart& part : preview.parts) {
                part.item = nullptr;
                part.shown = false;
            }
            CcMaterial material = {};
            if (CharCreateGetContent().GetBaseMaterial(GetRace(), GetSex(), &material)) {
                // Sex 1 gets the same material under two tokens; the common body token is set for
                // both sexes.
                if (GetSex() == 1)
                    s_builder->SetBodyMaterial(CC_BODY_MATERIAL_TOKEN_FEMALE, material);
                s_builder->SetBodyMaterial(CC_BODY_MATERIAL_TOKEN, material);
            }
        }
        // Needed only for a new composite, once its parts or body material have been handed over
        // and before the changes are applied.
        if (fresh)
            s_builder->FinishLoading();
    }

    preview.lastFlags = flags;
    s_builder->ApplyChanges();
    *out = s_builder->GetModel();
    // Runs on every successful build, so a new skin colour reaches the model even when the parts
    // were left alone.
    ApplySkinTint();
    return true;
}

// Sources are applied in order and a later one replaces an earlier one of the same armour type:
// starter set, profession answer, then race answer. BuildModel must have set m_preview, checked
// the builder and removed the old tokens first.
void CCharCreateContext::BuildEquipment(uint32_t flags) {
    ASSERTMSG(m_data, "m_data");
    Preview& preview = *m_preview;
    // Candidates are collected here first, so an item that is replaced later never reaches the
    // composite.
    CcArmorPart parts[CC_ARMOR_TYPES];
    const bool starterOnly = (flags & CC_BUILD_STARTER_ONLY) != 0;
    ICharCreateContent& content = CharCreateGetContent();

    const CcStarterItem* starter = nullptr;
    const unsigned starterCount =
        content.GetStarterSet(GetRace(), GetProfession(), GetSex(), starterOnly ? 0 : GetLevel(), IsMaxLevelMode(),
                              ParamGetFlag(CC_PARAM_FLAG_TRIAL) != 0, ParamGetFlag(CC_PARAM_FLAG_START_LEVEL) != 0,
                              &starter);
    for (unsigned i = 0; i < starterCount; ++i) {
        if (starter[i].equipSlot != 0 && IsArmor(starter[i].item))
            BuildArmorPart(starter[i].equipSlot, parts, starter[i].item, starterOnly);
    }
    // Starter-only builds skip the profession item, yet the race items below still apply, with
    // their default dyes.
    if (!starterOnly) {
        if (const CcItem* item = GetBiographyItem(0, CC_PROFESSION_ITEM_SLOT)) {
            if (IsArmor(item)) {
                // The profession item is looked up with one fixed slot number, so its real slot,
                // which the dye lookup needs, has to come from the armour type.
                const uint32_t slot = ArmorTypeToEquipSlot(item->armorType);
                if (slot == CC_NO_EQUIP_SLOT)
                    LogPrintfA(LOG_ERROR, "Character creation: armour type %u has no equipment slot", item->armorType);
                else
                    BuildArmorPart(slot, parts, item, false);
            } else if (item->kind == CC_ITEM_BACK) {
                BuildBackItem(item);
            }
        }
    }
    // The race answer is asked once per slot and can supply several items. A back item found here
    // replaces the profession's.
    for (uint32_t slot = 0; slot < CHAR_EQUIP_SLOTS; ++slot) {
        const CcItem* item = GetBiographyItem(1, slot);
        if (IsArmor(item))
            BuildArmorPart(slot, parts, item, starterOnly);
        else if (item && item->kind == CC_ITEM_BACK)
            BuildBackItem(item);
    }

    for (uint32_t type = 0; type < CC_ARMOR_TYPES; ++type) {
        CcArmorPart& stored = preview.parts[type];
        const CcArmorPart& next = parts[type];
        const bool hidden = HiddenType(type, flags);
        // The dressing above took every token off already.
        ReleaseEffects(&stored);
        bool shown = !hidden && next.item;
        // An item whose extension is an effect model shows only if that model attaches; any other
        // nonzero extension kind keeps the part off.
        if (shown && next.item->extensionKind == CC_EXTENSION_EFFECT_MODEL) {
            if (void* effect = s_builder->AttachModel(next.item->effectFile, next.item->effectAttachPoint)) {
                stored.effects.Add(effect);
            } else {
                // Content without its effect model: the part stays off.
                LogPrintfA(LOG_ERROR, "Character creation: the effect model of armour type %u is missing", type);
                shown = false;
            }
        } else if (shown && next.item->extensionKind != 0) {
            shown = false;
        }
        // A part with token 0 can still count as shown, for instance when only its effect model is
        // visible.
        if (shown && next.token)
            s_builder->AddPart(next.token, next.materials);
        // The item is stored even when the part is not shown, so lookups still report it. The
        // token becomes 0 in that case, which stops the next BuildModel from removing a part that
        // was never added.
        stored.item = next.item;
        stored.token = shown ? next.token : 0;
        std::memcpy(stored.materials, next.materials, sizeof stored.materials);
        stored.shown = shown;
    }
    // The creation places no weapons: CC_BUILD_WEAPONS leaves both slots empty.
}

void CCharCreateContext::BuildArmorPart(uint32_t equipSlot, CcArmorPart* parts, const CcItem* item,
                                        bool ignoreOverride) const {
    // A rejected item leaves the table untouched, so an earlier candidate of that armour type
    // stays in place.
    if (!IsArmor(item) || item->armorType >= CC_ARMOR_TYPES || !item->hasSkin)
        return;
    CcArmorPart& part = parts[item->armorType];
    part.token = item->skinToken;
    part.item = item;
    std::memset(part.materials, 0, sizeof part.materials);
    // Materials stay all zero for a part that has no token or takes no dye.
    if (!part.token || s_builder->TakesNoDye(part.token))
        return;
    for (uint32_t channel = 0; channel < CHAR_COLOR_SLOTS; ++channel)
        part.materials[channel] = GetDyeMaterial(channel, equipSlot, ignoreOverride);
}

// At most one back item is attached. An item without a model file still removes the previous one
// and leaves none.
void CCharCreateContext::BuildBackItem(const CcItem* item) {
    Preview& preview = *m_preview;
    if (preview.backItem)
        s_builder->DetachModel(preview.backItem);
    preview.backItem = item->modelFile ? s_builder->AttachModel(item->modelFile, CC_BACK_ATTACH_POINT) : nullptr;
}

CcMaterial CCharCreateContext::GetDyeMaterial(uint32_t channel, uint32_t equipSlot, bool ignoreOverride) const {
    CcMaterial material = {};
    material.strength = 1.0f;
    material.values[1] = equipSlot;
    material.values[2] = channel;
    CcArmorSkin skin;
    // The bounds are tested before m_colors and the skin's channels are indexed, and the skin is
    // read only after its lookup succeeded. Otherwise the colour stays 0 while strength, slot and
    // channel are still filled in.
    if (equipSlot < CHAR_EQUIP_SLOTS && channel < CHAR_COLOR_SLOTS &&
        CharCreateGetContent().GetArmorSkin(equipSlot, &skin) && skin.channelUsed[channel]) {
        const uint32_t override = ignoreOverride ? 0 : m_colors[equipSlot][channel];
        // An override of 0 means no chosen dye: with a default of 15, a stored 0 gives 15 and a
        // stored 40 gives 40.
        material.values[0] = override ? override : skin.defaultColors[channel];
    }
    return material;
}

const CcItem* CCharCreateContext::GetBiographyItem(uint32_t question, uint32_t equipSlot) const {
    if (!m_data || question > 1)
        return nullptr;
    const uint32_t profession = GetProfession(), race = GetRace();
    // Entry 0 is a placeholder so that professions 1 to 9 index the table directly, whereas races
    // count from 0.
    static constexpr const char16_t* PROFESSION_QUESTIONS[10] = {
        nullptr,
        u"Profession Guardian",
        u"Profession Warrior",
        u"Profession Engineer",
        u"Profession Ranger",
        u"Profession Thief",
        u"Profession Stormcaller",
        u"Profession Illusionist",
        u"Profession Necromancer",
        u"Profession Reckoner",
    };
    static constexpr const char16_t* RACE_QUESTIONS[CHAR_RACES] = {u"College", u"Legion", u"Social Class",
                                                                   u"Totem Spirit", u"Dream Quest"};
    const char16_t* name = nullptr;
    if (question == 0 && profession >= 1 && profession <= 9)
        name = PROFESSION_QUESTIONS[profession];
    else if (question == 1 && race < CHAR_RACES)
        name = RACE_QUESTIONS[race];
    const CcQuestion* found = nullptr;
    const CcOption* option = name ? GetAnswerByQuestionName(name, &found) : nullptr;
    return option ? CharCreateGetContent().GetAnswerItem(option->answerId, equipSlot) : nullptr;
}

void CCharCreateContext::ApplySkinTint() {
    if (!m_data || !m_preview || !m_preview->composite || !s_builder)
        return;
    uint8_t rgb[3] = {};
    if (!CharCreateGetContent().GetSkinColor(GetRace(), GetSex(), m_data->appearance[APPEARANCE_SKIN_COLOR], rgb))
        return;
    uint8_t appearance[CHAR_APPEARANCES];
    CopyAppearance(appearance);
    s_builder->UpdateAppearance(appearance);
    // Colour bytes map to 0 to 1, but the strength is doubled first: 127 gives 254 / 255, about
    // 0.996, and 255 gives 2.0.
    const float tint[4] = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f,
                           m_data->appearance[APPEARANCE_SKIN_TINT] * 2 / 255.0f};
    s_builder->SetShaderParam(CC_SKIN_TINT_PARAM, tint);
}

void CCharCreateContext::GetEquipTokens(TArray<uint64_t>* equipTokens) const {
    ASSERTMSG(equipTokens, "equipTokens");
    if (!equipTokens)
        return;
    // Appends exactly one entry per armour type without clearing the array. Zeros hold the places
    // of parts not shown, so the position relative to the first added entry identifies the type.
    for (uint32_t type = 0; type < CC_ARMOR_TYPES; ++type)
        equipTokens->Add(m_preview ? m_preview->parts[type].token : 0);
}

const CcArmorPart* CCharCreateContext::FindArmorPart(uint32_t equipSlot) const {
    if (!m_preview)
        return nullptr;
    // Parts are searched in type order, so for slot 5 an item of type 3 wins over one of type 7.
    // The result may be a hidden part.
    for (const CcArmorPart& part : m_preview->parts) {
        if (IsArmor(part.item) && ArmorTypeToEquipSlot(part.item->armorType) == equipSlot)
            return &part;
    }
    return nullptr;
}

const CcArmorPart& CCharCreateContext::GetArmorPart(uint32_t armorType) const {
    // A shared empty part lets callers hold a reference even when there is no preview or the type
    // is out of range.
    static const CcArmorPart NONE;
    return m_preview && armorType < CC_ARMOR_TYPES ? m_preview->parts[armorType] : NONE;
}

}  // namespace CharCreate
