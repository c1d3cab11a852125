#include "demo/DemoAssets.h"

#include "demo/Art.h"
#include "demo/OggWriter.h"
#include "demo/Piece.h"
#include "demo/PngWriter.h"

namespace demo {

namespace {

constexpr int kSampleRate = 22050;

// An animation library: its JSON document under `document`, then its pictures.
Library animationLibrary(const std::string& name, const std::string& document, const std::string& uuid,
                         const std::string& text) {
    Library l(name);
    l.libraryType = "animation.AnimationLibrary";
    l.libraryArgs = {document, uuid};
    l.add(document, "TEXT", text);
    return l;
}

// The picture's colour premultiplied by its alpha on an opaque picture, and its alpha as a grey one (the
// red channel is what the library reads).
std::pair<Picture, Picture> splitAlpha(const Picture& p) {
    Picture colour(p.width, p.height), alpha(p.width, p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* s = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
            std::uint8_t* c = colour.at(x, y);
            std::uint8_t* a = alpha.at(x, y);
            for (int k = 0; k < 3; ++k) c[k] = static_cast<std::uint8_t>((s[k] * s[3] + 127) / 255);
            c[3] = 255;
            a[0] = a[1] = a[2] = s[3];
            a[3] = 255;
        }
    return {colour, alpha};
}

std::vector<std::uint8_t> song(const std::vector<std::pair<double, double>>& partials, double seconds) {
    return encodeOggVorbis(art::tone(partials, seconds, kSampleRate), kSampleRate, 0.1f);
}

}  // namespace

Library loadingLibrary() {
    Library l = animationLibrary("loading", "loading.json", "5b1e0c3a-7d2f-4e8a-9c61-0a1b2c3d4e01",
                                 piece::loadingDocument());
    l.add("loading/spinner.png", "IMAGE", encodePng(art::spinner(48)))
        .add("loading/bar_frame.png", "IMAGE", encodePng(art::barFrame(204, 20)))
        .add("loading/bar_fill.png", "IMAGE", encodePng(art::barFill(200, 16)));
    return l;
}

Library mainLibrary() {
    Library l = animationLibrary("vorpelline", "vorpelline.json", "5b1e0c3a-7d2f-4e8a-9c61-0a1b2c3d4e02",
                                 piece::mainDocument());
    auto [moonColour, moonAlpha] = splitAlpha(art::moon(96));
    l.add("images/moon.png", "IMAGE", encodePng(moonColour))
        .add("images/moon_alpha.png", "IMAGE", encodePng(moonAlpha))
        .add("images/star.png", "IMAGE", encodePng(art::star(32)))
        .add("images/play_button.png", "IMAGE", encodePng(art::playButton(96)));
    return l;
}

// The design size, then the zero-based frame indices that switch the song: dawn from the first frame,
// silence after the "play" label, dusk from the loop point.
static std::string dataFile() {
    return "{\"width\":" + std::to_string(piece::kDesignWidth) + ",\"height\":" + std::to_string(piece::kDesignHeight) +
           "}\n{\"0\":\"dawn\",\"" + std::to_string(piece::kSilenceFrame - 1) + "\":\"none\",\"" +
           std::to_string(piece::kLoopFrame - 1) + "\":\"dusk\"}\n";
}

Library defaultLibrary() {
    Library l("default");
    // The player's data file: the design size, then the frame indices that switch the song.
    l.add("data/vorpelline.dat", "TEXT",
          dataFile(), true)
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
