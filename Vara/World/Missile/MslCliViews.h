#pragma once
// The missile views of the missile client's missiles: a view
// (Vara/AgentView/AvMissile.h) is made for each missile when it is first
// launched and goes when the missile does; once a frame the missiles' times
// move on (the views follow them in the agent views' advance). Started and stopped with the game
// connection by the client's view.

namespace MissileClient {

// The connection came up: the missile client listens to the mission
// client and the views follow its missiles.
void MissileViewsConnect();
// The connection went: every missile and its view go.
void MissileViewsDisconnect();
// One frame of seconds of the missiles' flights.
void MissileViewsAdvance(float seconds);

}  // namespace MissileClient
