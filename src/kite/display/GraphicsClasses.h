#pragma once
// Registers the classes of vector drawing: the drawing enumerations, the drawing-data records, the
// command buffer and its kinds, the shader snapshot and the cairo rasteriser.
namespace kite::display {
void registerGraphicsClasses();
}
