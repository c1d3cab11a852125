#pragma once

namespace kite::text {

// Registers the text enumerations, formats, fonts and the text engine with its layout classes.
void registerClasses();

}  // namespace kite::text
