<!-- Model paint: the model's texture, lit, with paint splashes laid over it.
     The vertex colour carries a splash (rgb = paint colour, a = strength);
     tex2 is the level's paint texture, whose red channel gives the splash its grain. -->
<RmGLShader PIXEL_SHADER="FALSE">
<![CDATA[
#version 110
varying vec4 splash;
varying vec2 uv;
varying float light;
void main()
{
    vec3 n = normalize(gl_NormalMatrix * gl_Normal);
    vec3 l = normalize(gl_LightSource[0].position.xyz);
    light = 0.35 + 0.65 * max(dot(n, l), 0.0);
    splash = gl_Color;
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
varying vec4 splash;
varying vec2 uv;
varying float light;
void main()
{
    vec4 base = texture2D(tex, uv);
    float grain = 0.6 + 0.4 * texture2D(tex2, uv * 4.0).r;
    vec3 colour = mix(base.rgb * light, splash.rgb, clamp(splash.a * grain, 0.0, 1.0));
    gl_FragColor = vec4(colour, base.a);
}
]]>
</RmGLShader>
