#include "demo/angles.h"

#include "demo/trig_table.h"

int16_t AngleZ;
int16_t AngleY;
int16_t AngleX;

int32_t SinZ, CosZ, SinY, CosY, SinX, CosX;

void LoadAngles() {
  SinZ = TrigTable[AngleZ].Sin;
  CosZ = TrigTable[AngleZ].Cos;
  SinY = TrigTable[AngleY].Sin;
  CosY = TrigTable[AngleY].Cos;
  SinX = TrigTable[AngleX].Sin;
  CosX = TrigTable[AngleX].Cos;
}

static void ReduceAngle(int16_t& angle) {
  if (angle > FullTurn - 1) {
    angle = static_cast<int16_t>(angle % FullTurn);
  }
}

void AdvanceAngles() {
  AngleZ = static_cast<int16_t>(AngleZ + 2);
  AngleY = static_cast<int16_t>(AngleY + 1);
  AngleX = static_cast<int16_t>(AngleX + 2);
  ReduceAngle(AngleZ);
  ReduceAngle(AngleY);
  ReduceAngle(AngleX);
}
