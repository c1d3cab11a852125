#include "kite/Classes.h"

#include "kite/events/Event.h"
#include "kite/events/EventDispatcher.h"

namespace kite {

void registerClasses() {
    events::Event::registerClass();
    events::EventDispatcher::registerClass();
}

}  // namespace kite
