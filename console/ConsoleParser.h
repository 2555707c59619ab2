#pragma once
#include <string>
#include <string_view>

namespace CONSOLE
{
// Tokenizer of the console's text files (fonts, skins, the configuration
// file). Blanks, control characters and ';' separate tokens; "#" and "//"
// start comments to the end of the line, "/*" ... "*/" enclose comments; a
// token is a double-quoted text (quotes removed, no escapes), a single '{' or
// '}', or a run of other characters above 32. Anything left unterminated
// (a quote, a comment) stops at the end of the data.
class CConsoleParser
{
public:
    // Reads the whole file into memory; false when it cannot be read.
    bool Open(const char* file);
    // Uses the given text as the data (name shown in messages, may be empty).
    void OpenText(std::string_view data, const char* name = "");

    // Reads the next token. Without crossLines a line end or ';' ends the
    // statement: the call returns false and stays before it. False at the
    // end of the data.
    bool NextToken(bool crossLines);
    const std::string& Token() const { return mToken; }
    // True when the current token is the word; otherwise prints where the
    // file differs from what was expected and returns false.
    bool Expect(const char* word);

    int LineNumber() const { return mLine; }
    const std::string& FileName() const { return mFileName; }
    bool AtEnd() const { return mPos >= mData.size(); }

    void Reset();
    void Close();

private:
    std::string mToken;
    int mLine = 1;
    std::string mFileName;
    std::size_t mPos = 0;
    std::string mData;
};
}
