// Geometry hot paths against the same arithmetic written out over plain structs and arrays of doubles.
// Each group works over a batch of inputs so that the compiler cannot fold the loop away.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "kite/geom/Matrix3D.h"
#include "kite/geom/Rectangle.h"

namespace {

using kite::geom::Matrix;
using kite::geom::Matrix3D;
using kite::geom::Point;
using kite::geom::Rectangle;

// Times operations on 2D matrices, rectangles and 4x4 matrices, pairing each library call with a
// hand-written counterpart. Both halves of a pair start from identical numbers, built by
// matrices() for the 2D groups and by raw16() for the 4x4 ones, and that setup runs before the
// timed loop. Concat, invert, append and prepend write their results back, so an iteration starts
// from what the previous one left; the coordinate, point and rectangle groups leave their matrices
// unchanged. A change to the inputs or arithmetic of one half has to be made in the other, or the
// two times stop being comparable.
constexpr int kBatch = 256;

// Maps a point as x' = a*x + c*y + tx and y' = b*x + d*y + ty. The field order matters, because
// matrices() fills this struct and Matrix from the same positional brace list.
struct RawMatrix {
    double a, b, c, d, tx, ty;
};
struct RawRect {
    double x, y, w, h;
};

// M needs to accept six doubles in braces, which an aggregate and a class with a matching
// constructor both do. The determinant is 0.9*f*f + 0.02*f, 0.92 for i = 0 and larger after that,
// so each generated matrix is invertible.
template <class M>
std::vector<M> matrices() {
    std::vector<M> v;
    for (int i = 0; i < kBatch; ++i) {
        double f = 1 + i * 0.001;
        v.push_back(M{f, 0.1 * f, -0.2, 0.9 * f, 3.0 + i, -2.0 * i});
    }
    return v;
}

// --- concat ---
void MatrixConcat_kite(benchmark::State& state) {
    auto ms = matrices<Matrix>();
    Matrix by(0.5, 0.25, -0.25, 0.5, 4, 5);
    for (auto _ : state) {
        for (auto& m : ms) m.concat(by);
        // Letting the pointer escape and then clobbering memory makes the compiler treat the
        // stored matrices as read, so the writes of the loop above can't be dropped.
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    // Counts one item per matrix, so the reported rate is matrices per second, not batches per
    // second.
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void MatrixConcat_baseline(benchmark::State& state) {
    auto ms = matrices<RawMatrix>();
    RawMatrix n{0.5, 0.25, -0.25, 0.5, 4, 5};
    for (auto _ : state) {
        for (auto& m : ms) {
            // The product applies m first and n second. It is built in r because each field of m
            // is used by more than one result. For the first matrix {1, 0.1, -0.2, 0.9, 3, 0}, a
            // becomes 0.5 - 0.025 = 0.475 and tx becomes 1.5 + 0 + 4 = 5.5.
            RawMatrix r{m.a * n.a + m.b * n.c, m.a * n.b + m.b * n.d, m.c * n.a + m.d * n.c, m.c * n.b + m.d * n.d,
                        m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
            m = r;
        }
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- invert ---
void MatrixInvert_kite(benchmark::State& state) {
    auto ms = matrices<Matrix>();
    for (auto _ : state) {
        // Inverting in place turns each matrix back to its starting value, up to rounding, on
        // every second iteration, so the values neither grow nor fade during a long run.
        for (auto& m : ms) m.invert();
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void MatrixInvert_baseline(benchmark::State& state) {
    auto ms = matrices<RawMatrix>();
    for (auto _ : state) {
        for (auto& m : ms) {
            double det = m.a * m.d - m.b * m.c;
            // A zero determinant has no inverse: the linear part becomes zero and the translation
            // is negated, which also avoids dividing by zero.
            if (det == 0) {
                m = {0, 0, 0, 0, -m.tx, -m.ty};
                continue;
            }
            double i = 1 / det;
            // The four new coefficients are held in locals since the translation below needs them
            // together with the old tx and ty. With the first matrix, 1 / 0.92 gives a = 0.978 and
            // c = 0.217, and the new tx is -0.978 * 3 = -2.935.
            double a = m.d * i, d = m.a * i, b = -i * m.b, c = -i * m.c;
            m = {a, b, c, d, -a * m.tx - c * m.ty, -b * m.tx - d * m.ty};
        }
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- single-coordinate transforms ---
void MatrixTransformXY_kite(benchmark::State& state) {
    auto ms = matrices<Matrix>();
    double sum = 0;
    for (auto _ : state) {
        // The results feed a running sum, so both calls have a visible use; no matrix is written,
        // hence no memory clobber here.
        for (auto& m : ms) sum += m.transformX_(3, 4) + m.transformY_(3, 4);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void MatrixTransformXY_baseline(benchmark::State& state) {
    auto ms = matrices<RawMatrix>();
    double sum = 0;
    for (auto _ : state) {
        // For the first matrix the x part is 3 - 0.8 + 3 = 5.2 and the y part 0.3 + 3.6 + 0 = 3.9,
        // adding 9.1 to the sum.
        for (auto& m : ms) sum += (3 * m.a + 4 * m.c + m.tx) + (3 * m.b + 4 * m.d + m.ty);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- inverse point transform ---
void MatrixTransformInversePoint_kite(benchmark::State& state) {
    auto ms = matrices<Matrix>();
    for (auto _ : state) {
        for (auto& m : ms) {
            // A fresh point for each matrix keeps the input at (12, 24) instead of feeding one
            // result into the next call.
            Point p(12, 24);
            m.transformInversePoint_(p);
            benchmark::DoNotOptimize(p);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void MatrixTransformInversePoint_baseline(benchmark::State& state) {
    auto ms = matrices<RawMatrix>();
    for (auto _ : state) {
        for (auto& m : ms) {
            double px = 12, py = 24, x, y;
            double det = m.a * m.d - m.b * m.c;
            if (det == 0) {
                x = -m.tx, y = -m.ty;
            } else {
                double i = 1 / det;
                // Solves for the source point directly, without building the inverse matrix. The
                // first matrix gives x = (4.8 + 8.1) / 0.92 = 14.02 and y = (-0.9 + 24) / 0.92 =
                // 25.11, which the forward mapping takes back to (12, 24).
                x = ((m.ty - py) * m.c + (px - m.tx) * m.d) * i;
                y = ((m.tx - px) * m.b + (py - m.ty) * m.a) * i;
            }
            benchmark::DoNotOptimize(x);
            benchmark::DoNotOptimize(y);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- rectangle bounds under a matrix ---
void RectangleTransform_kite(benchmark::State& state) {
    auto ms = matrices<Matrix>();
    Rectangle r(1, 2, 30, 40), out;
    for (auto _ : state) {
        for (auto& m : ms) {
            r.transform_(out, m);
            // The same out is overwritten for each matrix, so it is marked as used inside the
            // loop; otherwise only the last result would matter.
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void RectangleTransform_baseline(benchmark::State& state) {
    auto ms = matrices<RawMatrix>();
    RawRect r{1, 2, 30, 40}, out;
    auto mn = [](double p, double q) { return p < q ? p : q; };
    auto mx = [](double p, double q) { return p > q ? p : q; };
    for (auto _ : state) {
        for (auto& m : ms) {
            double xs[2] = {r.x, r.x + r.w}, ys[2] = {r.y, r.y + r.h};
            double X[4], Y[4];
            for (int i = 0; i < 4; ++i) {
                // Bit 0 of i picks the x edge and bit 1 the y edge, which visits the corners (1,
                // 2), (31, 2), (1, 42) and (31, 42). Translation is left out here because it
                // doesn't change the extent.
                X[i] = m.a * xs[i & 1] + m.c * ys[i >> 1];
                Y[i] = m.b * xs[i & 1] + m.d * ys[i >> 1];
            }
            double x0 = mn(mn(X[0], X[1]), mn(X[2], X[3])), x1 = mx(mx(X[0], X[1]), mx(X[2], X[3]));
            double y0 = mn(mn(Y[0], Y[1]), mn(Y[2], Y[3])), y1 = mx(mx(Y[0], Y[1]), mx(Y[2], Y[3]));
            // Translation moves only the origin. For the first matrix X spans -7.4 to 30.6 and Y
            // spans 1.9 to 40.9, giving {-4.4, 1.9, 38, 39}.
            out = {x0 + m.tx, y0 + m.ty, x1 - x0, y1 - y0};
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// --- Matrix3D products and inversion against loops over double[16] ---
using Raw16 = std::array<double, 16>;

// Column-major: each group of four is a column, and the last one holds the translation (1 + i, 2,
// 3). The determinant is f^3 + 0.06*f + 0.012, so 1.072 for i = 0 and rising with i, well clear of
// the singular cutoff in the inversion baseline.
Raw16 raw16(int i) {
    double f = 1 + i * 0.01;
    return {f, 0.1, 0.2, 0, -0.1, f, 0.3, 0, 0.2, -0.3, f, 0, 1.0 + i, 2, 3, 1};
}

// Computes out = p * q for column-major matrices, building column j of out from the columns of p
// weighted by column j of q. out must not overlap p or q, since their elements are still read
// after the first writes.
void rawMultiply(const double* p, const double* q, double* out) {
    for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r)
            out[4 * j + r] = p[r] * q[4 * j] + p[4 + r] * q[4 * j + 1] + p[8 + r] * q[4 * j + 2] + p[12 + r] * q[4 * j + 3];
}

// Holds references, so the library loops reach each matrix through a pointer, while the baselines
// keep their sixteen doubles inline in the vector.
std::vector<rt::Ref<Matrix3D>> matrices3D() {
    std::vector<rt::Ref<Matrix3D>> v;
    for (int i = 0; i < kBatch; ++i) {
        Raw16 r = raw16(i);
        std::array<double, 16> d;
        std::copy(r.begin(), r.end(), d.begin());
        v.push_back(rt::make<Matrix3D>(d));
    }
    return v;
}

void Matrix3DAppend_kite(benchmark::State& state) {
    auto ms = matrices3D();
    auto by = rt::make<Matrix3D>();
    by->appendRotation(0.5, kite::geom::Vector3D(0, 0, 1));
    for (auto _ : state) {
        for (auto& m : ms) m->append(*by);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void Matrix3DAppend_baseline(benchmark::State& state) {
    std::vector<Raw16> ms;
    for (int i = 0; i < kBatch; ++i) ms.push_back(raw16(i));
    auto by = rt::make<Matrix3D>();
    by->appendRotation(0.5, kite::geom::Vector3D(0, 0, 1));
    // Copied once before timing, so reading the elements out of the Matrix3D isn't part of the
    // measured work.
    Raw16 lhs = by->elements_();
    for (auto _ : state) {
        for (auto& m : ms) {
            double out[16];
            // Appending puts the new matrix on the left, so it acts after m; the prepend baseline
            // swaps the two operands. The temporary is required because m is both input and
            // destination.
            rawMultiply(lhs.data(), m.data(), out);
            std::copy(out, out + 16, m.begin());
        }
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Matrix3DPrepend_kite(benchmark::State& state) {
    auto ms = matrices3D();
    auto by = rt::make<Matrix3D>();
    by->appendRotation(0.5, kite::geom::Vector3D(0, 1, 0));
    for (auto _ : state) {
        for (auto& m : ms) m->prepend(*by);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
void Matrix3DPrepend_baseline(benchmark::State& state) {
    std::vector<Raw16> ms;
    for (int i = 0; i < kBatch; ++i) ms.push_back(raw16(i));
    auto by = rt::make<Matrix3D>();
    by->appendRotation(0.5, kite::geom::Vector3D(0, 1, 0));
    Raw16 rhs = by->elements_();
    for (auto _ : state) {
        for (auto& m : ms) {
            double out[16];
            rawMultiply(m.data(), rhs.data(), out);
            std::copy(out, out + 16, m.begin());
        }
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Matrix3DInvert_kite(benchmark::State& state) {
    auto ms = matrices3D();
    for (auto _ : state) {
        for (auto& m : ms) benchmark::DoNotOptimize(m->invert());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
// The same adjugate by cofactor loops over a plain double[16].
void Matrix3DInvert_baseline(benchmark::State& state) {
    std::vector<Raw16> ms;
    for (int i = 0; i < kBatch; ++i) ms.push_back(raw16(i));
    // Deletes one row and one column and takes the determinant of the nine elements left, which
    // stay in column-major order. For raw16(0) without row 0 and column 0 that is 1 * 1 + 0.3 *
    // 0.3 = 1.09.
    auto minor3 = [](const double* e, int row, int col) {
        double m[9];
        int k = 0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (r != row && c != col) m[k++] = e[4 * c + r];
        return m[0] * (m[4] * m[8] - m[7] * m[5]) - m[3] * (m[1] * m[8] - m[7] * m[2]) + m[6] * (m[1] * m[5] - m[4] * m[2]);
    };
    for (auto _ : state) {
        for (auto& m : ms) {
            double cof[16], det = 0;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) cof[4 * c + r] = ((r + c) & 1 ? -1 : 1) * minor3(m.data(), r, c);
            // Expands along the first column, whose elements and cofactors sit at indices 0 to 3
            // in both arrays.
            for (int r = 0; r < 4; ++r) det += m[r] * cof[r];
            // Written as a negated test so that a NaN determinant is also skipped, leaving the
            // matrix as it was.
            if (!(det > 1e-11 || det < -1e-11)) continue;
            double inv = 1 / det;
            // The swapped indices transpose the cofactors into the adjugate. Overwriting m is fine
            // at this point because the cofactors were all computed beforehand.
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r) m[4 * c + r] = cof[4 * r + c] * inv;
        }
        benchmark::DoNotOptimize(ms.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// The part before the slash is shared by the two halves of a pair, so a name filter such as
// MatrixConcat selects both.
BENCHMARK(MatrixConcat_kite)->Name("MatrixConcat/kite");
BENCHMARK(MatrixConcat_baseline)->Name("MatrixConcat/baseline");
BENCHMARK(MatrixInvert_kite)->Name("MatrixInvert/kite");
BENCHMARK(MatrixInvert_baseline)->Name("MatrixInvert/baseline");
BENCHMARK(MatrixTransformXY_kite)->Name("MatrixTransformXY/kite");
BENCHMARK(MatrixTransformXY_baseline)->Name("MatrixTransformXY/baseline");
BENCHMARK(MatrixTransformInversePoint_kite)->Name("MatrixTransformInversePoint/kite");
BENCHMARK(MatrixTransformInversePoint_baseline)->Name("MatrixTransformInversePoint/baseline");
BENCHMARK(RectangleTransform_kite)->Name("RectangleTransform/kite");
BENCHMARK(RectangleTransform_baseline)->Name("RectangleTransform/baseline");
BENCHMARK(Matrix3DAppend_kite)->Name("Matrix3DAppend/kite");
BENCHMARK(Matrix3DAppend_baseline)->Name("Matrix3DAppend/baseline");
BENCHMARK(Matrix3DPrepend_kite)->Name("Matrix3DPrepend/kite");
BENCHMARK(Matrix3DPrepend_baseline)->Name("Matrix3DPrepend/baseline");
BENCHMARK(Matrix3DInvert_kite)->Name("Matrix3DInvert/kite");
BENCHMARK(Matrix3DInvert_baseline)->Name("Matrix3DInvert/baseline");

}  // namespace
