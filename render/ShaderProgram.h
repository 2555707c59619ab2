#pragma once
#include "core/BaseObject.h"

#include <GL/glew.h>

#include <map>
#include <string>

namespace GRAPHICS
{
// The vertex and fragment sources found in a shader file: two elements
// "<RmGLShader ...>...</RmGLShader>", each with PIXEL_SHADER="T..." for the
// fragment stage (anything else: vertex) and the GLSL in a CDATA section.
struct SShaderSources
{
    std::string vertex;
    std::string fragment;
    bool hasVertex = false;
    bool hasFragment = false;
};
// Pure text work, no GL: malformed elements are skipped, the rest kept.
SShaderSources ExtractShaderSources(const std::string& text);

// One GLSL program: a vertex and a fragment shader compiled from a shader
// file and linked. Without OpenGL 2.0 the program stays empty (0), which
// binds as the fixed-function pipeline.
class CRShaderProgram : public CBaseObject
{
public:
    // The attribute location every program gives "texComponents".
    static constexpr GLuint TerrainWeightsAttribute = 1;

    CRShaderProgram(const std::string& name, const std::string& file);
    explicit CRShaderProgram(std::istream& in);
    ~CRShaderProgram() override;

    void Update() override {}
    void Draw() override {}
    CBaseObject* Clone() override { return nullptr; }
    bool Command(const std::string& line) override;
    void PrintDebug(int indent) override;
    void ReadFile(std::istream& in) override;

    bool Create();
    void Release();
    bool LoadShaderFile(const std::string& file);
    GLint GetUniformLocation(const std::string& name);
    GLint GetAttribLocation(const std::string& name);

    // The program to bind: 0 when it failed to compile or link.
    GLuint GetProgram() const { return mLinked ? mProgram : 0; }
    const std::string& GetLog() const { return mLog; }

private:
    bool CompileStage(GLuint shader, const std::string& source, const char* stage);

    std::string mSourceFile;
    GLuint mProgram = 0;
    std::map<std::string, GLint> mUniformLocations;
    std::map<std::string, GLint> mAttribLocations;
    GLuint mVertexShader = 0;
    GLuint mFragmentShader = 0;
    bool mLinked = false;
    std::string mLog;
};
}
