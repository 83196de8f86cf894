#pragma once
// What the character rules ask of the world contexts (the current map, the
// configuration context) and of a player's managers. The world contexts
// install their answers; until then the map is a plain default map and the
// configuration context is absent.

#include <cstdint>

class ICharWorldQuery {
public:
    virtual bool IsCurrentMapNonDefaultMode() const = 0;
    virtual bool IsCurrentMapWvw() const = 0;
    virtual bool IsCurrentMapPublic() const = 0;    // map types 5 and 16
    virtual bool IsCurrentMapTutorial() const = 0;  // map type 7
    // Whether a configuration context exists, and bit 1 of its flag word,
    // which picks the second attribute table of the level layout.
    virtual bool HasConfigContext() const = 0;
    virtual bool ConfigContextFlag1() const = 0;
    // A value the game server set by name; 0 when it set none.
    virtual uint32_t GetServerValue(const char* name) const = 0;
    // Whether the current map is a PvP map, and an account configuration
    // flag of the account context (false until those contexts answer).
    virtual bool IsCurrentMapPvp() const { return false; }
    virtual bool AccountConfigFlag(uint32_t flag) const { return (void)flag, false; }
    // Whether the PvP game holds every build as it is (a match in
    // progress); false until the PvP game context answers.
    virtual bool IsPvpBuildLocked() const { return false; }
    // Whether the current map is a story instance (map type 4).
    virtual bool IsCurrentMapStoryInstance() const { return false; }
    // Whether the agent's character has the effect (its effect number);
    // false until the combat context answers.
    virtual bool CharacterHasEffect(uint32_t agentId, uint32_t effect) const { return (void)agentId, (void)effect, false; }

protected:
    ~ICharWorldQuery() = default;
};

// Installs the query (null: none); answers the one installed before.
const ICharWorldQuery* CharSetWorldQuery(const ICharWorldQuery* query);
// The installed query, or one that answers "absent" to everything.
const ICharWorldQuery& CharWorld();

// A player's training: whether it meets a training record at a value.
class ICharTrainingManager {
public:
    virtual bool Test(const void* trainingRecord, uint32_t value) const = 0;

protected:
    ~ICharTrainingManager() = default;
};

// A player's world-versus-world abilities: the rank of a progress record.
class ICharWvwAbilityManager {
public:
    virtual uint32_t GetRank(const void* progressRecord) const = 0;

protected:
    ~ICharWvwAbilityManager() = default;
};

// A character as the level restrictions see it.
class ICharLevelSubject {
public:
    virtual bool IsPlayer() const = 0;
    virtual uint32_t GetBaseLevel() const = 0;
    virtual uint32_t GetEffectiveLevel() const = 0;
    virtual uint32_t GetAccountHighestLevel() const = 0;

protected:
    ~ICharLevelSubject() = default;
};
