#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

// While it lives, the process may map only a quarter of a gigabyte more than it had mapped when it was made:
// an allocation of anything near what a damaged count claims fails then, as it would on a full machine.
// bounded() is false when the bound could not be set.
class BoundedAddressSpace
{
  public:
    BoundedAddressSpace()
    {
        std::ifstream status("/proc/self/status");
        unsigned long long usedKiB = 0;
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                usedKiB = std::stoull(line.substr(7));
        if (usedKiB == 0 || getrlimit(RLIMIT_AS, &previous) != 0)
            return;
        const rlimit bound{static_cast<rlim_t>((usedKiB + kHeadroomKiB) * 1024), previous.rlim_max};
        isBounded = setrlimit(RLIMIT_AS, &bound) == 0;
    }

    ~BoundedAddressSpace()
    {
        if (isBounded)
            setrlimit(RLIMIT_AS, &previous);
    }

    BoundedAddressSpace(const BoundedAddressSpace&) = delete;
    BoundedAddressSpace& operator=(const BoundedAddressSpace&) = delete;

    bool bounded() const { return isBounded; }

  private:
    static constexpr unsigned long long kHeadroomKiB = 256 * 1024;
    rlimit previous{};
    bool isBounded = false;
};
