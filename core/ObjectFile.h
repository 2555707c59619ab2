#pragma once
#include "core/BaseObject.h"

#include <istream>
#include <string>
#include <vector>

namespace MANAGER
{
// Builds an object of one class from its block in an object file (the
// stream stands at the block's "["; the reader consumes up to its "]").
using TObjectFactory = CBaseObject* (*)(std::istream& in);

// Makes a three-letter tag known to the loader. `needsGL`: the class's
// constructor makes GL calls, so the block is refused off the main thread.
void RegisterObjectTag(const std::string& tag, TObjectFactory factory, bool needsGL = false);

// Reads an object file into a chain of new objects: the first top-level
// object, with the other top-level objects as its following siblings; null
// when the file yields no object. The caller owns the chain. A file that
// cannot be opened, one already being read on this thread (through an
// include, or a class that loads a file of its own while its block is read)
// and a nesting of more than 16 files are refused with a line naming them.
CBaseObject* LoadObjectFile(const std::string& path);

// The same over text already in memory; includes are opened from disk.
CBaseObject* LoadObjectText(std::istream& in);

// A factory for any class with a stream constructor.
template <class T>
CBaseObject* MakeFromStream(std::istream& in)
{
    return new T(in);
}
}

namespace MANAGER
{
// Each folder that defines classes with tags registers them in one function
// (the core's own: RegisterCoreObjectTags). The program installs the other
// folders' at start-up; the loader calls the core's and every installed one
// once, before the first file is read.
using TTagRegistration = void (*)();
void RegisterCoreObjectTags();
void InstallObjectTagRegistrations(const std::vector<TTagRegistration>& registrations);
}
