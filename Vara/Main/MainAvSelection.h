#pragma once
// The agent views' selection marks in the client program: the views ask
// the gameplay scene's selection which agent is targeted (the selection
// circle turns under it), the interface's UI flag 26 whether outlines are
// shown, and hand the outline pass's colours to post-processing.
//
// Installed with the gameplay adapter; the agent views' neutral answers
// come back at removal. While the world's agents run, their own hooks
// (MainWorldAgents.cpp, which derive from these) answer the views and give
// these answers only while the adapter is installed. Client context thread.

#include "Vara/AgentView/AvHooks.h"

// The UI flag that shows the selection outlines.
constexpr unsigned MAIN_AV_OUTLINE_UI_FLAG = 26;

class CMainAvHooks : public AgentView::IAvHooks {
public:
    uint32_t GetSelectedAgentId() override;
    bool IsOutlineEnabled() override;
    uint32_t GetViewId() override;
    void SetOutlineColors(bool seeThrough, const float outline[4], const float interior[4]) override;
};

void MainAvSelectionInstall();
void MainAvSelectionRemove();
bool MainAvSelectionIsInstalled();
