<!-- Terrain splat: up to four layer textures blended by per-vertex weights
     (texComponents), lit through the vertex colour. The map's texture
     coordinates span it once; the layers repeat across it. -->
<RmGLShader PIXEL_SHADER="FALSE">
<![CDATA[
#version 110
attribute vec4 texComponents;
varying vec4 weights;
varying vec2 uv;
varying vec4 shade;
void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    float light = 0.4 + 0.6 * max(dot(n, l), 0.0);
    shade = vec4(gl_Color.rgb * light, gl_Color.a);
    weights = texComponents;
    uv = gl_MultiTexCoord0.xy;
    gl_Position = ftransform();
}
]]>
</RmGLShader>
<RmGLShader PIXEL_SHADER="TRUE">
<![CDATA[
#version 110
uniform sampler2D tex;
uniform sampler2D tex2;
uniform sampler2D tex3;
uniform sampler2D tex4;
varying vec4 weights;
varying vec2 uv;
varying vec4 shade;
void main()
{
    vec2 t = uv * 48.0;
    vec4 c = texture2D(tex, t) * weights.x + texture2D(tex2, t) * weights.y
           + texture2D(tex3, t) * weights.z + texture2D(tex4, t) * weights.w;
    gl_FragColor = vec4(c.rgb * shade.rgb, shade.a);
}
]]>
</RmGLShader>
