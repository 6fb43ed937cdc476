// Screen-wide fade and overlay darkening: draws the texture unchanged at phase 1 and darkens it
// towards black as phase goes to 0.
uniform sampler2D texture;
uniform float phase;

void main()
{
    vec4 pixel = texture2D(texture, gl_TexCoord[0].xy);
    float brightness = clamp(phase, 0.0, 1.0);
    gl_FragColor = vec4(pixel.rgb * brightness, pixel.a) * gl_Color;
}
