#include "kite/Classes.h"

#include "kite/geom/Classes.h"

namespace kite {

void registerClasses() {
    geom::registerClasses();
}

}  // namespace kite
