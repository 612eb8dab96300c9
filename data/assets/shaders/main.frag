// The one fragment program of the game. Texels are premultiplied by alpha,
// and so are both colour multipliers by the time they meet them: the vertex
// one from the vertex program, the command's "colorScale" here. The product
// stays premultiplied, which is what the (ONE, ONE_MINUS_SRC_ALPHA) and
// additive blends expect: a fade (1, 1, 1, w) draws w of an opaque texel over
// 1 - w of what lies below, never the texel added onto it. The added colours
// are straight ones: weighted by the drawn alpha they stay premultiplied too,
// so a flash lights a sprite's pixels and not the transparent rest of its
// quad. White multipliers and zero addends leave the texel as it is.
uniform sampler2D tex0;
uniform vec4 colorScale;
uniform vec4 colorAdd;

varying vec4 fColorScale;
varying vec4 fColorAdd;
varying vec2 fTexc0;

void main()
{
    vec4 scale = vec4(colorScale.rgb * colorScale.a, colorScale.a);
    vec4 c = texture2D(tex0, fTexc0) * fColorScale * scale;
    vec4 add = fColorAdd + colorAdd;
    gl_FragColor = vec4(c.rgb + add.rgb * c.a, c.a + add.a);
}
