// Sways a layer of plants like a breeze: intensity (-1..1, a slow sine from the screen) pushes
// the top of the image sideways while the bottom row stays rooted. The shift grows with the
// square of the height, so stems bend instead of sliding.
uniform sampler2D texture;
uniform float intensity;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    float height = 1.0 - uv.y;
    uv.x += intensity * 0.03 * height * height;
    vec4 pixel = texture2D(texture, uv);
    // What swings in from beyond the edge is empty, not the edge pixels stretched.
    if (uv.x < 0.0 || uv.x > 1.0)
        pixel.a = 0.0;
    gl_FragColor = pixel * gl_Color;
}
