// libFuzzer target for the control-file reader (and the writer on what it reads).
#include "controlfilecheck.h"
#include "logging.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No destinations and no bootstrap output: the reader's error lines stay quiet.
    kyt::Logger::setBootstrapMode(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString problem = kyt::fuzz::checkControlBytes(bytes);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "control file check failed: %s\n", qPrintable(problem));
        std::abort();
    }
    return 0;
}
