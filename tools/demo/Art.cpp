/*
 * Draws small pictures by asking two functions about points of the canvas, and builds tones by
 * adding sine waves. Each picture function hands shape() a test for what lies inside and a
 * function for the colour there. Both work in pixel coordinates with y pointing down, and shape()
 * turns their answers into RGBA bytes. No state outlives a call, so the functions can be called in
 * any order.
 */
#include "demo/Art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace demo::art {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Rgba {
    double r, g, b, a;
};

using Inside = std::function<bool(double x, double y)>;
using Paint = std::function<Rgba(double x, double y)>;

std::uint8_t byte(double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Fills the picture with `paint` where `inside` holds, anti-aliased by 4 × 4 samples a pixel; the
// coverage scales the alpha.
Picture shape(int width, int height, const Inside& inside, const Paint& paint) {
    // Pixels without a hit are skipped below and keep what the Picture constructor gave them.
    Picture p(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    if (inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4)) ++hits;
            if (hits == 0) continue;
            // The colour is taken once, at the pixel's centre, which may lie outside the shape on
            // an edge pixel, so `paint` must also answer for such points.
            Rgba c = paint(x + 0.5, y + 0.5);
            std::uint8_t* px = p.at(x, y);
            px[0] = byte(c.r);
            px[1] = byte(c.g);
            px[2] = byte(c.b);
            // Colour stays unscaled by coverage and only alpha carries it: 8 hits at alpha 0.9
            // give 0.45, stored as 115.
            px[3] = byte(c.a * hits / 16.0);
        }
    return p;
}

Rgba mix(const Rgba& a, const Rgba& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool inDisc(double x, double y, double cx, double cy, double r) {
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// Inside a rectangle with round corners of radius r.
bool inRoundRect(double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});  // a corner no larger than half the shape keeps the clamp bounds ordered
    // (cx, cy) is the nearest point of the rectangle shrunk by r on each side. With 200 × 16 and r
    // = 8, point (1, 1) clamps to (8, 8), about 9.9 away, and is outside; (100, 3) clamps to (100,
    // 8), 5 away, and is inside.
    double cx = std::clamp(x, r, w - r), cy = std::clamp(y, r, h - r);
    return x >= 0 && y >= 0 && x <= w && y <= h && inDisc(x, y, cx, cy, r);
}

// Even-odd test against a closed polygon.
bool inPolygon(double x, double y, const std::vector<std::pair<double, double>>& pts) {
    bool in = false;
    // j trails i and starts at the last point, so the closing edge is tested too; an empty list
    // never enters the loop.
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        auto [xi, yi] = pts[i];
        auto [xj, yj] = pts[j];
        // An edge counts only if its ends lie on different sides of y, which also keeps horizontal
        // edges from dividing by zero. Edge (0,0)–(4,4) at y = 2 crosses at x = 2, so x = 1 flips
        // the answer and x = 3 does not.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

}  // namespace

Picture spinner(int size) {
    // Neighbouring centres are about 0.186 of the size apart and a dot is 0.18 wide, so dots never
    // overlap and the first match is the only one.
    double c = size / 2.0, orbit = size * 0.36, dot = size * 0.09;
    auto dotOf = [=](double x, double y) {
        for (int i = 0; i < 12; ++i) {
            // Steps of 30 degrees clockwise from the top: dot 0 is at the top, dot 3 at the right.
            double a = i * kPi / 6;
            if (inDisc(x, y, c + orbit * std::sin(a), c - orbit * std::cos(a), dot)) return i;
        }
        return -1;
    };
    return shape(size, size, [=](double x, double y) { return dotOf(x, y) >= 0; },
                 [=](double x, double y) {
                     int i = std::max(dotOf(x, y), 0);
                     // Alpha falls from 1 at dot 0 to 0.3125 at dot 11.
                     return Rgba{0.95, 0.92, 1.0, 0.25 + 0.75 * (12 - i) / 12.0};
                 });
}

Picture barFrame(int width, int height) {
    double r = height / 2.0, t = 2.0;
    return shape(width, height,
                 [=](double x, double y) {
                     // The inner outline is inset by t with its radius cut by t, which keeps the
                     // ring evenly thick. A 204 × 20 frame leaves a 200 × 16 hole of radius 8, the
                     // size loadingLibrary() asks of barFill().
                     return inRoundRect(x, y, width, height, r) &&
                            !inRoundRect(x - t, y - t, width - 2 * t, height - 2 * t, r - t);
                 },
                 [](double, double) { return Rgba{1, 1, 1, 0.9}; });
}

