#include "demo/DemoAssets.h"

#include "demo/Art.h"
#include "demo/OggWriter.h"
#include "demo/PngWriter.h"

namespace demo {

namespace {

constexpr int kSampleRate = 22050;

std::vector<std::uint8_t> song(const std::vector<std::pair<double, double>>& partials, double seconds) {
    return encodeOggVorbis(art::tone(partials, seconds, kSampleRate), kSampleRate, 0.1f);
}

}  // namespace

Library loadingLibrary() {
    Library l("loading");
    l.add("loading/spinner.png", "IMAGE", encodePng(art::spinner(48)))
        .add("loading/bar_frame.png", "IMAGE", encodePng(art::barFrame(204, 20)))
        .add("loading/bar_fill.png", "IMAGE", encodePng(art::barFill(200, 16)));
    return l;
}

Library mainLibrary() {
    Library l("vorpelline");
    l.add("images/backdrop.png", "IMAGE", encodePng(art::backdrop(320, 240)))
        .add("images/moon.png", "IMAGE", encodePng(art::moon(96)))
        .add("images/star.png", "IMAGE", encodePng(art::star(32)))
        .add("images/play_button.png", "IMAGE", encodePng(art::playButton(96)));
    return l;
}

Library defaultLibrary() {
    Library l("default");
    // The player's data file: the design size, then the frame indices that switch the song.
    l.add("data/vorpelline.dat", "TEXT",
          "{\"width\":640,\"height\":480}\n{\"0\":\"dawn\",\"24\":\"dusk\",\"60\":\"none\"}\n", true)
        .add("data/audio/dawn.ogg", "MUSIC", song({{220.0, 0.30}, {329.63, 0.20}, {440.0, 0.10}}, 1.5))
        .add("data/audio/dusk.ogg", "MUSIC", song({{196.0, 0.30}, {246.94, 0.20}, {293.66, 0.15}}, 1.5));
    return l;
}

void writeDemoAssets(const std::filesystem::path& root) {
    writeFile(root / "lib" / "loading.zip", loadingLibrary().bundle());
    writeFile(root / "lib" / "vorpelline.zip", mainLibrary().bundle());
    // The registry reads the default manifest with its own folder as the root; its files sit one up,
    // beside manifest/ and lib/.
    Library defaults = defaultLibrary();
    for (const Asset& a : defaults.assets) writeFile(root / a.path, a.bytes);
    writeFile(root / "manifest" / "default.json", defaults.manifest(".."));
}

}  // namespace demo
