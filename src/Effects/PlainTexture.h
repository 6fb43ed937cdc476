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
    // turned on, a texture to read, no shader of the caller's own, and the colour opaque white;
    // any other colour gets the shader that multiplies by it (the fixed pipeline's product,
    // which Mesa's fast path for rectangles can run; see LinearPath). Otherwise `states` is
    // left as it is.
    // `onTexelCentres`: the draw puts every pixel centre on a texel centre (a whole-pixel shift).
    static void Apply(sf::RenderStates& states, const sf::Texture* texture, const sf::Color& colour,
                      bool onTexelCentres = false);
    // The same for a draw of any vertex colours (a batch of tinted sprites, say): the texel times
    // the colour, exactly the fixed pipeline's product, through a shader Mesa's software
    // renderer can run on its fast path for rectangles.
    // An unsmoothed texture read between texel centres keeps the fixed pipeline (see the source).
    static void ApplyModulated(sf::RenderStates& states, const sf::Texture* texture,
                               bool onTexelCentres = false);
    // The shader ApplyModulated sets (null when turned off).
    static const sf::Shader* Modulated();
    // The same product at texture coordinates taken as they are, from 0 to 1, instead of in
    // texels: no division by the texture's size on the way (null when turned off).
    static const sf::Shader* ModulatedNormalized();
};

} // namespace KV
