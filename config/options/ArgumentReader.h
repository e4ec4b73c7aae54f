#pragma once
// The argument reader: turns a stream of argument words, one per line, into
// option settings and hands every word that does not begin with "-" to the
// handler of non-option arguments.

#include "config/options/OptionNameTable.h"

#include <istream>
#include <string>

class C_CmdArgs;
class C_OptionBase;
class C_OrphanHandler;

// Reads the stream to its end. An argument that names no option of the
// product's table A, and a value that does not fit (also a missing value or
// an unopenable via or list file), are written to standard error and skipped
// - or raised (C_InvalidArgException; C_InvalidArgValueException,
// C_InvalidViaException, C_ValueExpectedException) when option
// `errorinvalidcfgarg` resp. `errorinvalidcfgvalue` is on at that point.
// Other errors propagate.
void processArguments(C_CmdArgs* cmdArgs, std::istream& stream, C_OrphanHandler* handler);

// The option of cmdArgs's option set that `argument` (the word without its
// "-") names: the longest table name that the argument begins with, ignoring
// ASCII letter case. `matched` gets that name's length (0 and null result
// when no name fits).
C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameEntry* table,
                         std::uint32_t count);
// The same over a table value.
C_OptionBase* findOption(C_CmdArgs* cmdArgs, const char* argument, int& matched, const OptionNameTable& table);

// The next line of the stream, with one leading "=" removed. Raises
// C_ValueExpectedException(optionName) when the stream has ended.
void readOptionValue(std::string& value, const std::string& optionName, std::istream& stream);
