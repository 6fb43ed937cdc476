#pragma once

#include <SFML/Graphics.hpp>

namespace KV
{

// The fixed pipeline textures every pixel by multiplying the texel with the vertex colour,
// white or not, and interpolates that colour across the shape first. A software renderer pays
// for both at every pixel. Drawn through a shader that only reads the texel, an opaque white
// sprite gives the same pixels for less work (about a sixth less for a window-sized copy on
// Mesa's llvmpipe). Only turned on under a software renderer: a graphics card keeps the fixed
// pipeline, which costs it nothing.
class PlainTexture
{
public:
    // Compiles the shader (a GL context must exist) and turns it on; false, staying off, when
    // shaders are unavailable or it does not compile.
    static bool Enable();
    // Turns it off and frees the shader.
    static void Disable();

    // Lets `states` draw `texture` through the plain shader where that gives the same pixels:
    // turned on, a texture to read, no shader of the caller's own, and the colour opaque white.
    // Otherwise `states` is left as it is.
    static void Apply(sf::RenderStates& states, const sf::Texture* texture, const sf::Color& colour);
};

} // namespace KV
