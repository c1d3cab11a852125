#pragma once
// The process's audio context: its kind ("openal" or "custom") and, for OpenAL, the facade through which
// the ALC calls are made.
#include "plat/media/OpenALAudioContext.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/String.h"

namespace plat::media {


class AudioContext : public rt::Object {
public:
    // "custom" makes nothing; any other kind, null included, makes an OpenAL facade.
    explicit AudioContext(const rt::String& type = rt::String());

    rt::Dynamic custom;
    rt::Dynamic plugin;
    rt::Dynamic html5;
    rt::Ref<OpenALAudioContext> openal;
    rt::String type;
    rt::Dynamic web;

    static void registerClass();
};

}  // namespace plat::media
