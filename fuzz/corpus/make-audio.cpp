// Writes the audio seed corpora with the tests' own encoders: short tones in every layout the decoder
// handles, per container. Build and run from the top of the tree:
//   g++ -std=c++20 -Itests fuzz/corpus/make-audio.cpp tests/plat/media/TestSounds.cpp \
//       -lsndfile -lvorbisenc -lvorbis -logg -o /tmp/make-audio && /tmp/make-audio fuzz/corpus
#include <sndfile.h>

#include <string>

#include "plat/media/TestSounds.h"

int main(int, char** argv) {
    using namespace plat::tests;
    const std::string out = argv[1];
    struct Kind {
        const char* dir;
        const char* name;
        int format;
    };
    const Kind kinds[] = {{"fuzz_audio_wav", "pcm8", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
                          {"fuzz_audio_wav", "pcm16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                          {"fuzz_audio_wav", "pcm24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
                          {"fuzz_audio_wav", "float", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
                          {"fuzz_audio_flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                          {"fuzz_audio_flac", "8", SF_FORMAT_FLAC | SF_FORMAT_PCM_S8},
                          {"fuzz_audio_mp3", "layer3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    for (int channels : {1, 2}) {
        auto tone = sineFrames(channels, 8000, 0.02, 440, 0.9);
        const std::string c = channels == 1 ? "-mono" : "-stereo";
        for (const Kind& k : kinds)
            writeFile(out + "/" + k.dir + "/" + k.name + c, encodeSndfile(k.format, channels, 8000, tone));
        writeFile(out + "/fuzz_audio_ogg/vorbis" + c, encodeOgg(channels, 8000, tone));
        writeFile(out + "/fuzz_audio_decode/wav" + c, encodeSndfile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 8000, tone));
        writeFile(out + "/fuzz_audio_decode/ogg" + c, encodeOgg(channels, 8000, tone));
    }
    return 0;
}
