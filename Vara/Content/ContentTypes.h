#pragma once
// Content types, keys and references: the vocabulary shared by the content
// database, its pack files and every reader of content records.

#include <cstdint>

namespace Content {

// Content types are below CONTENT_TYPES; record types (the ones listeners
// may watch) below CONTENT_TYPES_BASIC, the rest are value kinds of cells.
constexpr uint32_t CONTENT_TYPES = 383;
constexpr uint32_t CONTENT_TYPES_BASIC = 335;

constexpr uint32_t CONTENT_TYPE_ACHIEVEMENT = 0;
constexpr uint32_t CONTENT_TYPE_RECIPE = 11;
constexpr uint32_t CONTENT_TYPE_GUILD_MISSION_TARGET = 18;
constexpr uint32_t CONTENT_TYPE_GUILD_PERMISSION = 19;
constexpr uint32_t CONTENT_TYPE_GUILD_PROGRESS = 20;
constexpr uint32_t CONTENT_TYPE_GUILD_UPGRADE = 21;
constexpr uint32_t CONTENT_TYPE_ITEM = 25;
constexpr uint32_t CONTENT_TYPE_MAP = 30;
constexpr uint32_t CONTENT_TYPE_MINIPET = 33;
constexpr uint32_t CONTENT_TYPE_SPECIES_MODEL = 9;
constexpr uint32_t CONTENT_TYPE_SKILL = 47;
constexpr uint32_t CONTENT_TYPE_SKILL_PALETTE = 48;
constexpr uint32_t CONTENT_TYPE_TRANSFORMATION = 326;
constexpr uint32_t CONTENT_TYPE_SPECIES = 50;
constexpr uint32_t CONTENT_TYPE_WORLD = 61;
constexpr uint32_t CONTENT_TYPE_WVW_RANK_DEF = 68;
constexpr uint32_t CONTENT_TYPE_CHAR_CREATE_CONFIG = 115;
constexpr uint32_t CONTENT_TYPE_COMPANION = 117;
constexpr uint32_t CONTENT_TYPE_DYE_SET = 124;
constexpr uint32_t CONTENT_TYPE_DYE_COLOR = 125;
constexpr uint32_t CONTENT_TYPE_CONFIGURATION = 127;
constexpr uint32_t CONTENT_TYPE_DYNAMIC_CAMERA = 148;
constexpr uint32_t CONTENT_TYPE_GUILD_MISSION_OP = 176;
constexpr uint32_t CONTENT_TYPE_GUILD_SETTINGS = 180;
constexpr uint32_t CONTENT_TYPE_AUDIO_DEF = 167;
constexpr uint32_t CONTENT_TYPE_STORY_AUDIO = 168;
constexpr uint32_t CONTENT_TYPE_EFFECT = 150;
constexpr uint32_t CONTENT_TYPE_MAD_LIB = 210;
constexpr uint32_t CONTENT_TYPE_MARKER = 241;
constexpr uint32_t CONTENT_TYPE_MOVEMENT_MODIFIER = 246;
constexpr uint32_t CONTENT_TYPE_MOVEMENT_SETTINGS = 247;
constexpr uint32_t CONTENT_TYPE_REWARD = 277;
constexpr uint32_t CONTENT_TYPE_REWARD_TRACK = 280;
constexpr uint32_t CONTENT_TYPE_TEAM_COLOR = 320;
constexpr uint32_t CONTENT_TYPE_INTEGER = 338;
constexpr uint32_t CONTENT_TYPE_NUMBER = 341;

// Comparisons of the dynamic camera's stat conditions: =, >, >=, <, <=.
constexpr uint32_t DYNAMIC_CAMERA_CONDITION_COMPARISON_TYPES = 5;

// Map types of the map-metadata table; MAP_TYPES answers an unknown map.
constexpr uint32_t MAP_TYPES = 19;

// Control types of a character-creation option.
constexpr uint32_t CHAR_CREATE_CONFIG_CONTROL_TYPE_NONE = 0;
constexpr uint32_t CHAR_CREATE_CONFIG_CONTROL_TYPE_LIST = 1;
// A list of choices shown as pictures of the character.
constexpr uint32_t CHAR_CREATE_CONFIG_CONTROL_TYPE_DOLL_BUTTON = CHAR_CREATE_CONFIG_CONTROL_TYPE_LIST;
constexpr uint32_t CHAR_CREATE_CONFIG_CONTROL_TYPE_SLIDER = 2;
constexpr uint32_t CHAR_CREATE_CONFIG_CONTROL_TYPE_COLOR_PICKER = 3;
// Targets of a slider.
constexpr uint32_t CHAR_CREATE_SLIDER_TARGET_MORPH = 0;
constexpr uint32_t CHAR_CREATE_SLIDER_TARGET_BONE = 1;
constexpr uint32_t CHAR_CREATE_SLIDER_TARGET_SCALAR = 2;

// Characters of the buffer that a mangled full name needs: 5 + '.' + 5 + 0.
constexpr unsigned MANGLE_FULL_NAME_BUFFER_SIZE = 12;

// Namespace domains: records of these are indexed when a set loads; named
// (map) namespaces are added by name.
constexpr uint32_t NAMESPACE_DOMAIN_MAP = 7;
constexpr bool ContentDomainIsLoaded(uint32_t domain) {
    return domain == 0 || domain == 1 || domain == 2 || domain == 4;
}

enum PoolType : unsigned { POOL_TYPE_COMMON = 0, POOL_TYPE_MAP = 1, POOL_TYPES = 2 };

}  // namespace Content

// The content type in the top bits, the id's low 22 bits below: unique per
// (type, id) since types need at most 9 bits.
using ContentKey = uint32_t;
constexpr uint32_t CONTENT_ID_MASK = 0x3FFFFF;
constexpr ContentKey ContentMakeKey(uint32_t type, uint32_t id) { return type << 22 | (id & CONTENT_ID_MASK); }

// A record reference: the pack file's index in its set's file list (bits 24
// to 31) and the record's index entry in that file (bits 0 to 23).
using ContentRef = uint32_t;
constexpr unsigned CONTENT_MAX_FILES = 256;
constexpr uint32_t CONTENT_MAX_ENTRIES = 0x1000000;
constexpr ContentRef ContentMakeRef(uint32_t file, uint32_t entry) { return file << 24 | (entry & 0xFFFFFF); }
constexpr uint32_t ContentRefFile(ContentRef ref) { return ref >> 24; }
constexpr uint32_t ContentRefEntry(ContentRef ref) { return ref & 0xFFFFFF; }

// A name key: the text and its StrHashName with '.' skipped.
class ContentName {
public:
    explicit ContentName(const char16_t* text);
    const char16_t* GetStr() const { return m_text; }
    uint32_t GetHash() const { return m_hash; }

private:
    const char16_t* m_text;
    uint32_t m_hash;
};

// The mangled form of a record name: the mangled part before the last '.'
// (earlier dots included), '.', the mangled part after it; a name without
// '.' is one mangled part. chars is at least MANGLE_FULL_NAME_BUFFER_SIZE.
void MangleFullName(const char16_t* name, char16_t* out, unsigned chars);
