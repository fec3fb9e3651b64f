// Latency of Float48 arithmetic beside the x87's extended precision: each benchmark runs a chain
// in which every operation waits for the one before, so the time per operation is its latency.
// Operands are hidden from the optimiser before the chain starts, and both kinds of chain use the
// same values. The sine is timed three ways: Float48's, the coprocessor build's own extended
// sine, and the C library's sinl.
#include <benchmark/benchmark.h>

#include <cmath>

#include "numeric/extended.h"
#include "numeric/float48.h"

namespace {

constexpr int ChainLength = 256;  // operations per benchmark iteration

// Makes the compiler forget what it knows of a Float48. benchmark::DoNotOptimize on the six-byte
// struct itself passes it through a 64-bit register operand and, with GCC 12, comes back with the
// value changed; letting its address escape is safe, at the cost of one store and load.
void Opaque(Float48& value) {
  benchmark::DoNotOptimize(&value);
  benchmark::ClobberMemory();
}

void PerOperation(benchmark::State& state) {
  // Seconds per operation, shown with an SI prefix (n for nanoseconds).
  state.counters["per_op"] = benchmark::Counter(
      ChainLength, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

Float48 Ratio(int16_t numerator, int16_t denominator) {
  return Float48Divide(Float48FromInt(numerator), Float48FromInt(denominator));
}

// x + 1/3, starting from 1.
void Float48AddChain(benchmark::State& state) {
  Float48 x = Float48FromInt(1);
  Float48 y = Ratio(1, 3);
  Opaque(y);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; ++i) {
      x = Float48Add(x, y);
    }
    Opaque(x);
  }
  PerOperation(state);
}

void ExtendedAddChain(benchmark::State& state) {
  long double x = 1.0L;
  long double y = 1.0L / 3;
  benchmark::DoNotOptimize(y);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; ++i) {
      x = x + y;
    }
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state);
}

// Alternately times 1001/1000 and 1000/1001, so x stays near 1 and never becomes exact.
void Float48MultiplyChain(benchmark::State& state) {
  Float48 x = Ratio(7, 5);
  Float48 up = Ratio(1001, 1000);
  Float48 down = Ratio(1000, 1001);
  Opaque(up);
  Opaque(down);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; i += 2) {
      x = Float48Multiply(x, up);
      x = Float48Multiply(x, down);
    }
    Opaque(x);
  }
  PerOperation(state);
}

void ExtendedMultiplyChain(benchmark::State& state) {
  long double x = 7.0L / 5;
  long double up = 1001.0L / 1000;
  long double down = 1000.0L / 1001;
  benchmark::DoNotOptimize(up);
  benchmark::DoNotOptimize(down);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; i += 2) {
      x = x * up;
      x = x * down;
    }
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state);
}

// Alternately divided by 1001/1000 and 1000/1001.
void Float48DivideChain(benchmark::State& state) {
  Float48 x = Ratio(7, 5);
  Float48 up = Ratio(1001, 1000);
  Float48 down = Ratio(1000, 1001);
  Opaque(up);
  Opaque(down);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; i += 2) {
      x = Float48Divide(x, up);
      x = Float48Divide(x, down);
    }
    Opaque(x);
  }
  PerOperation(state);
}

void ExtendedDivideChain(benchmark::State& state) {
  long double x = 7.0L / 5;
  long double up = 1001.0L / 1000;
  long double down = 1000.0L / 1001;
  benchmark::DoNotOptimize(up);
  benchmark::DoNotOptimize(down);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; i += 2) {
      x = x / up;
      x = x / down;
    }
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state);
}

// x = 4 sin x: the multiplication by 4 is exact in both formats and keeps the arguments
// wandering over [-4, 4], through every quadrant, instead of settling.
void Float48SinChain(benchmark::State& state) {
  Float48 x = Float48FromInt(1);
  Float48 four = Float48FromInt(4);
  Opaque(four);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; ++i) {
      x = Float48Multiply(Float48Sin(x), four);
    }
    Opaque(x);
  }
  PerOperation(state);
}

// The same with an extended-precision sine: the coprocessor build's own or the C library's.
void ExtendedSinChain(benchmark::State& state, long double (*sine)(long double)) {
  long double x = 1.0L;
  long double four = 4.0L;
  benchmark::DoNotOptimize(four);
  for (auto _ : state) {
    for (int i = 0; i < ChainLength; ++i) {
      x = sine(x) * four;
    }
    benchmark::DoNotOptimize(x);
  }
  PerOperation(state);
}

long double Sinl(long double x) {
  return sinl(x);
}

BENCHMARK(Float48AddChain);
BENCHMARK(ExtendedAddChain);
BENCHMARK(Float48MultiplyChain);
BENCHMARK(ExtendedMultiplyChain);
BENCHMARK(Float48DivideChain);
BENCHMARK(ExtendedDivideChain);
BENCHMARK(Float48SinChain);
BENCHMARK_CAPTURE(ExtendedSinChain, Own, ExtendedSine);
BENCHMARK_CAPTURE(ExtendedSinChain, Sinl, Sinl);

}  // namespace
