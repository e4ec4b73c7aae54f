#pragma once

#include "core/U_Ref.h"
#include "driver/patch/Patch.h"
#include "driver/patch/PatchOp.h"
#include "driver/patch/PatchRange.h"

#include <cstdint>
#include <istream>
#include <string>

// Reads the patch text that the diff step assembles: a "File: " line naming a
// file, then change commands in the normal diff notation ("5a6,8", "3,4d2",
// "5c5"). Lines before the first "File: " line are skipped. No line is
// rejected: a malformed line records whatever ranges its numbers give (a
// missing number reads as 0) and the parser never throws.
class PatchParser
{
public:
    // A parser over `in` (not owned) that starts from `patch` (may be none).
    explicit PatchParser(std::istream& in, U_RefPtr<Patch> patch = U_RefPtr<Patch>());

    // Reads the stream to its end; returns the Patch, or none when the text
    // held no "File: " line and no Patch was given.
    U_RefPtr<Patch> parse();

    // "Patch file error at line : ", the line counter, a newline, the current
    // line and a newline.
    std::string errorText() const;
    // Records one change-command line in `file` as parse() records a line
    // that follows the file's "File: " line. Never throws.
    static void applyCommand(const U_RefPtr<FilePatch>& file, const std::string& line);

private:
    bool readLine();
    bool parseFileLine();
    bool parseCommand();
    LineRange parseRange();
    int parseNumber();
    bool parseOp(PatchOp& op);

    std::uint32_t m_lineCount = 0;
    std::string m_line;
    std::istream& m_in;
    U_RefPtr<Patch> m_patch;
    U_RefPtr<FilePatch> m_current;
};

// Parses `in`, starting from the Patch held in `patch`, and stores the
// resulting Patch (possibly none) into `patch`.
void parsePatch(std::istream& in, U_RefPtr<Patch>& patch);
