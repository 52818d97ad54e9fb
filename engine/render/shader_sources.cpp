/*
 * GLSL text for four programs: lit meshes, the sky, billboards and the interface, each a vertex
 * and fragment pair whose out and in variables must agree by name and type. Mesh and billboard
 * fragments begin with the shared fog function, joined on by string literal concatenation. Its
 * factor is 1 for a clear view and 0 for pure fog: linear fog from 10 to 50 gives 0.5 at distance
 * 30. The strings carry no #version line, so one has to be put in front before compiling.
 */
#include "engine/render/internal/shader_sources.h"

namespace eng::render_detail {

// Fog shared by the world programs: mode 0 none, 1 linear, 2 exponential, 3 exponential squared.
#define VS_FOG_GLSL                                                                                          \
    "uniform int u_fogMode;\n"                                                                               \
    "uniform vec3 u_fogColor;\n"                                                                             \
    "uniform vec3 u_fogParams; // start, end, density\n"                                                     \
    "vec3 applyFog(vec3 c, float dist) {\n"                                                                  \
    "    float f = 1.0;\n"                                                                                   \
    "    if (u_fogMode == 1) f = clamp((u_fogParams.y - dist) / max(u_fogParams.y - u_fogParams.x, 0.001), " \
    "0.0, 1.0);\n"                                                                                           \
    "    else if (u_fogMode == 2) f = exp(-u_fogParams.z * dist);\n"                                         \
    "    else if (u_fogMode == 3) { float d = u_fogParams.z * dist; f = exp(-d * d); }\n"                    \
    "    return mix(u_fogColor, c, f);\n"                                                                    \
    "}\n"

// The attribute locations are a contract with the mesh vertex layout: position, normal, colour,
// uv. World position is passed on because the fragment stage measures point lights, shine and fog
// from it. Normals have their own matrix, since the model matrix would tilt them under uneven
// scaling.
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_viewProj;
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
out vec3 v_world;
out vec3 v_normal;
out vec4 v_color;
out vec2 v_uv;
void main() {
    vec4 world = u_model * vec4(a_position, 1.0);
    v_world = world.xyz;
    v_normal = u_normalMatrix * a_normal;
    v_color = a_color;
    v_uv = a_uv;
    gl_Position = u_viewProj * world;
}
)";

// Ambient blends by the normal's y: 0.5 lies halfway between equator and sky. Back faces flip
// their normal so both sides are lit. Point lights fall off with the square of the remaining
// range, so at distance 5 of range 10 a light gives 0.25. Emission and shine are added after
// lighting, so darkness does not dim them, but before fog, so distance still hides them. Unlit
// surfaces skip the tint as well as the lights. Fog leaves alpha alone. The loop bound and both
// point arrays must stay the same size.
const char* const kMeshFragment = VS_FOG_GLSL R"(
in vec3 v_world;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
out vec4 o_color;
uniform vec4 u_color;
uniform int u_lit;
uniform int u_useTexture;
uniform sampler2D u_texture;
uniform vec4 u_textureST;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;     // direction the light travels
uniform vec3 u_lightColor;   // colour x intensity
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform int u_pointCount;
uniform vec4 u_pointPos[4];   // xyz, range
uniform vec3 u_pointColor[4];
uniform vec3 u_tint;          // lightmap stand-in
uniform vec4 u_shine;         // x speed, y band width, z time, w strength
uniform vec3 u_emission;
void main() {
    vec4 base = v_color * u_color;
    if (u_useTexture != 0) base *= texture(u_texture, v_uv * u_textureST.xy + u_textureST.zw);
    vec3 c = base.rgb;
    if (u_lit != 0) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        float up = n.y;
        vec3 ambient = up >= 0.0 ? mix(u_ambientEquator, u_ambientSky, up) : mix(u_ambientEquator, u_ambientGround, -up);
        vec3 light = ambient + u_lightColor * max(dot(n, -u_lightDir), 0.0);
        for (int i = 0; i < 4; ++i) {
            if (i >= u_pointCount) break;
            vec3 l = u_pointPos[i].xyz - v_world;
            float d = length(l);
            float a = clamp(1.0 - d / max(u_pointPos[i].w, 0.001), 0.0, 1.0);
            light += u_pointColor[i] * max(dot(n, l / max(d, 0.0001)), 0.0) * a * a;
        }
        c *= light * u_tint;
    }
    c += u_emission;
    if (u_shine.w > 0.0) {
        float s = fract((v_world.x + v_world.y) * 0.5 - u_shine.z * u_shine.x);
        float band = 1.0 - smoothstep(0.0, max(u_shine.y * 0.1, 0.01), abs(s - 0.5));
        c += vec3(band * u_shine.w);
    }
    o_color = vec4(applyFog(c, distance(v_world, u_cameraPos)), base.a);
}
)";

// Takes corners directly in clip space, with no camera matrix. Depth equals w, so after the
// division the sky sits at 1.0, on the far plane.
const char* const kSkyVertex = R"(
layout(location = 0) in vec2 a_position;
out vec2 v_ndc;
void main() {
    v_ndc = a_position;
    gl_Position = vec4(a_position, 1.0, 1.0);
}
)";

