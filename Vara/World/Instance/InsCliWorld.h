#pragma once
// What the instance context asks of the rest of the client: the controlled
// character, the party's instances, the guilds, the votes, the camera, the
// dialogs and, on guild-hall maps, the guild settings, the tagged map
// locations, the decorations and the gadgets and props standing near a
// position. The character, portal, guild, vote, account and view contexts
// fill it in as they come; until one is installed every question answers
// "none" (no character, no party, no guild, no vote).
//
//   InstanceClientSetWorld(&world);   // the client's start-up, or a test
//
// Everything here runs on the client context thread.

#include <cstdint>

#include "Core/Basics/StrGuid.h"
#include "Core/Collections/Array.h"

namespace InstanceClient {

// A position in the world or in a map section: three coordinates and the
// section word (both top bits set: relative to that section).
struct InsPosition {
    float x = 0, y = 0, z = 0;
    uint32_t section = 0;
};

// A party member's current instance as the portal model lists it.
struct PartyInstance {
    uint32_t entranceMapId;  // the map the instance is entered from
    uint32_t instanceMapId;
    uint32_t instanceMapFlags;  // the instance map definition's flags
    Guid instanceGuid;
};

// The shapes of map locations (their type word).
enum : uint32_t {
    LOCATION_CYLINDER = 0,
    LOCATION_POINT = 2,  // a sphere of radius 100
    LOCATION_PRISM = 3,
    LOCATION_SPHERE = 4,
};
constexpr float LOCATION_POINT_RADIUS = 100.0f;

// A map location of kind 208: cylinders use x, y, z, height and radius;
// points x, y, z; spheres x, y, z and radius; prisms the polygon's points
// (x, y pairs) between the lowest and the highest z.
struct MapLocation {
    uint32_t type = LOCATION_CYLINDER;
    float x = 0, y = 0, z = 0;
    float height = 0, radius = 0;
    const float* polygon = nullptr;  // x, y pairs
    uint32_t polygonCount = 0;
    float zMin = 0, zMax = 0;
};

// A decoration category of the guild settings.
struct DecorationCategory {
    uint32_t id;
    const uint32_t* exclusionTags;
    uint32_t exclusionTagCount;
    const uint32_t* inclusionTags;
    uint32_t inclusionTagCount;
    float limit;
    float densityCheckRadius;
};

// A decoration upgrade record (content type 21): the categories it belongs
// to and what the placement preview shows.
struct DecorationDef {
    uint32_t key;
    const uint32_t* categoryIds;
    uint32_t categoryCount;
    const char16_t* previewModel;
    float orientation;
    uint32_t animation;
};

// A scale entry of the infinite dungeon's definition: its value and the
// highest level it serves.
struct InsScaleEntry {
    uint32_t value;
    uint32_t level;
};

// A record of content type 132 that message 691 hands to the dialogs.
struct GuildHallRecord {
    uint32_t key;
};

class IInstanceWorld {
public:
    // ---- The controlled character and the characters of the map ----
    virtual bool HasControlledCharacter() { return false; }
    // The character's readiness test (spawned, alive and controllable).
    virtual bool IsCharacterReady() { return false; }
    // Whether some character of the character context fails the players' test.
    virtual bool AnyCharacterFailsPlayerTest() { return false; }
    virtual bool GetCharacterPosition(InsPosition* out) { (void)out; return false; }
    virtual uint32_t GetCharacterLevel() { return 0; }
    // Whether the current map belongs to a guild.
    virtual bool IsMapGuildOwned() { return false; }

    // ---- The view ----
    virtual bool HasWorldView() { return false; }
    // The camera's position and target; false without a camera.
    virtual bool GetCamera(InsPosition* position, InsPosition* target) { (void)position, (void)target; return false; }

