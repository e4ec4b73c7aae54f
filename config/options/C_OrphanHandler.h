#pragma once
// The receiver of every argument word that does not begin with "-".

#include <string>

class C_CmdArgs;

class C_OrphanHandler {
public:
    // Takes one non-option word of the command line `cmdArgs` (the word as
    // read, in the product encoding). May raise what the handler's file-name
    // operations raise.
    virtual void handle(C_CmdArgs* cmdArgs, const std::string& word) = 0;
    // No word was taken yet.
    virtual bool empty() = 0;
    // Every word of a parse was taken: what the handler needs only while it
    // takes words can be let go. Never fails.
    virtual void allTaken() {}

protected:
    // Not deleted through this interface.
    ~C_OrphanHandler() = default;
};
