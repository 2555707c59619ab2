/*
 * Builds a GLSL program from a text file that holds both stages. Create makes the GL objects,
 * LoadShaderFile reads the file, splits it with ExtractShaderSources, compiles both stages and
 * links them, and Release deletes everything. mLinked is the gate: until a link succeeds
 * GetProgram gives 0 and location lookups give -1, so a failed shader does not stop the drawing.
 * Create must come before loading, and building or releasing needs a current GL context.
 */
#include "render/ShaderProgram.h"

#include "platform/GLWindow.h"
#include "platform/base/DataPath.h"

#include <vector>

namespace GRAPHICS
{
namespace
{
// Left without its closing bracket, so attributes may follow the name.
const std::string ELEMENT_START = "<RmGLShader";
const std::string ELEMENT_END = "</RmGLShader>";
const std::string STAGE_ATTRIBUTE = "PIXEL_SHADER=\"";
const std::string CDATA_START = "<![CDATA[";
const std::string CDATA_END = "]]>";

// The source inside one element; false when the element lacks a piece.
bool ElementSource(const std::string& element, bool& fragment, std::string& source)
{
    size_t attribute = element.find(STAGE_ATTRIBUTE);
    // Makes sure a character follows the opening quote, because the next step reads it.
    if (attribute == std::string::npos || attribute + STAGE_ATTRIBUTE.size() >= element.size())
        return false;
    // Only the first character counts and case matters: "TRUE" means fragment, while "FALSE" and
    // "true" both mean vertex.
    fragment = element[attribute + STAGE_ATTRIBUTE.size()] == 'T';
    size_t start = element.find(CDATA_START);
    if (start == std::string::npos)
        return false;
    start += CDATA_START.size();
    size_t end = element.find(CDATA_END, start);
    if (end == std::string::npos)
        return false;
    source = element.substr(start, end - start);
    return true;
}

std::string InfoLog(GLuint object, bool program)
{
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminating null, so 1 also means an empty log.
    if (length <= 1)
        return std::string();
    // One zeroed character more than GL reports keeps the text terminated whatever the driver
    // writes.
    std::vector<char> log(static_cast<size_t>(length) + 1, 0);
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return std::string(log.data());
}
}

SShaderSources ExtractShaderSources(const std::string& text)
{
    SShaderSources sources;
    size_t from = 0;
    // Looks at two elements at most. A malformed one uses up its turn, and a second element for
    // the same stage replaces the first.
    for (int i = 0; i < 2; ++i)
    {
        size_t start = text.find(ELEMENT_START, from);
        if (start == std::string::npos)
            break;
        size_t end = text.find(ELEMENT_END, start);
        if (end == std::string::npos)
            break;
        end += ELEMENT_END.size();
        const std::string element = text.substr(start, end - start);
        // Moved on before the element is checked, so a malformed one is not found again.
        from = end;
        bool fragment = false;
        std::string source;
        if (!ElementSource(element, fragment, source))
            continue;
        if (fragment)
        {
            sources.fragment = source;
            sources.hasFragment = true;
        }
        else
        {
            sources.vertex = source;
            sources.hasVertex = true;
        }
    }
    return sources;
}

CRShaderProgram::CRShaderProgram(const std::string& name, const std::string& file) : CBaseObject(name, OBJECT_TYPE_NONE)
{
    if (Create())
        LoadShaderFile(file);
}

CRShaderProgram::CRShaderProgram(std::istream& in) : CBaseObject("", OBJECT_TYPE_NONE)
{
    // Must come before the read, since ReadFile compiles only when a program object exists.
    Create();
    CRShaderProgram::ReadFile(in);
}

CRShaderProgram::~CRShaderProgram()
{
    Release();
}

bool CRShaderProgram::Create()
{
    // Frees what an earlier call made, so Create can be called again without leaking GL objects.
    Release();
    // The version is tested first because glCreateProgram may have no entry point below OpenGL
    // 2.0.
    if (!PLATFORM::HasGL20() || !(mProgram = glCreateProgram()))
    {
        mProgram = 0;
        DebugLine("No shader support found.");
        return false;
    }
    mVertexShader = glCreateShader(GL_VERTEX_SHADER);
    mFragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    return true;
}

void CRShaderProgram::Release()
{
    if (!PLATFORM::HasGL20())
        return;
    if (mProgram)
        glDeleteProgram(mProgram);
    if (mVertexShader)
        glDeleteShader(mVertexShader);
    if (mFragmentShader)
        glDeleteShader(mFragmentShader);
    // Zeroed ids make a second call delete nothing. The cached locations go too, as they belong to
    // the deleted program.
    mProgram = mVertexShader = mFragmentShader = 0;
    mLinked = false;
    mUniformLocations.clear();
    mAttribLocations.clear();
}

bool CRShaderProgram::CompileStage(GLuint shader, const std::string& source, const char* stage)
{
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // The log is read even on success, since drivers may put warnings there. Only the compile
    // status decides the result.
    const std::string log = InfoLog(shader, false);
    if (!log.empty())
    {
        mLog += log;
        DebugLine("Shader \"" + mSourceFile + "\" (" + stage + "): " + log);
    }
    return ok == GL_TRUE;
}

bool CRShaderProgram::LoadShaderFile(const std::string& file)
{
    mSourceFile = file;
    // Cleared first, so every failure below leaves GetProgram at 0.
    mLinked = false;
    if (!mProgram)
        return false;
    std::string text;
    if (!PLATFORM::ReadDataFile(file, text))
    {
        DebugLine("Cannot open the shader file \"" + file + "\".");
        return false;
    }
    const SShaderSources sources = ExtractShaderSources(text);
    if (!sources.hasVertex || !sources.hasFragment)
    {
        DebugLine("The shader file \"" + file + "\" lacks a vertex or a fragment shader.");
        return false;
    }
    // Both stages are compiled before either result is tested, so one run reports the errors of
    // both.
    const bool vertexOk = CompileStage(mVertexShader, sources.vertex, "vertex");
    const bool fragmentOk = CompileStage(mFragmentShader, sources.fragment, "fragment");
    if (!vertexOk || !fragmentOk)
    {
        DebugLine("The shader file \"" + file + "\" did not compile; drawing without it.");
        return false;
    }
    glAttachShader(mProgram, mVertexShader);
    glAttachShader(mProgram, mFragmentShader);
    // Generic attribute 0 aliases the vertex position in the compatibility
    // profile, so the terrain's layer weights get a slot of their own (a
    // binding for a name a program does not use has no effect).
    glBindAttribLocation(mProgram, TerrainWeightsAttribute, "texComponents");
    // Attribute bindings take effect only at link time, so the binding above has to stay before
    // this call.
    glLinkProgram(mProgram);
    GLint linked = GL_FALSE;
    glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
    const std::string log = InfoLog(mProgram, true);
    if (!log.empty())
    {
        mLog += log;
        DebugLine("Shader \"" + file + "\" (link): " + log);
    }
    mLinked = linked == GL_TRUE;
    if (!mLinked)
        DebugLine("The shader file \"" + file + "\" did not link; drawing without it.");
    return mLinked;
}

GLint CRShaderProgram::GetUniformLocation(const std::string& name)
{
    auto it = mUniformLocations.find(name);
    if (it != mUniformLocations.end())
        return it->second;
    // Without a linked program GL is not asked and the answer is -1, which the glUniform calls
    // ignore. The answer is cached either way, -1 included, until Release clears the map.
    const GLint location = GetProgram() ? glGetUniformLocation(mProgram, name.c_str()) : -1;
    mUniformLocations[name] = location;
    return location;
}

GLint CRShaderProgram::GetAttribLocation(const std::string& name)
{
    auto it = mAttribLocations.find(name);
    if (it != mAttribLocations.end())
        return it->second;
    const GLint location = GetProgram() ? glGetAttribLocation(mProgram, name.c_str()) : -1;
    mAttribLocations[name] = location;
    return location;
}

bool CRShaderProgram::Command(const std::string& line)
{
    // Only "debug" reaches the base class; every other command is refused.
    if (CommandWord(line) == "debug")
        return CBaseObject::Command(line);
    return false;
}

void CRShaderProgram::PrintDebug(int indent)
{
    CBaseObject::PrintDebug(indent);
    sDebugOut << DebugIndent(indent + 1) << "Source: " << mSourceFile << std::endl;
}

void CRShaderProgram::ReadFile(std::istream& in)
{
    ReadBlockOpening(in);
    SkipToBaseBlock(in);
    CBaseObject::ReadFile(in);
    std::string file;
    ReadQuoted(in, file);
    // Without a program object the name is still kept, so PrintDebug can show it. LoadShaderFile
    // stores the name itself.
    if (mProgram && !file.empty())
        LoadShaderFile(file);
    else
        mSourceFile = file;
    SkipToBlockEnd(in);
}
}