Picture barFill(int width, int height) {
    Rgba from{0.20, 0.80, 0.78, 1}, to{0.58, 0.36, 0.95, 1};
    return shape(width, height, [=](double x, double y) { return inRoundRect(x, y, width, height, height / 2.0); },
                 [=](double x, double y) {
                     Rgba c = mix(from, to, x / width);
                     // Brightest at 30% of the height, falling to 0.85 at the top and 0.65 at the
                     // bottom.
                     double shine = 1 - std::abs(y / height - 0.3) * 0.5;
                     return Rgba{c.r * shine, c.g * shine, c.b * shine, 1};
                 });
}

Picture backdrop(int width, int height) {
    Rgba top{0.04, 0.05, 0.16, 1}, bottom{0.30, 0.14, 0.36, 1}, glow{0.95, 0.70, 0.55, 1};
    return shape(width, height, [](double, double) { return true; },
                 [=](double x, double y) {
                     Rgba c = mix(top, bottom, y / height);
                     // Offsets are fractions of the width and height, so the glow stretches with
                     // the picture.
                     double dx = (x - width * 0.5) / width, dy = (y - height * 0.85) / height;
                     return mix(c, glow, 0.45 * std::exp(-(dx * dx + dy * dy) * 14));
                 });
}

Picture moon(int size) {
    double c = size / 2.0, r = size * 0.45;
    auto lit = [=](double x, double y) {
        // The disc cut away is smaller and shifted right and up, leaving the crescent at the lower
        // left.
        return inDisc(x, y, c, c, r) && !inDisc(x, y, c + r * 0.45, c - r * 0.2, r * 0.85);
    };
    return shape(size, size, lit, [=](double x, double y) {
        return mix(Rgba{1, 0.97, 0.80, 1}, Rgba{0.92, 0.80, 0.55, 1}, (x + y) / (2.0 * size));
    });
}

Picture star(int size) {
    std::vector<std::pair<double, double>> pts;
    double c = size / 2.0;
    for (int i = 0; i < 10; ++i) {
        double a = i * kPi / 5, r = (i % 2 ? 0.2 : 0.48) * size;
        // The shift down evens the margins: about 6% above and 7% below, instead of 2% and 11%.
        pts.emplace_back(c + r * std::sin(a), c - r * std::cos(a) + size * 0.04);
    }
    return shape(size, size, [pts](double x, double y) { return inPolygon(x, y, pts); },
                 [](double, double) { return Rgba{1, 0.88, 0.35, 1}; });
}

Picture playButton(int size) {
    double c = size / 2.0, r = size * 0.47;
    // The triangle lies wholly within the disc and only changes the colour, so the coverage test
    // ignores it and its edges are not anti-aliased.
    std::vector<std::pair<double, double>> triangle{
        {c - r * 0.30, c - r * 0.45}, {c - r * 0.30, c + r * 0.45}, {c + r * 0.50, c}};
    return shape(size, size, [=](double x, double y) { return inDisc(x, y, c, c, r); },
                 [=](double x, double y) {
                     if (inPolygon(x, y, triangle)) return Rgba{1, 1, 1, 1};
                     return mix(Rgba{0.36, 0.30, 0.80, 0.9}, Rgba{0.20, 0.16, 0.50, 0.9}, y / size);
                 });
}

std::vector<float> tone(const std::vector<std::pair<double, double>>& partials, double seconds, int sampleRate) {
    auto n = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / sampleRate;
        // The rise from zero over 0.02 s avoids a click at the start; the decay reaches about 5%
        // at the end whatever the length.
        double envelope = std::min(t / 0.02, 1.0) * std::exp(-3.0 * t / seconds);
        double v = 0;
        // The sum is not clamped, so the amplitudes should total at most 1 to stay within full
        // scale.
        for (auto [frequency, amplitude] : partials) v += amplitude * std::sin(2 * kPi * frequency * t);
        out[i] = static_cast<float>(v * envelope);
    }
    return out;
}

}  // namespace demo::art
