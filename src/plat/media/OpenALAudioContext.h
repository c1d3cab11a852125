#pragma once
// The ALC facade: each method is one ALC call. Devices and contexts are opaque native pointers.
#include "runtime/Object.h"

namespace plat::_internal::backend::native {
struct AlcDevice;
struct AlcContext;
}  // namespace plat::_internal::backend::native

namespace plat::media {

class OpenALAudioContext : public rt::Object {
public:
    using Device = plat::_internal::backend::native::AlcDevice;
    using Context = plat::_internal::backend::native::AlcContext;

    Device* openDevice(const char* deviceName = nullptr);
    Context* createContext(Device* device);
    bool makeContextCurrent(Context* context);
    void processContext(Context* context);
    Context* getCurrentContext();
    Device* getContextsDevice(Context* context);
    void suspendContext(Context* context);
    void pauseDevice(Device* device);
    void resumeDevice(Device* device);
    void destroyContext(Context* context);
    bool closeDevice(Device* device);

    static void registerClass();
};

}  // namespace plat::media
