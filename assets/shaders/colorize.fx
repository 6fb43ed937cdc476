// Block brightness: intensity 1 draws the block as it is, larger values light it up (landing
// flashes, pulses), smaller ones dim it. Above 1 a little white is added as well, so that
// saturated colours (pure red has no green or blue to scale) still visibly brighten.
uniform sampler2D texture;
uniform float intensity;

void main()
{
    vec4 pixel = texture2D(texture, gl_TexCoord[0].xy);
    float lift = max(intensity - 1.0, 0.0) * 0.35;
    vec3 rgb = min(pixel.rgb * max(intensity, 0.0) + vec3(lift), vec3(1.0));
    gl_FragColor = vec4(rgb, pixel.a) * gl_Color;
}
