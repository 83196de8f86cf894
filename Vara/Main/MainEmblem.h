#pragma once
// Guild emblems in the play: the view's emblem step advances the emblem
// context, and the guild client answers the emblems' guild records and
// tells the characters' views when a guild's emblem changes.

namespace GuildClient {
class CContext;
}

void MainEmblemStart();
// Frees the emblem textures and loaders (before the texture layer stops).
void MainEmblemStop();

// While the game runs: every guild of the guild client is listened to, and
// its emblem's changes (and its going) reach the views of the characters
// playing for it.
void MainEmblemListenToGuilds(GuildClient::CContext* guilds);
void MainEmblemStopListening(GuildClient::CContext* guilds);
