#pragma once
// Options of a sound load; accepted and ignored.
#include "runtime/Object.h"

namespace kite::media {

class SoundLoaderContext : public rt::Object {
public:
    explicit SoundLoaderContext(double bufferTime = 1000, bool checkPolicyFile = false)
        : bufferTime(bufferTime), checkPolicyFile(checkPolicyFile) {}

    double bufferTime;
    bool checkPolicyFile;

    static void registerClass();
};

}  // namespace kite::media
