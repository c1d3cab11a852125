/*
 * Registers the GPU layer's classes with the runtime in one fixed sequence, from the enumerations
 * through the context and its buffers, uniforms and programs to the textures. Each class supplies
 * its own registerClass, and this function only decides the order.
 */
#include "kite/display3D/Classes.h"

#include "kite/display3D/Context3D.h"
#include "kite/display3D/Enumerations.h"
#include "kite/display3D/IndexBuffer3D.h"
#include "kite/display3D/Program3D.h"
#include "kite/display3D/Uniform.h"
#include "kite/display3D/UniformMap.h"
#include "kite/display3D/VertexBuffer3D.h"
#include "kite/display3D/_internal/ATFReader.h"
#include "kite/display3D/_internal/Context3DState.h"
#include "kite/display3D/textures/CubeTexture.h"
#include "kite/display3D/textures/RectangleTexture.h"
#include "kite/display3D/textures/Texture.h"
#include "kite/display3D/textures/VideoTexture.h"

namespace kite::display3D {

void registerClasses() {
    registerEnumerations();
    _internal::Context3DState::registerClass();
    _internal::ATFReader::registerClass();
    Context3D::registerClass();
    VertexBuffer3D::registerClass();
    IndexBuffer3D::registerClass();
    Uniform::registerClass();
    UniformMap::registerClass();
    Program3D::registerClass();
    // The texture base is registered ahead of the four concrete texture classes that follow it.
    textures::TextureBase::registerClass();
    textures::Texture::registerClass();
    textures::CubeTexture::registerClass();
    textures::RectangleTexture::registerClass();
    textures::VideoTexture::registerClass();
}

}  // namespace kite::display3D