// Each pixel's far-plane point is unprojected and the camera position subtracted to get a view
// direction. Height above or below the horizon then picks the gradient, the lower half using half
// the exponent. The sun compares against a cosine, so u_sunDir must have unit length; at size 1
// the disc's edge runs from 0.95 to 0.96, with a faint halo around it. Stars light cells of the
// direction whose hash reaches 0.996, fading in between the horizon and a y of 0.25.
const char* const kSkyFragment = R"(
in vec2 v_ndc;
out vec4 o_color;
uniform mat4 u_invViewProj;
uniform vec3 u_cameraPos;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_bottom;
uniform float u_exponent;
uniform vec3 u_sunDir;      // towards the sun
uniform vec3 u_sunColor;
uniform float u_sunSize;
uniform float u_stars;
float hash(vec3 p) {
    p = fract(p * 0.3183099 + 0.1);
    p *= 17.0;
    return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
void main() {
    vec4 far = u_invViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(u_horizon, u_top, pow(y, max(u_exponent, 0.01)))
                      : mix(u_horizon, u_bottom, pow(-y, max(u_exponent * 0.5, 0.01)));
    float s = max(dot(dir, u_sunDir), 0.0);
    float size = max(u_sunSize, 0.001);
    c += u_sunColor * (smoothstep(1.0 - size * 0.05, 1.0 - size * 0.04, s) + pow(s, 64.0) * 0.35);
    if (u_stars > 0.0 && y > 0.0) {
        vec3 cell = floor(dir * 180.0);
        float h = hash(cell);
        c += vec3(step(0.996, h) * u_stars * smoothstep(0.0, 0.25, y));
    }
    o_color = vec4(c, 1.0);
}
)";

// Corners arrive already placed in world space, so there is no model matrix and quads with
// different positions and facings can share one draw. The attribute order differs from the mesh
// layout: uv is 1 and colour is 2.
const char* const kBillboardVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_world;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    v_world = a_position;
    gl_Position = u_viewProj * vec4(a_position, 1.0);
}
)";

// The disc modes take their shape from the uv, which must span 0 to 1 across the quad: the radius
// is 0 in the middle and 1 at the edge midpoints. Shadows stay solid to 0.35, soft discs to 0.2.
// Nearly invisible pixels are discarded before the fog work. For additive drawing, alpha shrinks
// with the distance between fogged white and white: black fog at factor 0.5 leaves about 0.13,
// while white fog takes nothing away.
const char* const kBillboardFragment = VS_FOG_GLSL R"(
in vec2 v_uv;
in vec4 v_color;
in vec3 v_world;
out vec4 o_color;
uniform int u_mode;          // 0 soft disc, 1 texture, 2 shadow disc
uniform sampler2D u_texture;
uniform vec4 u_color;
uniform vec3 u_cameraPos;
uniform int u_additive;
void main() {
    vec4 c = v_color * u_color;
    if (u_mode == 1) {
        c *= texture(u_texture, v_uv);
    } else {
        float r = length(v_uv * 2.0 - 1.0);
        float edge = u_mode == 2 ? 1.0 - smoothstep(0.35, 1.0, r) : 1.0 - smoothstep(0.2, 1.0, r);
        c.a *= edge;
    }
    if (c.a <= 0.003) discard;
    float dist = distance(v_world, u_cameraPos);
    // Additive effects fade into fog rather than turning fog coloured.
    if (u_additive != 0) {
        vec3 fogged = applyFog(vec3(1.0), dist);
        c.a *= clamp(1.0 - length(fogged - vec3(1.0)), 0.0, 1.0);
    } else {
        c.rgb = applyFog(c.rgb, dist);
    }
    o_color = c;
}
)";

// On screen, pixels map to clip space with the origin at the bottom-left: on 800 x 600, (0, 0)
// becomes (-1, -1) and (400, 300) the centre. The vertex z counts only in world mode; screen
// sprites layer purely by drawing order.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
uniform int u_world;
uniform mat4 u_viewProj;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    if (u_world != 0)
        gl_Position = u_viewProj * vec4(a_position, 1.0);
    else
        gl_Position = vec4(a_position.xy / u_screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Coverage textures scale only alpha, so glyph-like masks take the vertex colour. Grey is applied
// before the flowing highlight, which therefore keeps its colour on a greyed sprite. The highlight
// first maps uv into the sprite's own rectangle, so it runs across the sprite even when the
// texture is an atlas. Without a flow texture it draws a slanted band around 0.5, fading out over
// 0.08 at width 1. Multiplying by c.a keeps it off transparent areas.
const char* const kUiFragment = R"(
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_texture;
uniform int u_textureMode;   // 0 colour, 1 RGBA texture, 2 coverage (one channel)
uniform float u_grey;
uniform int u_flow;
uniform sampler2D u_flowTexture;
uniform int u_flowHasTexture;
uniform vec4 u_flowColor;
uniform vec4 u_flowRect;     // x offset, y offset, width rate, height rate
uniform vec4 u_flowParams;   // offset along the sprite, tiling x, tiling y, band width
void main() {
    vec4 c = v_color;
    if (u_textureMode == 1) c *= texture(u_texture, v_uv);
    else if (u_textureMode == 2) c.a *= texture(u_texture, v_uv).r;
    if (u_grey > 0.0) {
        float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c.rgb = mix(c.rgb, vec3(l), clamp(u_grey, 0.0, 1.0));
    }
    if (u_flow != 0) {
        vec2 local = (v_uv - u_flowRect.xy) / max(u_flowRect.zw, vec2(0.0001));
        vec2 fuv = vec2(local.x * u_flowParams.y - u_flowParams.x, local.y * u_flowParams.z);
        float band;
        if (u_flowHasTexture != 0) {
            band = texture(u_flowTexture, fuv).a;
        } else {
            float d = fract(fuv.x + fuv.y * 0.35);
            band = 1.0 - smoothstep(0.0, max(u_flowParams.w * 0.08, 0.01), abs(d - 0.5));
        }
        c.rgb += u_flowColor.rgb * u_flowColor.a * band * c.a;
    }
    o_color = c;
}
)";

}  // namespace eng::render_detail
