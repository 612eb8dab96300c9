// The one vertex program of the game. Positions arrive already transformed on
// the CPU for batched draws; "matrix" is the identity then, and a real matrix
// only for geometry that keeps its own static buffer.
//
// Vertex colour multipliers arrive with straight alpha, as their owners set
// them (a fade is (1, 1, 1, w)); they are premultiplied here, per vertex, so
// that a fade blends with what lies below instead of adding to it, and so
// that a colour that changes along a strip is interpolated premultiplied: an
// end with alpha 0 lends its colour to nothing.
uniform mat4 matrix;

attribute vec3 vPos;
attribute vec4 vColorScale;
attribute vec4 vColorAdd;
attribute vec2 vTexc0;

varying vec4 fColorScale;
varying vec4 fColorAdd;
varying vec2 fTexc0;

void main()
{
    fColorScale = vec4(vColorScale.rgb * vColorScale.a, vColorScale.a);
    fColorAdd = vColorAdd;
    fTexc0 = vTexc0;
    gl_Position = matrix * vec4(vPos, 1.0);
}
