// Writes the demo asset set under the folder given as the only argument.
#include <cstdio>
#include <exception>

#include "demo/DemoAssets.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    try {
        demo::writeDemoAssets(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_demo_assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
