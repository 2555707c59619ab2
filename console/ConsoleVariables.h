#pragma once
#include <string>
#include <vector>

namespace CONSOLE
{
enum : int
{
    VAR_PROTECTED = 0x02,  // the console refuses to set it
    VAR_PERSISTENT = 0x04, // written to the configuration file at exit
    VAR_RESTART = 0x08,    // a change takes effect at the next start
    VAR_RUNTIME = 0x20,    // created by LibAddVariable, owned by the manager
    VAR_DEBUG = 0x40       // a change warns that this is for debugging only
};

// A named value kept as text, float and integer at once.
struct SConsoleVariable
{
    SConsoleVariable() = default;
    // A variable with an integer value (text "%d", default "%i" of it).
    SConsoleVariable(const char* name, int value, int flags);

    std::string name;
    float floatValue = 0.0f;
    int intValue = 0;
    std::string stringValue;
    int flags = 0;
    std::string defaultValue;
    // When set, a text value (from the configuration file or a console line)
    // that it refuses leaves the variable as it was, with a line.
    bool (*accepts)(const std::string& text) = nullptr;
};

// Parses like atoi/atof but holds the result within the type's range
// (and turns a NaN into 0).
int ClampedInt(const char* text);
float ClampedFloat(const char* text);

// The variable list; newest first. Names compare exactly.
class CConsoleVariableManager
{
public:
    CConsoleVariableManager(); // registers "varlist"
    ~CConsoleVariableManager(); // frees the run-time variables only

    // Adds a variable the caller owns (or, with VAR_RUNTIME, one made by new
    // that the manager then owns). A run-time variable of the same name is
    // replaced and hands over its value (unless the new one is protected) and
    // its flags; any other of the same name keeps its place and v is not added.
    void AddVariable(SConsoleVariable* v);
    // Unlinks without freeing; unknown variables are ignored.
    void Remove(SConsoleVariable* v);

    // False only when there is no such variable; a value the variable does
    // not accept is refused with a line and changes nothing.
    bool SetString(const char* name, const char* text);
    bool SetInt(const char* name, int value);
    bool SetFloat(const char* name, float value);
    const char* GetString(const char* name) const;
    float GetFloat(const char* name) const;
    int GetInt(const char* name) const;
    bool Exists(const char* name) const { return Find(name) != nullptr; }
    SConsoleVariable* Find(const char* name) const;

    int Count() const { return static_cast<int>(mList.size()); }
    const char* NameAt(int i) const;

    void PrintList() const;
    // Reads "name value" statements; unknown names are skipped, so the file
    // cannot create variables. False when the file cannot be opened.
    bool ExecConfig(const char* file);
    // Writes the persistent variables. Mode "w" writes a temporary file and
    // renames it over the old one, so a failed write never leaves half a file.
    bool SavePersistent(const char* file, const char* mode);

    // What one saved line looks like for a value (quoted where the reader
    // would otherwise split or drop it; '"' cannot be kept).
    static std::string SavedValue(const std::string& value, bool* droppedQuote);

private:
    std::vector<SConsoleVariable*> mList;
};

// Creates a run-time variable, or gives an existing one the integer value.
void LibAddVariable(const char* name, int value, int flags);
}
