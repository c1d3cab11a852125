#pragma once
// The draw-command reader by name, "kite.display._internal.DrawCommandReader": an object that is a reader
// and holds its buffer. Its read operations answer the reader itself, as a view is the reader seen through
// the view's properties; each view is a class of static accessors taking the reader
// ("kite.display._internal._DrawCommandReader.BeginFillView_Impl_": `_new(reader)` and `get_color(reader)`).
// C++ readers are the plain DrawCommandReader on the stack; only by-name code makes these.
#include "kite/display/_internal/DrawCommandReader.h"
#include "runtime/Object.h"

namespace kite::display::_internal {

class DrawCommandReaderObject final : public rt::Object, public DrawCommandReader {
public:
    // A null buffer reads as the shared empty one (every value its default).
    explicit DrawCommandReaderObject(const rt::Ref<DrawCommandBuffer>& buffer);

    // The buffer being read; null after destroy.
    const rt::Ref<DrawCommandBuffer>& get_buffer() const { return buffer_; }
    void set_buffer(const rt::Ref<DrawCommandBuffer>& buffer);
    // As the reader's destroy; a read afterwards finds every value at its default.
    void destroy();

    static void registerClass();

private:
    rt::Ref<DrawCommandBuffer> buffer_;
};

}  // namespace kite::display::_internal
