#pragma once
// Field maps kept from one pack file's upgrade to the next.
//
// Bringing a chunk forward matches the fields of each layout of its chain
// against the layout before, struct by struct; for a long chain that costs
// as much as the conversions themselves. A version table whose layouts are
// constant data of the program (never freed, never changed) may be
// registered here: the maps its chains build are then kept for every later
// Filter of the same table, on any thread (a chain that finds them in use
// on another thread builds its own, as an unregistered one does).

struct PackFilter;

// Registers the filters' version tables; registering one again changes
// nothing. A table beyond the registry's room is simply not kept.
void PackFilterKeepMaps(unsigned filterCount, const PackFilter* filters);
