#pragma once
// The prompt manager's side of the mission client's offers: the listener
// that hands the server's pending offer (818) and its current one (819) to
// the prompt manager, and the services that read and answer them (the
// offered map's id and name, the answers 295 and 299 and the clearing of
// the offers), with the controlled character's readiness for the current
// offer's prompt. The game and the character script start it with the
// game's UI and stop it when the UI ends. Client context thread only.

#include "Vara/Ui/Services/PromptManager/PromptManager.h"

namespace Ui {

// Fills the offer services of a prompt manager's services; the others stay.
void PromptOffersFillServices(PromptServices* services);
// Fills the leave check's services from the external PvP context (its
// start, its match or queued roster, a match already recorded, the
// seconds left to take the match) and the PvP game of the current map (a
// game of a type announced); the others stay.
void PromptLeaveFillServices(PromptServices* services);
// Fills the guild-team service of kind 8 from the instance context (its
// guild team), the guild context (the team's members) and the portal (the
// user's record); the others stay.
void PromptGuildTeamFillServices(PromptServices* services);
// The listener joins the mission client (false when it could not: no
// mission client, or started already); stopping takes it off.
bool PromptOffersStart();
void PromptOffersStop();

}  // namespace Ui
