/*
 * Runs install steps in list order and, when a failure stops the run, rolls back from that step to
 * the first. The scope mask built by the run is handed to the undo, so steps of the other scope
 * are passed over there too. Both ways end by deleting the actions and emptying the list.
 */
#include "Engine/Install/InAction.h"

#include "Core/Platform/Common/MemNew.h"

bool InstallActionSkipped(uint32_t scope, uint32_t flags) {
    return ((scope & INSTALL_ACTION_MACHINE) && (flags & INSTALL_ACTION_USER)) ||
           ((scope & INSTALL_ACTION_USER) && (flags & INSTALL_ACTION_MACHINE));
}

void InstallActionsFree(InstallActionList* list) {
    for (CInstallAction* action : *list)
        MemDelete(action);
    list->Clear();
}

void InstallActionsUndo(InstallActionList* list, int from, uint32_t scope) {
    // Signed, so that the loop can end at -1; a from of -1 undoes nothing and only frees the list.
    for (int i = from; i >= 0; --i) {
        CInstallAction* action = (*list)[static_cast<unsigned>(i)];
        if (!InstallActionSkipped(scope, action->GetFlags()))
            action->Undo();
    }
    InstallActionsFree(list);
}

bool InstallActionsRun(InstallActionList* list) {
    // With 0 no scope is chosen yet, and nothing is skipped.
    uint32_t scope = 0;
    int stoppedAt = -1;
    for (unsigned i = 0; i < list->Count(); ++i) {
        CInstallAction* action = (*list)[i];
        const uint32_t flags = action->GetFlags();
        if (InstallActionSkipped(scope, flags))
            continue;
        if (action->Do()) {
            scope |= flags & INSTALL_ACTION_SCOPES;
            continue;
        }
        if ((flags & INSTALL_ACTION_SCOPES) && !scope) {
            // The first scoped step decides: no rights for every user means
            // an install for this user.
            scope = (flags & INSTALL_ACTION_MACHINE) ? INSTALL_ACTION_USER : INSTALL_ACTION_MACHINE;
            continue;
        }
        if (flags & INSTALL_ACTION_OPTIONAL)
            continue;
        stoppedAt = static_cast<int>(i);
        break;
    }
    if (stoppedAt < 0) {
        InstallActionsFree(list);
        return true;
    }
    // The failed step is undone as well, so an Undo must cope with a Do that got only halfway.
    InstallActionsUndo(list, stoppedAt, scope);
    return false;
}
