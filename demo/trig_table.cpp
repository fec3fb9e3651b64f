#include "demo/trig_table.h"

#include "numeric/real_steps.h"

TrigEntry TrigTable[TrigTableSize];

void BuildTrigTable() {
  for (int16_t k = 0; k < TrigTableSize; ++k) {
    TrigTable[k].Sin = ScaledSine(k);
    TrigTable[k].Cos = ScaledCosine(k);
  }
}
