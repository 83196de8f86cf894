// Model interface operations of the animate pass that belong to components
// not built yet, answered as a model without them.

#include "Engine/Model/ModelInt.h"

void CModel::SetClothFlag(uint32_t) {}
void CModel::ClearClothFlag(uint32_t) {}
