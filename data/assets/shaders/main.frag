// The one fragment program of the game. Texels and colours are all
// premultiplied by alpha, so multiplying keeps them premultiplied, which is
// what the (ONE, ONE_MINUS_SRC_ALPHA) and additive blends expect. The added
// colours are straight ones: weighted by the drawn alpha they stay
// premultiplied too, so a flash lights a sprite's pixels and not the
// transparent rest of its quad. White multipliers and zero addends leave the
// texel as it is.
uniform sampler2D tex0;
uniform vec4 colorScale;
uniform vec4 colorAdd;

varying vec4 fColorScale;
varying vec4 fColorAdd;
varying vec2 fTexc0;

void main()
{
    vec4 c = texture2D(tex0, fTexc0) * fColorScale * colorScale;
    vec4 add = fColorAdd + colorAdd;
    gl_FragColor = vec4(c.rgb + add.rgb * c.a, c.a + add.a);
}
