#pragma once
// The demo asset set of the build, laid out as the player reads it from its working directory:
//   manifest/default.json   the default library: the player's data file and its songs, under data/
//   lib/loading.zip         the loading library (progress bar and spinner pictures)
//   lib/vorpelline.zip      the main library (scene pictures)
// To add an asset, add it to its library below; the animation symbols join the bundles the same way.
#include <filesystem>

#include "demo/AssetSet.h"

namespace demo {

Library loadingLibrary();
Library mainLibrary();
Library defaultLibrary();

// Writes the whole set under `root`.
void writeDemoAssets(const std::filesystem::path& root);

}  // namespace demo
