// Audio buffers loaded through the request layer: the audio request, `loadFromFile`, and the
// buffer's members by name.
#include <gtest/gtest.h>

#include <sndfile.h>

#include "../utils/Settling.h"
#include "TestSounds.h"
#include "plat/media/AudioBuffer.h"
#include "plat/media/HTTPRequest_plat_media_AudioBuffer.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Type.h"

namespace plat::media {
namespace {

using rt::Dynamic;
using rt::String;

// Gives each test a temporary directory with a short real Ogg tone and a text file that can be
// read but not decoded. The two files separate failures in reading from failures in decoding.
struct AudioBufferLoadTest : plat::testing_::Settling {
    plat::tests::TempDir dir;
    std::string ogg, text;
    void SetUp() override {
        // Overriding SetUp replaces the base version, so it has to be called explicitly before the
        // files are prepared.
        Settling::SetUp();
        ogg = (dir.path / "tone.ogg").string();
        text = (dir.path / "notes.txt").string();
        plat::tests::writeFile(ogg, plat::tests::encodeOgg(2, 44100, plat::tests::sineFrames(2, 44100, 0.2, 440)));
        plat::tests::writeFile(text, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
    }
};

TEST_F(AudioBufferLoadTest, LoadFromFileDecodesOrFails) {
    auto good = AudioBuffer::loadFromFile(String(ogg));
    EXPECT_FALSE(good->isComplete);  // read on the request worker
    ASSERT_TRUE(settle(good));
    auto buffer = good->value.as<AudioBuffer>();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->channels, 2);
    EXPECT_EQ(buffer->sampleRate, 44100);
    EXPECT_GT(buffer->data.get_length(), 0);

    std::string missing = (dir.path / "missing.ogg").string();
    // Three different failures: undecodable bytes give an empty error text, a missing file is
    // named without its "?v=2" query, and a null path is rejected with a message about the URI.
    struct Case {
        String path;
        std::string error;
    } cases[] = {
        {String(text), ""},  // reads, does not decode
        {String(missing + "?v=2"), "Cannot load file: " + missing},
        {String(), "The URI must not be null"},
    };
    for (const Case& c : cases) {
        auto f = AudioBuffer::loadFromFile(c.path);
        // settle returning true means that the future has finished, not that it succeeded; the
        // error flag is checked separately.
        ASSERT_TRUE(settle(f));
        ASSERT_TRUE(f->isError) << c.error;
        EXPECT_EQ(f->error.toString().str(), c.error);
    }
}

TEST_F(AudioBufferLoadTest, RequestCompletesWithNullForUndecodableBytes) {
    Dynamic args[] = {Dynamic(String(text))};
    Dynamic request(rt::Type::createInstance("plat.net._HTTPRequest_plat_media_AudioBuffer", args));
    ASSERT_TRUE(request.as<net::HTTPRequest_plat_media_AudioBuffer>());
    // The audio request must also be registered as a kind of byte request, so that code working
    // with the base class by name accepts it.
    EXPECT_TRUE(rt::Registry::classOf(*request.asObject())
                    ->isSubclassOf(rt::Type::resolveClass("plat.net._HTTPRequest_Bytes")));
    auto f = rt::Reflect::callMethod(rt::Reflect::field(request, "load"), {}).as<app::Future>();
    ASSERT_TRUE(f && settle(f));
    // The same text file makes loadFromFile end in an error, but at this level the load completes
    // with a null value, so callers must test the value as well as the flag.
    EXPECT_TRUE(f->isComplete);
    EXPECT_TRUE(f->value.isNull());
    EXPECT_TRUE(rt::Reflect::field(request, "responseData").isNull());

    Dynamic uri[] = {Dynamic(String(ogg))};
    // The address passed to load takes the place of the one given to the constructor: the request
    // was made for the text file and now delivers the tone.
    auto decoded = rt::Reflect::callMethod(rt::Reflect::field(request, "load"), uri).as<app::Future>();
    ASSERT_TRUE(settle(decoded));
    EXPECT_TRUE(decoded->value.as<AudioBuffer>());
    // The response field holds the very result the future delivered; after the undecodable load
    // above it was null.
    EXPECT_EQ(rt::Reflect::field(request, "responseData"), decoded->value);
}

TEST_F(AudioBufferLoadTest, MembersByName) {
    auto buffer = AudioBuffer::fromFile(String(ogg));
    ASSERT_TRUE(buffer);
    Dynamic b(buffer);
    std::string names;
    // Joining the names fixes their order as well as their presence. Each name adds a trailing
    // space, which is why the expected text ends with one.
    for (const String& n : rt::Reflect::fields(b)) names += n.str() + " ";
    EXPECT_EQ(names, "bitsPerSample channels data sampleRate __srcAudio __srcBuffer __srcCustom __srcHowl __srcSound "
                     "__srcVorbisFile ");
    EXPECT_EQ(rt::Reflect::field(b, "data").as<utils::ArrayBufferView>(), buffer->data.view);
    EXPECT_TRUE(rt::Reflect::field(b, "__srcBuffer").isNull());
    // Only a byte view is taken as the samples.
    auto other = AudioBuffer::fromFile(String(ogg));
    // The view is taken over by reference: afterwards both buffers point at the same samples.
    rt::Reflect::setField(b, "data", Dynamic(other->data.view));
    EXPECT_EQ(buffer->data.view, other->data.view);
    // A view of the wrong kind does not leave the earlier samples in place; the field ends up
    // empty.
    rt::Reflect::setField(b, "data", Dynamic(rt::make<utils::ArrayBufferView>(4, 8)));  // Float32
    EXPECT_FALSE(buffer->data);

    // The list starts with a null and an undecodable file, so success depends on passing over both
    // and going on to the third entry.
    auto paths = rt::make<rt::Array>();
    paths->push(Dynamic());
    paths->push(String(text));
    paths->push(String(ogg));
    auto found = call("plat.media.AudioBuffer", "fromFiles", {Dynamic(paths)}).as<AudioBuffer>();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->sampleRate, 44100);
    // The asynchronous variant must pass over the same two bad entries and still finish with a
    // buffer.
    auto later = call("plat.media.AudioBuffer", "loadFromFiles", {Dynamic(paths)}).as<app::Future>();
    ASSERT_TRUE(later && settle(later));
    EXPECT_TRUE(later->value.as<AudioBuffer>());
    auto viaName = call("plat.media.AudioBuffer", "loadFromFile", {Dynamic(String(text))}).as<app::Future>();
    ASSERT_TRUE(viaName && settle(viaName));
    // Called by name, a single undecodable file still ends in an error, just as with the direct
    // call.
    EXPECT_TRUE(viaName->isError);
}

}  // namespace
}  // namespace plat::media
