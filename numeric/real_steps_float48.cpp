// The demo's real-valued steps in software Float48, each operation rounding its own result.
#include "numeric/real_steps.h"

namespace {

// The angle k / 720 of a full turn, in radians: k is divided by 720 before the turn is applied.
Float48 Angle(int16_t k) {
  return Float48Multiply(Float48Divide(Float48FromInt(k), Float48Of720), Float48TwoPi);
}

int16_t Scaled(Float48 value) {
  return static_cast<int16_t>(Float48Round(Float48Multiply(value, Float48Of1024)));
}

}  // namespace

int16_t ScaledSine(int16_t k) {
  return Scaled(Float48Sin(Angle(k)));
}

int16_t ScaledCosine(int16_t k) {
  return Scaled(Float48Cos(Angle(k)));
}

Float48 PerspectiveFactor(int16_t scale, int16_t depth) {
  return Float48Divide(Float48FromInt(scale), Float48FromInt(depth));
}

int16_t ScreenPosition(Float48 factor, int16_t coordinate, int16_t centre) {
  const Float48 position =
      Float48Add(Float48Multiply(factor, Float48FromInt(coordinate)), Float48FromInt(centre));
  return static_cast<int16_t>(Float48Round(position));
}
