#include "Classes/Core.h"

#include <cassert>

int main(int argc, char** argv)
{
    KV::Core* core = new KV::Core(argc, argv);
    assert(core != NULL && "Creation of the app failed");
    const int32_t exitCode = core->Run();
    delete core;
    return exitCode;
}