    // ---- The portal model: party, guilds ----
    // The kind of the player's group: the party's, or without a party and
    // with the account's configuration flag 32, the other group's; 0 for none.
    virtual uint32_t GetPartyGroupKind() { return 0; }
    virtual unsigned GetPartyInstanceCount() { return 0; }
    virtual PartyInstance GetPartyInstance(unsigned index) { (void)index; return {}; }
    // The portal's record of an instance: two values; false when it has none.
    virtual bool GetInstanceRecord(const Guid& instance, uint16_t* valueA, uint8_t* valueB) {
        (void)instance, (void)valueA, (void)valueB;
        return false;
    }
    // The guilds the portal lists for the player (entries of kind 1).
    virtual unsigned GetPlayerGuildCount() { return 0; }
    virtual Guid GetPlayerGuild(unsigned index) { (void)index; return {}; }
    // Whether the portal knows the Guid as a guild; otherwise the
    // instance context may ask for it (the handle names the request; the
    // portal answers through CContext::OnPortalGuild).
    virtual bool IsPortalGuild(const Guid& guid) { (void)guid; return false; }
    virtual uint32_t RequestPortalGuild(const Guid& guid) { (void)guid; return 0xFFFFFFFF; }
    // The guild client: whether it has the guild; a reference and a
    // listener on it, and their release.
    virtual bool HasGuild(const Guid& guid) { (void)guid; return false; }
    virtual void TrackGuild(const Guid& guid) { (void)guid; }
    virtual void UntrackGuild(const Guid& guid) { (void)guid; }
    // The guild's decoration record changed (the guild client's operation).
    virtual void OnGuildDecorationChanged(const Guid& guild, uint32_t decorationKey) { (void)guild, (void)decorationKey; }

    // ---- Votes and content ----
    // Whether the vote context has the vote; while it is the pending one
    // the vote context tells CContext::OnVoteEnded when it ends or goes.
    // By default the thread's vote context answers.
    virtual bool HasVote(uint32_t voteId);
    // The instance entry definition of a key (null: none) and its value.
    virtual const void* FindInstanceEntryDef(uint32_t key) { (void)key; return nullptr; }
    virtual uint32_t GetInstanceEntryValue(const void* entryDef) { (void)entryDef; return 0; }
    // The hub map of the infinite dungeon's definition (0: none).
    virtual uint32_t GetInfiniteDungeonHubMap() { return 0; }
    // The infinite dungeon's scale entries, in order (none without the definition).
    virtual const InsScaleEntry* GetInfiniteDungeonScales(unsigned* count) {
        *count = 0;
        return nullptr;
    }
    // The client's reference value B of the infinite dungeon, and whether
    // that reference is marked.
    virtual uint32_t GetInfiniteDungeonReference(bool* marked) { *marked = false; return 0; }

    // ---- The dialog manager ----
    virtual void OnDialog73(uint32_t value) { (void)value; }
    virtual void OnDialog74() {}
    // The infinite dungeon's score breakdown (message 698).
    virtual void OnDialog49() {}
    virtual void OnDialogGuildHall(const GuildHallRecord* record) { (void)record; }

    // ---- Guild halls ----
    // The guild settings' decoration categories, in settings order.
    virtual unsigned GetDecorationCategoryCount() { return 0; }
    virtual const DecorationCategory* GetDecorationCategory(unsigned index) { (void)index; return nullptr; }
    // The map locations (kind 208) that carry the tag.
    virtual void GetTaggedLocations(uint32_t tag, TArray<const MapLocation*>* out) { (void)tag, (void)out; }
    virtual const DecorationDef* FindDecoration(uint32_t key) { (void)key; return nullptr; }
    virtual const GuildHallRecord* FindGuildHallRecord(uint32_t key) { (void)key; return nullptr; }
    // The gadgets and dynamic props (by source id) within the radius of a
    // world position.
    virtual void GetGadgetsInRadius(const InsPosition& at, float radius, TArray<uint32_t>* out) {
        (void)at, (void)radius, (void)out;
    }
    virtual void GetPropsInRadius(const InsPosition& at, float radius, TArray<uint32_t>* out) {
        (void)at, (void)radius, (void)out;
    }
    // Account feature 56 (dynamic props are not counted while it is set).
    virtual bool IsAccountFeature56() { return false; }
    // A section-relative position in world coordinates.
    virtual InsPosition ToWorld(const InsPosition& at) { return at; }
    // The world-map model's item showing the marker, switched on or off.
    virtual void SetWorldMapMarker(uint32_t markerId, bool on) { (void)markerId, (void)on; }

protected:
    ~IInstanceWorld() = default;
};

// Null restores the world that answers "none".
void InstanceClientSetWorld(IInstanceWorld* world);
IInstanceWorld* InstanceClientGetWorld();

}  // namespace InstanceClient
