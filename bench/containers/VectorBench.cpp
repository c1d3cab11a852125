// Typed vectors on their hot paths (push, get, set) against std::vector of the same element type.
#include <benchmark/benchmark.h>

#include <vector>

#include "kite/Vector.h"

namespace {

constexpr int32_t kCount = 4096;

template <class V>
void pushAll(benchmark::State& state) {
    using T = typename V::T;
    for (auto _ : state) {
        auto v = rt::make<V>();
        for (int32_t i = 0; i < kCount; ++i) v->push(static_cast<T>(i));
        benchmark::DoNotOptimize(v->get(kCount - 1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class T>
void pushAllBaseline(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<T> v;
        for (int32_t i = 0; i < kCount; ++i) v.push_back(static_cast<T>(i));
        benchmark::DoNotOptimize(v.back());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class V>
void getSet(benchmark::State& state) {
    using T = typename V::T;
    auto v = rt::make<V>(kCount);
    V& vec = *v;
    for (auto _ : state) {
        for (int32_t i = 1; i < kCount; ++i) vec.set(i, vec.get(i - 1) + static_cast<T>(1));
        benchmark::DoNotOptimize(vec.get(kCount - 1));
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

// Out of line, as a growth path is.
template <class T>
[[gnu::noinline]] void grow(std::vector<T>& v, int32_t i, T value) {
    v.resize(static_cast<size_t>(i) + 1);
    v[static_cast<size_t>(i)] = value;
}

template <class T>
void getSetBaseline(benchmark::State& state) {
    std::vector<T> v(kCount);
    for (auto _ : state) {
        // The same work the vector does: an unsigned compare on read and write, and a write past the
        // end grows the vector. Without the growth path the compiler proves the size constant, drops
        // both checks and carries v[i - 1] in a register, which no growable vector allows.
        for (int32_t i = 1; i < kCount; ++i) {
            T prev = static_cast<uint32_t>(i - 1) < v.size() ? v[i - 1] : T();
            if (static_cast<uint32_t>(i) < v.size()) v[i] = prev + static_cast<T>(1);
            else grow(v, i, prev + static_cast<T>(1));
        }
        benchmark::DoNotOptimize(v.back());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

void IntVectorPush_IntVector(benchmark::State& s) { pushAll<kite::_Vector::IntVector>(s); }
void IntVectorPush_baseline(benchmark::State& s) { pushAllBaseline<int32_t>(s); }
void FloatVectorPush_FloatVector(benchmark::State& s) { pushAll<kite::_Vector::FloatVector>(s); }
void FloatVectorPush_baseline(benchmark::State& s) { pushAllBaseline<double>(s); }
void IntVectorGetSet_IntVector(benchmark::State& s) { getSet<kite::_Vector::IntVector>(s); }
void IntVectorGetSet_baseline(benchmark::State& s) { getSetBaseline<int32_t>(s); }
void FloatVectorGetSet_FloatVector(benchmark::State& s) { getSet<kite::_Vector::FloatVector>(s); }
void FloatVectorGetSet_baseline(benchmark::State& s) { getSetBaseline<double>(s); }

}  // namespace

BENCHMARK(IntVectorPush_IntVector)->Name("IntVectorPush/IntVector");
BENCHMARK(IntVectorPush_baseline)->Name("IntVectorPush/baseline");
BENCHMARK(FloatVectorPush_FloatVector)->Name("FloatVectorPush/FloatVector");
BENCHMARK(FloatVectorPush_baseline)->Name("FloatVectorPush/baseline");
BENCHMARK(IntVectorGetSet_IntVector)->Name("IntVectorGetSet/IntVector");
BENCHMARK(IntVectorGetSet_baseline)->Name("IntVectorGetSet/baseline");
BENCHMARK(FloatVectorGetSet_FloatVector)->Name("FloatVectorGetSet/FloatVector");
BENCHMARK(FloatVectorGetSet_baseline)->Name("FloatVectorGetSet/baseline");
