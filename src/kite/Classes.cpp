#include "kite/Classes.h"

#include "kite/errors/Error.h"
#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"

namespace kite {

void registerClasses() {
    errors::Error::registerClass();
    events::Event::registerClass();
    events::EventDispatcher::registerClass();
}

}  // namespace kite
