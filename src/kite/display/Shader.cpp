#include "kite/display/Shader.h"

#include "runtime/ClassBuilder.h"

namespace kite::display {

void Shader::registerClass() { rt::ClassBuilder<Shader>("kite.display.Shader").constructor<>(); }

}  // namespace kite::display
