/*
 * Builds the core from the command line; Run's result becomes the exit status.
 */
#include "Classes/Core.h"

#include <cassert>
#include <memory>

int main(int argc, char** argv)
{
    auto core = std::make_unique<KV::Core>(argc, argv);
    assert(core != NULL && "Creation of the app failed");
    return core->Run();
}
