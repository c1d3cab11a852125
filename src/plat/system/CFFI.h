#pragma once
// The switch in front of the native codecs: while `enabled` is false, the PNG and JPEG encoders give
// null without calling the native library. True from start; writable by name as "plat.system.CFFI.enabled".
namespace plat::system {

class CFFI {
public:
    static bool enabled;
    static void registerClass();
};

}  // namespace plat::system
