/*
 * Keeps the program's usage message as one fixed string and writes it to a caller's stream after a
 * banner. The string is built on the first call to usageText, and every later call shares it.
 * printUsage prints the banner, one line break and then that text, and flushes the stream. Nothing
 * else is kept between calls.
 */
#include "driver/log/Usage.h"

// The text lives in a function-local static, so it is built once, on the first call, and C++11
// guarantees that concurrent first calls build it only once. The returned reference stays valid
// until the program ends, so callers may hold it rather than copy it.
const std::string& usageText()
{
    // Typos and trailing blanks are part of the text users know.
    static const std::string text =
        "Usage: \n"
        "sedimark <product> [options] -list <filename>\n"
        "               specify the product to use with the sedimark process\n"
        "               where <product> is one of KVC or KVCPP,\n"
        "               <filename> is the list file for the analysis being baselined\n"
        "               and [options] are one or more of the following\n"
        "-op <path>\n"
        "               specify the output path for the analysis\n"
        "-sf <filename>\n"
        "               specify the full path to the baseline .sup file being generated\n"
        "-sop <path>\n"
        "               specify the current working source path. During the baseline\n"
        "               process this path is used to generate a non-development specific\n"
        "               location within the baseline .sup file.  This enables the .sup\n"
        "               to be shared across different users with different development\n"
        "               locations.\n"
        "-sdt \"<tool> <options>\"\n"
        "               specify the diff tool to use to generate the patch information\n"
        "               between the baselined version of the source file and the\n"
        "               current version from which the baseline is being updated.\n"
        "               The following replacements occur as part of the <options>\n"
        "               %BF\tfull path and filename, e.g. C:\\devel\\proj\\src\\file.c\n"
        "               %Bf\tfilename, e.g. file.c\n"
        "               %BD\tfull path, e.g. C:\\devel\\proj\\src\n"
        "               %BR\tfull path and filename with the source path applied,\n"
        "                  \te.g. $ROOTPATH\\proj\\src\\file.c\n"
        "               %Br\tfull path with the source path applied,\n"
        "                  \te.g. $ROOTPATH\\proj\\src\n"
        "               %BT\tthe ident specified when the baseline was generated,\n"
        "                  \te.g. BASELINE_TAG\n"
        "               %BB\tfull path and filename with the source path removed,\n"
        "                  \te.g. proj\\src\\file.c\n"
        "               %Bb\tfull path with the source path removed, e.g. proj\\src\n"
        "-ident \"<cmd>\" | \"::tag\"\n"
        "               specify a unique identifier for the source file being baselined,\n"
        "               where a change control system is being used this will ideally be\n"
        "               the file version or tag.\n"
        "               The option has two modes of operation :\n"
        "               -ident \"<cmd>\", a command is specified and sedimark will\n"
        "                                 run the process to to obtain the source file\n"
        "                                 identifier. e.g. the command could query a\n"
        "                                 change control system to obtain the version.\n"
        "                                 %BF as part of the command will be replaced \n"
        "                                 with the fullpath to the source filename.\n"
        "               -ident \"::tag\", use the specified tag as the identifier.\n"
        "-po baseline::log=\"<filename>\"\n"
        "               specify a log file to output processing information, this is\n"
        "               useful for debugging the steps the sedimark is performing\n"
        "               and to check that the baseline generation completed \n"
        "               successfully.\n"
        "               a '-' used as the <filename> will output the log to STDOUT.\n";
    // Every call returns this same object, never a new string.
    return text;
}

// The banner already ends in its own line break, so the extra '\n' leaves a blank line before
// "Usage: ". For example, a banner "tool\n" gives "tool\n\nUsage: \n" followed by the option
// lines.
void printUsage(std::ostream& err, const std::string& banner)
{
    err << banner << '\n' << usageText();
    // Flushing pushes the whole text out now, so none of it is left in the stream's buffer when
    // the caller exits or writes elsewhere next.
    err.flush();
}
