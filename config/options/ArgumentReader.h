#pragma once
// The argument reader: turns a stream of argument words, one per line, into
// option settings and hands every word that does not begin with "-" to the
// handler of non-option arguments.

#include "config/options/OptionNameTable.h"

#include <istream>
#include <string>

class C_CmdArgs;
class C_OptionBase;
class C_Options;
class C_OrphanHandler;

// Reads the stream to its end into `options` (may be null: then every
// option word is unknown), looking names up in option-name table A of
// `productRow`; every word that does not begin with "-" goes to `handler`
// together with `commandLine`. An argument that names no option, and a value
// that does not fit (also a missing value or an unopenable via or list
// file), are written to standard error and skipped - or raised
// (C_InvalidArgException; C_InvalidArgValueException, C_InvalidViaException,
// C_ValueExpectedException) when option `errorinvalidcfgarg` resp.
// `errorinvalidcfgvalue` is on at that point. Other errors propagate.
void readArguments(C_Options* options, int productRow, C_CmdArgs* commandLine, std::istream& stream,
                   C_OrphanHandler* handler);

// The option of `options` that `argument` (the word without its "-") names:
// the longest table name that the argument begins with, ignoring ASCII
// letter case. `matched` gets that name's length (0 and null result when no
// name fits or there is no option set).
C_OptionBase* findOptionIn(C_Options* options, const char* argument, int& matched, const OptionNameEntry* table,
                           std::uint32_t count);
C_OptionBase* findOptionIn(C_Options* options, const char* argument, int& matched, const OptionNameTable& table);

// The next line of the stream, with one leading "=" removed. Raises
// C_ValueExpectedException(optionName) when the stream has ended.
void readOptionValue(std::string& value, const std::string& optionName, std::istream& stream);
