// tervane-link: the connection manager for a real device (see the README's "A real device").
#include "link/link_cli.h"

#include <iostream>

int main(int argc, char** argv)
{
    return tervane::link::RunLinkCli({argv + 1, argv + argc}, std::cout, std::cerr);
}
