#pragma once
// The pictures and sounds of the demo set, drawn and synthesised here: original, small, and the same on
// every run.
#include <cstdint>
#include <vector>

#include "demo/PngWriter.h"

namespace demo::art {

// Loading library.
Picture spinner(int size);                  // a ring of twelve dots fading round
Picture barFrame(int width, int height);   // a rounded outline for the progress bar
Picture barFill(int width, int height);    // the bar's gradient body

// Main library.
Picture backdrop(int width, int height);   // a night gradient with a soft glow
Picture moon(int size);                     // a crescent
Picture star(int size);                     // a five-pointed star
Picture playButton(int size);               // a disc with a play triangle

// A mono tone: partials (frequency in Hz, amplitude) under a short attack and a long fade.
std::vector<float> tone(const std::vector<std::pair<double, double>>& partials, double seconds, int sampleRate);

}  // namespace demo::art
