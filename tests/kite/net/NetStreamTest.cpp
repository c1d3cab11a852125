/*
 * Checks the status events of NetConnection and NetStream, the stream's speed and sound transform,
 * and the static slot that holds a writer of dynamic properties. Events are dispatched during the
 * call that causes them, so the log is complete as soon as the call returns. A stream reports to
 * its connection first and then to itself, passing one event object to both. The slot is set
 * through reflection and read back through the C++ type to show that both reach the same value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kite/KiteTest.h"
#include "kite/events/NetStatusEvent.h"
#include "kite/net/IDynamicPropertyOutput.h"
#include "kite/net/IDynamicPropertyWriter.h"
#include "kite/net/NetStream.h"
#include "runtime/Anon.h"
#include "runtime/Registry.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Thrown.h"

namespace kite::net {
namespace {

using NetStreamTest = KiteTest;

// Records "who:code" for every "netStatus" on the dispatcher, and the event objects seen.
rt::Dynamic recorder(std::vector<std::string>& log, std::vector<const void*>& events, std::string who) {
    // The log and the event list are captured by reference and must outlive the listener; the name
    // is copied. The stored pointers serve only for comparing identity and do not keep the events
    // alive.
    return rt::Dynamic(rt::make<rt::Function>([&log, &events, who](rt::Args a) {
        auto e = a[0].as<events::NetStatusEvent>();
        log.push_back(who + ":" + rt::Reflect::field(e->info, "code").toString().str() + (e->cancelable ? " cancelable" : ""));
        events.push_back(e.get());
        return rt::Dynamic();
    }));
}

TEST_F(NetStreamTest, ConnectionAndStreamStatus) {
    std::vector<std::string> log;
    std::vector<const void*> seen;
    auto connection = rt::make<NetConnection>();
    connection->addFunctionListener_(events::NetStatusEvent::NET_STATUS, recorder(log, seen, "c"));
    // A null argument is the one accepted here, and it reports success at once. A URL string is
    // refused with a thrown string, and the log still holding one line afterwards shows that no
    // event goes with it.
    connection->connect(rt::Dynamic());
    EXPECT_EQ(log, (std::vector<std::string>{"c:NetConnection.Connect.Success cancelable"}));
    try {
        connection->connect(rt::Dynamic(rt::String("rtmp://x")));
        ADD_FAILURE() << "connected";
    } catch (const rt::Thrown& t) {
        EXPECT_TRUE(t.value().isString());
        EXPECT_STREQ(t.what(), "Error: Can only connect in \"HTTP streaming\" mode");
    }
    EXPECT_EQ(log.size(), 1u);

    log.clear();
    seen.clear();
    auto stream = rt::make<NetStream>(connection);
    stream->addFunctionListener_(events::NetStatusEvent::NET_STATUS, recorder(log, seen, "s"));
    rt::Dynamic self(stream);
    // The handlers are reached by name with a single null argument. The expected codes follow what
    // each one reports: seeking gives Seek.Complete, the end gives Play.Stop and a pause gives
    // Play.Complete.
    rt::Reflect::callMethod(rt::Reflect::field(self, "video_onSeeking"), std::vector<rt::Dynamic>{rt::Dynamic()});
    rt::Reflect::callMethod(rt::Reflect::field(self, "video_onEnd"), std::vector<rt::Dynamic>{rt::Dynamic()});
    rt::Reflect::callMethod(rt::Reflect::field(self, "video_onPause"), std::vector<rt::Dynamic>{rt::Dynamic()});
    EXPECT_EQ(log, (std::vector<std::string>{"c:NetStream.Seek.Complete", "s:NetStream.Seek.Complete",
                                             "c:NetStream.Play.Stop", "s:NetStream.Play.Stop",
                                             "c:NetStream.Play.Complete", "s:NetStream.Play.Complete"}));
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], seen[1]);  // one event object for both

    // The setter returns what it was given, yet the speed still reads 1.
    EXPECT_EQ(stream->set_speed(2), 2);
    EXPECT_EQ(stream->get_speed(), 1);
    EXPECT_EQ(stream->get_soundTransform()->volume, 1);
    auto given = rt::make<media::SoundTransform>(0.5, -1);
    given->leftToRight = 1;
    stream->set_soundTransform(given);
    // Setting null changes nothing, so the volume and pan from the call before are still there.
    // What comes back is a separate object, without the mix field set on the original.
    stream->set_soundTransform(nullptr);
    auto back = stream->get_soundTransform();
    EXPECT_NE(back.get(), given.get());
    EXPECT_EQ(back->volume, 0.5);
    EXPECT_EQ(back->pan, -1);
    EXPECT_EQ(stream->soundTransform_->leftToRight, 0);

    log.clear();
    auto alone = rt::make<NetStream>();  // without a connection its status reaches itself only
    alone->addFunctionListener_(events::NetStatusEvent::NET_STATUS, recorder(log, seen, "a"));
    alone->dispatchStatus_(rt::String("X"));
    EXPECT_EQ(log, (std::vector<std::string>{"a:X"}));
}

// Content's writer of dynamic properties: it writes each field of an anonymous object to the output.
struct FieldWriter : IDynamicPropertyWriter {
    // The cast fails for a null or for an object that is not anonymous, and then nothing is
    // written.
    void writeDynamicProperties(const rt::Dynamic& object, IDynamicPropertyOutput& output) override {
        if (auto* o = dynamic_cast<rt::Anon*>(object.asObject()))
            for (const auto& f : o->fields()) output.writeDynamicProperty(f.name, f.value);
    }
};
struct Collected : IDynamicPropertyOutput {
    std::vector<std::string> written;
    void writeDynamicProperty(const rt::String& name, const rt::Dynamic& value) override {
        written.push_back(name.str() + "=" + value.toString().str());
    }
};

TEST_F(NetStreamTest, DynamicPropertyWriterSlotHoldsOnlyWriters) {
    // The class itself is wrapped as a value so that its static field can be reached by name. The
    // const_cast is there because the lookup returns a pointer to const.
    rt::Dynamic encoding(const_cast<rt::ClassInfo*>(rt::Registry::findClass("kite.net.ObjectEncoding")));
    EXPECT_TRUE(rt::Reflect::field(encoding, "dynamicPropertyWriter").isNull());
    const rt::ClassInfo* writerClass = rt::Registry::findClass("kite.net.IDynamicPropertyWriter");
    const rt::ClassInfo* outputClass = rt::Registry::findClass("kite.net.IDynamicPropertyOutput");
    ASSERT_TRUE(writerClass && writerClass->isInterface);
    ASSERT_TRUE(outputClass && outputClass->isInterface);
    ASSERT_TRUE(writerClass->findMethod("writeDynamicProperties"));
    ASSERT_TRUE(outputClass->findMethod("writeDynamicProperty"));
    auto writer = rt::make<FieldWriter>();
    rt::Reflect::setField(encoding, "dynamicPropertyWriter", rt::Dynamic(writer));
    EXPECT_EQ(ObjectEncoding::dynamicPropertyWriter, writer);
    // By name the interface's operation reaches the writer, which writes through the output.
    auto output = rt::make<Collected>();
    auto record = rt::make<rt::Anon>();
    record->set(rt::String("a"), rt::Dynamic(1));
    record->set(rt::String("b"), rt::Dynamic(rt::String("x")));
    rt::Dynamic args[] = {rt::Dynamic(record), rt::Dynamic(output)};
    // Goes through the interface's method table with plain dynamic arguments, so the output has to
    // be turned back into its interface before the writer sees it.
    writerClass->findMethod("writeDynamicProperties")->call(*writer, args);
    EXPECT_EQ(output->written, (std::vector<std::string>{"a=1", "b=x"}));
    // Anything else reads as no writer.
    rt::Reflect::setField(encoding, "dynamicPropertyWriter", rt::Dynamic(rt::make<NetConnection>()));
    EXPECT_FALSE(ObjectEncoding::dynamicPropertyWriter);
}

}  // namespace
}  // namespace kite::net
