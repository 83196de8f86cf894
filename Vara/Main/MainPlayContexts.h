#pragma once
// More of the client's contexts in the view's lifecycle (MainViewSlots.h
// fills the others):
//  - the chat log (MainChat.h) starts and stops with the view's contexts;
//  - the commerce context registers with the portal client model when the
//    view starts and leaves it at the shutdown;
//  - the map portal loader (MainPortalLoader.h) is made at the start,
//    advanced each frame and gone at the shutdown;
//  - the loot context takes the interface's loot options (UI flags 1 and
//    2: the interact action loots nearby, open requests carry flag 2) when
//    the game is joined and follows their changes, and forgets its
//    lootables when the game is left or the account logs out;
//  - the PvP game context returns to no game when the game is left;
//  - competitive play outside the world (PvpExternal) starts and stops with
//    the view, asks the PvP service again when the game is joined, hears
//    each map the player enters and advances every frame; the player's
//    stats arriving print what the service said
//    ("Vl2: pvp: 2 queues, 2 game modes ranked; own stats: 12 wins, 8 losses");
//  - entering the world, the controlled player's quests check that a story
//    instance is the one of the active goal;
//  - the surveys the game server offers take their definitions from the
//    content's survey records;
//  - the wardrobe (outfits, their skins and dyes) reads the game content.
// Installed with the play, before the view starts; removed once the view
// has shut down.

void MainPlayContextsInstall();
void MainPlayContextsRemove();

namespace CharClient {
class IWardrobeContent;
}
// The wardrobe's records from the game content: armour skins with their
// equipment slot and composite piece, outfits with their skins, dyes with
// their materials. Installed with the play.
CharClient::IWardrobeContent& MainPlayWardrobeContent();

// The view's load of the common content: the game content of the archive
// (the common set's 32 packs) becomes the content context's, and its size
// is said ("Vl2: the game content holds N records"). A build without the
// packs has no game content: the client plays on without records (one
// line says so). False when the packs are there but cannot be read.
bool MainPlayLoadContent();
