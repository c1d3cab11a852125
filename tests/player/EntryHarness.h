#pragma once
// Runs the whole entry in a forked child, in a folder of its own with an asset tree, and hands back what
// it wrote and how it ended. The child's `setup` runs first; the timers it makes fire inside the loop,
// where they act as the user (or a faulty listener) would.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plat/_internal/backend/native/WaveFile.h"

namespace kite::display {
class Window;
}

namespace player::harness {

struct ChildRun {
    int status = -1;
    std::string out, err;
    std::optional<plat::tests::WaveAudio> wave;  // what OpenAL played, when the run asked for it
    std::string waveError;
};

enum class Tree {
    Tiny,       // each library one text: preloading reads two bundles and a manifest
    Generated,  // the piece the build generated
    None,
};

struct RunOptions {
    Tree tree = Tree::Tiny;
    // OpenAL writes to a wave file that the run reads back, instead of its null output.
    bool wave = false;
};

ChildRun runEntry(std::vector<std::string> args, const std::function<void()>& setup, RunOptions options = {});

// In the child: the bytes the wave output holds so far (0 before it exists).
long waveBytesSoFar();

// In the child: what it has written to standard output so far.
std::string outputSoFar();

// In the child, each update once the application has a window: calls `step` with the update count.
void everyUpdate(std::function<void(int, kite::display::Window*)> step);

void pushClose(kite::display::Window* w);

}  // namespace player::harness
