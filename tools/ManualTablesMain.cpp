// veltrano-manual-tables: what scripts/build-manual.sh writes into the
// manual's controls table. A build-time helper, never installed.
#include "tools/ManualTables.h"

#include <iostream>

int main()
{
    std::cout << ManualTables::controls();
    return std::cout.good() ? 0 : 1;
}
