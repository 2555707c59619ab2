/*
 * Keeps the console's named variables in one list and moves their values between text, int and
 * float forms, config files and the log. Lookups by name go through Find, a linear, case-sensitive
 * search, and the setters refresh all three forms together so that readers need no conversion.
 * VAR_RUNTIME marks the entries the manager owns and deletes; the others are only linked and must
 * outlive their place in the list. Config files come in through ExecConfig, which hands values to
 * SetString, and go out through SavePersistent, which quotes them so the parser can read them
 * back.
 */
#include "console/ConsoleVariables.h"

#include "console/ConsoleCommands.h"
#include "console/ConsoleLibrary.h"
#include "console/ConsoleLog.h"
#include "console/ConsoleParser.h"
#include "platform/base/DataPath.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace CONSOLE
{
SConsoleVariable::SConsoleVariable(const char* n, int value, int f)
    : name(n ? n : ""), floatValue(static_cast<float>(value)), intValue(value), stringValue(std::to_string(value)),
      flags(f), defaultValue(std::to_string(value))
{
}

// Reads leading digits and ignores what follows, so "12abc" gives 12 and text without a number
// gives 0. Values outside int stop at its limits: "3000000000" gives 2147483647.
int ClampedInt(const char* text)
{
    if (!text)
        return 0;
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Parses as double first, so that "1e60" can be clamped to FLT_MAX before the narrowing cast. NaN
// becomes 0 because clamp cannot order it.
float ClampedFloat(const char* text)
{
    if (!text)
        return 0.0f;
    const double v = std::strtod(text, nullptr);
    if (std::isnan(v))
        return 0.0f;
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

namespace
{
void CommandVarlist(int, char**)
{
    if (gConsoleVariables)
        gConsoleVariables->PrintList();
}
}

CConsoleVariableManager::CConsoleVariableManager()
{
    LibAddCommand("varlist", CommandVarlist, "Displays the variables list");
}

CConsoleVariableManager::~CConsoleVariableManager()
{
    for (SConsoleVariable* v : mList)
        if (v->flags & VAR_RUNTIME)
            delete v;
    mList.clear();
}

SConsoleVariable* CConsoleVariableManager::Find(const char* name) const
{
    if (!name)
        return nullptr;
    for (SConsoleVariable* v : mList)
        if (v->name == name)
            return v;
    return nullptr;
}

// Puts v at the front of the list, so the newest variable is listed first. A run-time v belongs to
// the manager from here on and may be deleted before this returns, so callers should not use the
// pointer afterwards without a lookup.
void CConsoleVariableManager::AddVariable(SConsoleVariable* v)
{
    if (!v)
        return;
    SConsoleVariable* old = Find(v->name.c_str());
    // Adding the same object twice must end here; a run-time one would otherwise be deleted below
    // and then linked again.
    if (old == v)
        return;
    if (old && !(old->flags & VAR_RUNTIME))
    {
        // Not ours to replace. A new run-time variable would otherwise leak.
        if (v->flags & VAR_RUNTIME)
            delete v;
        return;
    }
    if (old)
    {
        // The newcomer inherits the value the old run-time variable had gathered, unless it is
        // VAR_PROTECTED and keeps its own value and flags.
        if (!(v->flags & VAR_PROTECTED))
        {
            v->stringValue = old->stringValue;
            v->floatValue = old->floatValue;
            v->intValue = old->intValue;
            // Ownership describes how v itself was allocated, so this bit comes from v while the
            // rest come from old.
            v->flags = (old->flags & ~VAR_RUNTIME) | (v->flags & VAR_RUNTIME);
        }
        mList.erase(std::find(mList.begin(), mList.end(), old));
        delete old;
    }
    mList.insert(mList.begin(), v);
}

// Unlinks without deleting, so a run-time variable removed this way is no longer freed by the
// destructor.
void CConsoleVariableManager::Remove(SConsoleVariable* v)
{
    const auto it = std::find(mList.begin(), mList.end(), v);
    if (it != mList.end())
        mList.erase(it);
}

bool CConsoleVariableManager::SetString(const char* name, const char* text)
{
    SConsoleVariable* v = Find(name);
    if (!v)
        return false;
    if (v->accepts && !v->accepts(text ? text : ""))
    {
        LibPrint(gConsole, "^1\"%s\" is not a valid value of %s; it stays %s.", text ? text : "", v->name.c_str(),
                 v->stringValue.c_str());
        // True means that the name exists, not that the value was taken.
        return true;
    }
    v->stringValue = text ? text : "";
    v->floatValue = ClampedFloat(v->stringValue.c_str());
    v->intValue = ClampedInt(v->stringValue.c_str());
    return true;
}

bool CConsoleVariableManager::SetInt(const char* name, int value)
{
    SConsoleVariable* v = Find(name);
    if (!v)
        return false;
    v->stringValue = std::to_string(value);
    v->intValue = value;
    v->floatValue = static_cast<float>(value);
    return true;
}

// Whole numbers are stored without decimals and others with six: 3.0f gives "3", 2.75f gives
// "2.750000" with int 2. Beyond the int range the text keeps the full number while the int form is
// clamped: 3e9f gives "3000000000" and 2147483647.
bool CConsoleVariableManager::SetFloat(const char* name, float value)
{
    SConsoleVariable* v = Find(name);
    if (!v)
        return false;
    if (std::isnan(value))
        value = 0.0f;
    const double truncated = std::trunc(static_cast<double>(value));
    const int asInt = static_cast<int>(std::clamp(truncated, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
    char text[64];
    if (truncated == value)
    {
        if (truncated >= INT_MIN && truncated <= INT_MAX)
            std::snprintf(text, sizeof text, "%d", asInt);
        else
            std::snprintf(text, sizeof text, "%.0f", truncated);
    }
    else
        std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    v->stringValue = text;
    v->floatValue = value;
    v->intValue = asInt;
    return true;
}

const char* CConsoleVariableManager::GetString(const char* name) const
{
    const SConsoleVariable* v = Find(name);
    return v ? v->stringValue.c_str() : "";
}

float CConsoleVariableManager::GetFloat(const char* name) const
{
    const SConsoleVariable* v = Find(name);
    return v ? v->floatValue : 0.0f;
}

int CConsoleVariableManager::GetInt(const char* name) const
{
    const SConsoleVariable* v = Find(name);
    return v ? v->intValue : 0;
}

const char* CConsoleVariableManager::NameAt(int i) const
{
    if (i < 0 || i >= Count())
        return "";
    return mList[i]->name.c_str();
}

void CConsoleVariableManager::PrintList() const
{
    if (gConsoleLog)
        gConsoleLog->Hold();
    for (const SConsoleVariable* v : mList)
        LibPrint(gConsole, "\t%s : %s", v->name.c_str(), v->stringValue.c_str());
    if (gConsoleLog)
        gConsoleLog->Release();
}

// Echo is switched off while the file is read and put back afterwards, also when the last name has
// no value and the loop breaks early.
bool CConsoleVariableManager::ExecConfig(const char* file)
{
    CConsoleParser parser;
    if (!parser.Open(file))
        return false;
    const bool echo = gConsoleCommands ? gConsoleCommands->GetEcho() : true;
    if (gConsoleCommands)
        gConsoleCommands->SetEcho(false);
    while (parser.NextToken(true))
    {
        if (Exists(parser.Token().c_str()))
        {
            const std::string name = parser.Token();
            if (!parser.NextToken(true))
                break;
            SetString(name.c_str(), parser.Token().c_str());
        }
        // Drops the remaining tokens, which also skips entries whose name is not a known variable.
        while (parser.NextToken(false))
        {
        }
    }
    if (gConsoleCommands)
        gConsoleCommands->SetEcho(echo);
    return true;
}

std::string CConsoleVariableManager::SavedValue(const std::string& value, bool* droppedQuote)
{
    std::string clean;
    bool dropped = false;
    for (char c : value)
    {
        if (c == '"')
            dropped = true;
        else
            clean.push_back(c);
    }
    if (droppedQuote)
        *droppedQuote = dropped;
    // The reader splits at blanks and control characters, stops at ';' and
    // braces, and takes '#', "//" and "/*" as comments: such values need quotes.
    bool quote = clean.empty();
    for (std::size_t i = 0; i < clean.size() && !quote; ++i)
    {
        // Unsigned, so that bytes above 127 don't turn negative and count as control characters.
        const auto c = static_cast<unsigned char>(clean[i]);
        if (c <= 32 || c == '#' || c == ';' || c == '{' || c == '}')
            quote = true;
        else if (c == '/' && i + 1 < clean.size() && (clean[i + 1] == '/' || clean[i + 1] == '*'))
            quote = true;
    }
    return quote ? "\"" + clean + "\"" : clean;
}

// Mode "w" writes a temporary file and renames it over the target only once everything is written,
// so a failed save leaves the previous file intact. Other modes write to the target directly.
bool CConsoleVariableManager::SavePersistent(const char* file, const char* mode)
{
    if (!file || !mode)
        return false;
    const std::string path = PLATFORM::ResolveDataPath(file);
    const bool replace = mode[0] == 'w';
    const std::string target = replace ? path + ".tmp" : path;
    std::FILE* out = std::fopen(target.c_str(), replace ? "w" : mode);
    if (!out)
    {
        LibPrint(gConsole, "^1ERROR: Unable to open config file for appending");
        return false;
    }
    bool ok = std::fputs("// persistent variables\n", out) >= 0;
    for (const SConsoleVariable* v : mList)
    {
        if (!(v->flags & VAR_PERSISTENT))
            continue;
        bool dropped = false;
        const std::string value = SavedValue(v->stringValue, &dropped);
        if (dropped)
            LibPrint(gConsole, "^5WARNING: the '\"' in the value of %s cannot be saved and was left out.", v->name.c_str());
        // The write stands before "&& ok" so that it still runs after an earlier failure; the same
        // order below makes sure the file gets closed.
        ok = std::fprintf(out, "%s %s\n", v->name.c_str(), value.c_str()) >= 0 && ok;
    }
    ok = std::fflush(out) == 0 && ok;
    ok = std::fclose(out) == 0 && ok;
    if (replace)
    {
        if (!ok || std::rename(target.c_str(), path.c_str()) != 0)
        {
            std::remove(target.c_str());
            LibPrint(gConsole, "^1ERROR: Unable to write config file %s", file);
            return false;
        }
    }
    return ok;
}

// For a name already present only the value changes; the flags argument is ignored.
void LibAddVariable(const char* name, int value, int flags)
{
    if (!gConsoleVariables || !name || !*name)
        return;
    if (gConsoleVariables->Exists(name))
    {
        gConsoleVariables->SetInt(name, value);
        return;
    }
    gConsoleVariables->AddVariable(new SConsoleVariable(name, value, flags | VAR_RUNTIME));
}
}
