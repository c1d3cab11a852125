#pragma once
// Song metadata of a sound. Nothing in the system fills it: every field stays null.
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::media {

class ID3Info : public rt::Object {
public:
    rt::String album;
    rt::String artist;
    rt::String comment;
    rt::String genre;
    rt::String songName;
    rt::String track;
    rt::String year;

    static void registerClass();
};

}  // namespace kite::media
