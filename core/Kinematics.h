#pragma once
#include "core/BaseObject.h"
#include "core/math/Vector.h"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

// What the game and HUD objects share about their motion fields: the debug
// lines and the console commands that set them. Both classes name the fields
// alike (mPosition ... mScaleRate); only their types differ.

// Parses exactly `count` blank-separated numbers after the first blank of a
// command line; false, with `out` untouched, when any of them is missing.
bool ReadCommandNumbers(const std::string& line, float* out, int count);

// Writes the eight motion lines of a game or HUD object, one level deeper
// than the object's own lines.
template <class TObject>
void PrintKinematics(std::ostream& out, int indent, const TObject& o)
{
    const std::string pad = DebugIndent(indent + 1);
    out << pad << "Position: " << o.mPosition << std::endl;
    out << pad << "Velocity: " << o.mVelocity << std::endl;
    out << pad << "Acceleration: " << o.mAcceleration << std::endl;
    out << pad << "Angle: " << o.mAngle << std::endl;
    out << pad << "Angular Velocity: " << o.mAngularVelocity << std::endl;
    out << pad << "Angular Acceleration: " << o.mAngularAcceleration << std::endl;
    out << pad << "Scale: " << o.mScale << std::endl;
    out << pad << "Scale Rate: " << o.mScaleRate << std::endl;
}

// A command word that sets one field, with the line it answers.
template <class TObject, class TField>
struct SFieldCommand
{
    const char* word;
    TField TObject::*field;
    const char* reply;
};

namespace KINEMATICS
{
template <class TField> struct SFieldShape;
template <> struct SFieldShape<float>
{
    static constexpr int count = 1;
    static constexpr const char* usage = " value";
    static float Make(const float* v) { return v[0]; }
};
template <> struct SFieldShape<MATH::SVector2<float>>
{
    static constexpr int count = 2;
    static constexpr const char* usage = " x y";
    static MATH::SVector2<float> Make(const float* v) { return {v[0], v[1]}; }
};
template <> struct SFieldShape<MATH::SVector3<float>>
{
    static constexpr int count = 3;
    static constexpr const char* usage = " x y z";
    static MATH::SVector3<float> Make(const float* v) { return {v[0], v[1], v[2]}; }
};
}

// Runs the table's command of that word: empty when the word is not in the
// table, else the command's result (false, with a usage line, when the
// numbers are missing).
template <class TObject, class TField, std::size_t N>
std::optional<bool> RunFieldCommand(TObject& o, const std::string& word, const std::string& line,
                                    const SFieldCommand<TObject, TField> (&table)[N])
{
    using TShape = KINEMATICS::SFieldShape<TField>;
    for (const SFieldCommand<TObject, TField>& c : table)
    {
        if (word != c.word)
            continue;
        float v[TShape::count];
        if (!ReadCommandNumbers(line, v, TShape::count))
        {
            DebugLine(std::string("Usage: ") + c.word + TShape::usage);
            return false;
        }
        o.*c.field = TShape::Make(v);
        DebugLine(c.reply);
        return true;
    }
    return std::nullopt;
}

// Runs the command of that line from the object's vector or number table:
// empty when neither table has its word.
template <class TObject, class TVector, std::size_t NV, class TNumber, std::size_t NN>
std::optional<bool> RunFieldCommands(TObject& o, const std::string& line,
                                     const SFieldCommand<TObject, TVector> (&vectors)[NV],
                                     const SFieldCommand<TObject, TNumber> (&numbers)[NN])
{
    const std::string word = CommandWord(line);
    if (const std::optional<bool> done = RunFieldCommand(o, word, line, vectors))
        return done;
    return RunFieldCommand(o, word, line, numbers);
}

// Reads the next "(...)" vector of a block into v. False, with v untouched
// and the stream readable again, when the file ends first or the vector is
// broken; the caller then skips to the block's end.
template <class TVector>
bool ReadBlockVector(std::istream& in, TVector& v)
{
    if (!SkipToMark(in, '('))
        return false;
    TVector read;
    if (!(in >> read))
    {
        in.clear(in.rdstate() & ~std::ios::failbit);
        return false;
    }
    v = read;
    return true;
}
