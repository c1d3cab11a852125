#pragma once
// What the display-level asset facade needs of its cache of bitmap data, fonts and sounds by asset id.
// Any implementation may replace the facade's cache.
#include "runtime/Object.h"
#include "runtime/String.h"

namespace kite::display {
class BitmapData;
}
namespace kite::text {
class Font;
}
namespace kite::media {
class Sound;
}

namespace kite::utils {

class IAssetCache : public rt::Object {
public:
    virtual bool get_enabled() const = 0;
    virtual bool set_enabled(bool value) = 0;
    // Everything for a null prefix; else the ids starting with it, at both levels.
    virtual void clear(const rt::String& prefix = rt::String()) = 0;
    virtual rt::Ref<display::BitmapData> getBitmapData(const rt::String& id) const = 0;
    virtual rt::Ref<text::Font> getFont(const rt::String& id) const = 0;
    virtual rt::Ref<media::Sound> getSound(const rt::String& id) const = 0;
    virtual bool hasBitmapData(const rt::String& id) const = 0;
    virtual bool hasFont(const rt::String& id) const = 0;
    virtual bool hasSound(const rt::String& id) const = 0;
    virtual bool removeBitmapData(const rt::String& id) = 0;
    virtual bool removeFont(const rt::String& id) = 0;
    virtual bool removeSound(const rt::String& id) = 0;
    virtual void setBitmapData(const rt::String& id, const rt::Ref<display::BitmapData>& bitmapData) = 0;
    virtual void setFont(const rt::String& id, const rt::Ref<text::Font>& font) = 0;
    virtual void setSound(const rt::String& id, const rt::Ref<media::Sound>& sound) = 0;

    static void registerClass();
};

}  // namespace kite::utils
