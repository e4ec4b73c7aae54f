#include "platform/FatalSignals.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// Writes the whole text to descriptor 2, retrying after short writes and
// interruptions; gives up silently on any other failure.
void writeToStandardError(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(2, text, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

const char* signalNameText(int signalNumber)
{
    switch (signalNumber) {
    case SIGINT: return "SIGINT)\n";
    case SIGILL: return "SIGILL)\n";
    case SIGFPE: return "SIGFPE)\n";
    case SIGSEGV: return "SIGSEGV)\n";
    case SIGTERM: return "SIGTERM)\n";
    case SIGABRT: return "SIGABRT)\n";
    default: return "";
    }
}

} // namespace

bool installSignalHandlers(FatalSignalHandler handler)
{
    static const int signals[] = {SIGINT, SIGABRT, SIGILL, SIGFPE, SIGSEGV, SIGTERM};
    bool all = true;
    for (int signalNumber : signals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        if (::sigaction(signalNumber, &action, nullptr) != 0) all = false;
    }
    return all;
}

void reportFatalSignal(int signalNumber)
{
    int savedErrno = errno;
    writeToStandardError("Caught signal: (");
    writeToStandardError(signalNameText(signalNumber));
    writeToStandardError("Please contact Ondrel.\n");
    errno = savedErrno;
}

void fatalSignalHandler(int signalNumber)
{
    reportFatalSignal(signalNumber);
    ::_exit(19);
}
