// hv3dguard: the shell's restore guardian (platform/restore_guardian.h). It reads lines on its
// standard input while the shell runs:
//   set <token> <step>   a change the shell made; <step> as x11_restore_steps.h writes it
//   clear <token>        that change was undone
// When the input ends (the shell ended, however it ended) it carries out the steps still set,
// newest first, and exits. It holds no X connection while it waits.
#include "platform/x11_restore_steps.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

void takeLine(const std::string& line, int number, std::map<int, std::string>& steps)
{
    const size_t space = line.find(' ');
    const std::string verb = line.substr(0, space);
    const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
    char* end = nullptr;
    const long token = std::strtol(rest.c_str(), &end, 10);
    const bool hasToken = end != rest.c_str() && token > 0;
    if (verb == "set" && hasToken && *end == ' ')
        steps[static_cast<int>(token)] = std::string(end + 1);
    else if (verb == "clear" && hasToken && *end == '\0')
        steps.erase(static_cast<int>(token));
    else
        std::fprintf(stderr, "hv3dguard: standard input, line %d: not a step: \"%s\"\n", number, line.c_str());
}

} // namespace

int main()
{
    // Do not keep the shell's working folder busy (a mount it was started from).
    if (::chdir("/") != 0)
        std::perror("hv3dguard: chdir /");

    std::map<int, std::string> steps;
    std::string pending;
    int number = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the shell's end closed (or failed): it is gone
        pending.append(buffer, static_cast<size_t>(n));
        for (size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
            takeLine(pending.substr(0, newline), ++number, steps);
            pending.erase(0, newline + 1);
        }
    }

    int failures = 0;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        std::string error;
        if (!platform::runRestoreStep(it->second, error)) {
            std::fprintf(stderr, "hv3dguard: %s\n", error.c_str());
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
