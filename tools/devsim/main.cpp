// tervane-devsim: drives the simulated device (see README.md).
#include "devsim_cli.h"
#include "device_store.h"
#include "process_starter.h"
#include "system/registry.h"
#include "wire_serve.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace tervane;
    const std::vector<std::string> args(argv + 1, argv + argc);
    // serve is handled before the store and the registry are created and gets only the words after
    // it. Any other command line, an empty one included, goes to DevsimCli.
    if (!args.empty() && args[0] == "serve")
        return devsim::RunServe({args.begin() + 1, args.end()}, std::cout, std::cerr);
    devsim::DeviceStore store(devsim::DefaultDevsimHome());
    system::Registry registry(system::DefaultRegistryDirectory());
    devsim::DetachedStarter starter;
    devsim::DevsimCli cli(store, registry, starter, std::cout, std::cerr);
    return cli.Run(args);
}
