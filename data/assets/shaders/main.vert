// The one vertex program of the game. Positions arrive already transformed on
// the CPU for batched draws; "matrix" is the identity then, and a real matrix
// only for geometry that keeps its own static buffer.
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
    fColorScale = vColorScale;
    fColorAdd = vColorAdd;
    fTexc0 = vTexc0;
    gl_Position = matrix * vec4(vPos, 1.0);
}
