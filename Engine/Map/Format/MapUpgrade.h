#pragma once
// What the upgrades of old map chunk versions receive as their context.

class IPackFile;

struct MapUpgradeContext {
    unsigned mapType;
    IPackFile* pack;
    const char16_t* mapName;
};
