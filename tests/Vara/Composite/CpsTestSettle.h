#pragma once
// Frames with the model pass until a composite is done: by then its model
// has loaded the merged meshes (and its carried models are linked).

#include "Engine/Model/Model.h"
#include "Vara/Composite/CpsComposite.h"
#include "Vara/Composite/CpsInt.h"
#include "tests/Engine/Gr/GrTexTestSupport.h"
#include "tests/Support/TestPlatform.h"

inline bool CompositeTestSettle(CompositePlayer* composite) {
    return TestWaitUntil([&] {
        CTexAssets::DeliverAll();
        GrTex2dAdvance();
        ModelUpdate(8, 0.0f, 0.0f);
        CompositeAdvance();
        return composite->GetUpdateState() == COMPOSITE_STATE_DONE;
    }) && composite->IsReady();
}
