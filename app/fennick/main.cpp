// Fennick: the driver installer that a setup program runs. It has no window; the usage text is its
// only message, the log in the Windows folder its record, and its exit code its result.
#include "installer/InstallerRun.h"

#include <new>
#include <string>

namespace {

// The automation out-of-memory code that ends a run which ran out of memory.
constexpr unsigned kOutOfMemory = 0x8007000E;

// A process status keeps only the low byte of the code: a failure must not read as success there.
int ExitStatus(unsigned code) {
    if (code != 0 && (code & 0xFF) == 0)
        return 1;
    return int(code & 0xFF);
}

} // namespace

int main(int argc, char** argv) {
    // The command line as the system hands it over: the arguments behind the program's name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    unsigned code = 0;
    try {
        std::unique_ptr<InstallerPlatform> platform = CreateInstallerPlatform();
        code = unsigned(RunInstaller(commandLine, *platform));
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    }
    return ExitStatus(code);
}
