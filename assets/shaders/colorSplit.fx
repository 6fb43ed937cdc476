// Colour-split flash over the whole frame: the red, green and blue channels are sampled at
// offsets or1, or2 and or3 (each component in -0.1..0.1) scaled by offsetAmount (0 leaves the
// frame unchanged, about 1.9 at the peak). One tenth of that product is used as a fraction of
// the frame, so the peak split is at most about 2% of the width: a jolt, not a blur.
// The frame may come a band of rows at a time: frameToBand turns a fraction of the frame into
// one of the texture given ((1, 1) for the whole frame).
uniform sampler2D texture;
uniform vec2 frameToBand;
uniform float offsetAmount;
uniform vec2 or1;
uniform vec2 or2;
uniform vec2 or3;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    vec2 scale = offsetAmount * 0.1 * frameToBand;
    vec4 red = texture2D(texture, uv + or1 * scale);
    vec4 green = texture2D(texture, uv + or2 * scale);
    vec4 blue = texture2D(texture, uv + or3 * scale);
    gl_FragColor = vec4(red.r, green.g, blue.b, max(max(red.a, green.a), blue.a)) * gl_Color;
}
