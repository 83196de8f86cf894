#pragma once
// The character-select screens' 3D character: a composite character built
// from a list entry's summary, dressed in the six outfit entries the
// summary names and playing the screens' idle.
//
// The skins come from the server's summary: an entry whose skin has no
// armour part, whose effect model is missing or whose dye channel has a
// mode the composite does not know is skipped and logged; the rest of the
// character is still dressed.

#include <cstdint>

#include "Services/Token/Token.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Ui/Widgets/CharSelect/CharSelectSummary.h"

// The idle the character screens play on a character's model.
constexpr const char* CHAR_SELECT_ANIM_IDLE = "idle";
constexpr uint32_t CHAR_SELECT_EFFECT_KIND_MODEL = 6;

// A skin as the dressing reads it.
struct CharSelectSkin {
    bool hidden = false;
    // Whether the skin has its armour part.
    bool hasArmor = false;
    // The armour part's composite piece (invalid: the part names none).
    Token64 piece;
    // The kind of the skin's first effect entry (0: none); an effect model
    // (kind 6) names its model file, null when its record is missing.
    uint32_t effectKind = 0;
    const char16_t* effectModelFile = nullptr;
};

// Where the dressing looks skins, dyes and channel modes up. The default
// source is the content's and the composite data's.
class ICharSelectDressSource {
public:
    virtual bool FindSkin(uint32_t skinId, CharSelectSkin* out) = 0;
    // A dye's colour for a material type (1 to 3); false for an unknown dye.
    virtual bool FindDye(uint16_t dyeId, uint32_t material, CompositeColor* out) = 0;
    virtual unsigned ChannelMode(unsigned channel, Token64 race, Token64 piece) = 0;

protected:
    ~ICharSelectDressSource() = default;
};
ICharSelectDressSource* CharSelectContentDressSource();

// What an outfit entry puts on the model.
struct CharSelectDressPiece {
    uint32_t entry;  // 0 to 5
    Token64 piece;   // invalid: the skin names no composite piece
    CompositeChannelColors colors;
    // The skin's effect model, or null.
    const char16_t* effectModelFile;
};

// The pieces the summary's outfit entries dress a character of the race in,
// in entry order; the entries that add nothing or are skipped are left out.
// Returns the count written (at most CHAR_SUMMARY_EQUIPMENT).
unsigned CharSelectPlanEquipment(const CharSelectSummary& summary, Token64 race, ICharSelectDressSource* source,
                                 CharSelectDressPiece out[CHAR_SUMMARY_EQUIPMENT]);

// Dresses a composite built from the same summary.
void CharSelectApplyEquipment(CompositePlayer* composite, const CharSelectSummary& summary,
                              ICharSelectDressSource* source = nullptr);

// The entry's character, or null when its summary does not decode or its
// race cannot be composited. With a scene (a GrScene) the model joins it.
// The caller owns the composite (one reference) and asks it for its model.
// defaultStart false starts the idle at 0.1 s.
CompositePlayer* CharSelectCreateModel(void* scene, const CharListEntry& entry, bool defaultStart,
                                       ICharSelectDressSource* source = nullptr);
