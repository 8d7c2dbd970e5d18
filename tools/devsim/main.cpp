// tervane-devsim: drives the simulated device (see README.md).
#include "devsim_cli.h"
#include "device_store.h"
#include "process_starter.h"
#include "system/registry.h"

#include <iostream>

int main(int argc, char** argv)
{
    using namespace tervane;
    devsim::DeviceStore store(devsim::DefaultDevsimHome());
    system::Registry registry(system::DefaultRegistryDirectory());
    devsim::DetachedStarter starter;
    devsim::DevsimCli cli(store, registry, starter, std::cout, std::cerr);
    return cli.Run(std::vector<std::string>(argv + 1, argv + argc));
}
