// The one fragment program of the game. Texels and colours are all
// premultiplied by alpha, so multiplying and adding keeps them premultiplied,
// which is what the (ONE, ONE_MINUS_SRC_ALPHA) and additive blends expect;
// white multipliers and zero addends leave the texel as it is.
uniform sampler2D tex0;
uniform vec4 colorScale;
uniform vec4 colorAdd;

varying vec4 fColorScale;
varying vec4 fColorAdd;
varying vec2 fTexc0;

void main()
{
    gl_FragColor = texture2D(tex0, fTexc0) * fColorScale * colorScale + fColorAdd + colorAdd;
}
