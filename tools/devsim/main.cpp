// tervane-devsim: drives the simulated device (see README.md).
#include "devsim/device_store.h"
#include "devsim/devsim_cli.h"
#include "devsim/process_starter.h"
#include "devsim/wire_serve.h"
#include "system/registry.h"

#include <iostream>

// Sends "serve" to RunServe before a store or registry is built; other arguments, or none, go to
// DevsimCli. The CLI gets the store, registry and starter built here, which outlive it because
// they are declared first.
int main(int argc, char** argv)
{
    using namespace tervane;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && args[0] == "serve")
        return devsim::RunServe({args.begin() + 1, args.end()}, std::cout, std::cerr);
    devsim::DeviceStore store(devsim::DefaultDevsimHome());
    system::Registry registry(system::DefaultRegistryDirectory());
    devsim::DetachedStarter starter;
    devsim::DevsimCli cli(store, registry, starter, std::cout, std::cerr);
    return cli.Run(args);
}
