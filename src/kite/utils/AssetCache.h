#pragma once
// The facade's cache: bitmap data, display fonts and sounds by the caller's whole asset id, in three
// independent maps holding strong references. Removing an id also removes it from the platform
// registry's cache of the same kind, so a later request builds the asset afresh at both levels.
#include "kite/utils/IAssetCache.h"
#include "runtime/Anon.h"

namespace kite::utils {

class AssetCache : public IAssetCache {
public:
    AssetCache();

    rt::Ref<rt::Anon> bitmapData;
    rt::Ref<rt::Anon> font;
    rt::Ref<rt::Anon> sound;
    bool enabled_ = true;

    bool get_enabled() const override { return enabled_; }
    bool set_enabled(bool value) override { return enabled_ = value; }
    void clear(const rt::String& prefix = rt::String()) override;
    rt::Ref<display::BitmapData> getBitmapData(const rt::String& id) const override;
    rt::Ref<text::Font> getFont(const rt::String& id) const override;
    rt::Ref<media::Sound> getSound(const rt::String& id) const override;
    bool hasBitmapData(const rt::String& id) const override;
    bool hasFont(const rt::String& id) const override;
    bool hasSound(const rt::String& id) const override;
    bool removeBitmapData(const rt::String& id) override;
    bool removeFont(const rt::String& id) override;
    bool removeSound(const rt::String& id) override;
    void setBitmapData(const rt::String& id, const rt::Ref<display::BitmapData>& value) override;
    void setFont(const rt::String& id, const rt::Ref<text::Font>& value) override;
    void setSound(const rt::String& id, const rt::Ref<media::Sound>& value) override;

    static void registerClass();
};

}  // namespace kite::utils
