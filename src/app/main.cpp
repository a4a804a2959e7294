#include "runner.h"

int main(int argc, char** argv) {
    int code = 0;
    {
        kyt::Main run(argc, argv, nullptr);
        code = run.exitCode();
    }
    return code;
}
