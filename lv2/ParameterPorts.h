#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace tolvane::lv2
{

// The parameters as the host's control ports. The host owns a port's value; the plug-in takes it when it
// names another value of the parameter than the last one taken, starting from the default the plug-in
// declares, which hosts give it. So a port the host leaves alone does not undo a restored state, such as one
// saved before the parameters were ports, while a port the host sets, along with a restore or at any time, is
// applied. Values are compared on the parameter's steps: a host saves a port it left alone in its own float
// formatting (lilv's eight decimals read 0.099999994 back as 0.09999999), which names the same value.
// What each port stands for, as the parameter's normalised value, is kept for the interface's thread, which
// writes back what the host does not know (PortWriteBack).
class ParameterPorts
{
  public:
    // defaults: what each port at its declared default names, as the parameter's normalised value.
    explicit ParameterPorts(std::vector<float> defaults)
        : ports(defaults.size(), nullptr), taken(std::move(defaults)),
          hostHolds(new std::atomic<float>[taken.size()])
    {
        for (std::size_t index = 0; index < taken.size(); ++index)
            hostHolds[index].store(std::numeric_limits<float>::quiet_NaN());
    }

    std::size_t count() const noexcept { return taken.size(); }

    void connect(std::size_t index, const float* port) noexcept
    {
        if (index < taken.size())
            ports[index] = port;
    }

    // Audio thread. apply(index, plainValue) sets the parameter and returns its normalised value after;
    // normalise(index, plainValue) returns the normalised value the parameter would hold for that value, on
    // its steps.
    template <typename Apply, typename Normalise> void take(Apply&& apply, Normalise&& normalise) noexcept
    {
        for (std::size_t index = 0; index < taken.size(); ++index)
        {
            if (ports[index] == nullptr)
                continue;

            const auto value = *ports[index];

            if (!std::isfinite(value))
                continue;

            const auto named = normalise(index, value);

            if (named != taken[index])
            {
                taken[index] = named;
                hostHolds[index].store(apply(index, value));
            }
            else if (std::isnan(hostHolds[index].load()))
            {
                hostHolds[index].store(named);
            }
        }
    }

    // Any thread: the normalised value the host's port stands for, NaN while the plug-in has not run.
    float heldByHost(std::size_t index) const noexcept { return hostHolds[index].load(); }

  private:
    std::vector<const float*> ports;
    std::vector<float> taken; // what the port last taken named, normalised
    std::unique_ptr<std::atomic<float>[]> hostHolds;
};

// The interface's side: tells the host, once, each value the plug-in holds that its port does not, such as a
// knob moved in the editor or a restored state. Runs on the interface's thread only.
class PortWriteBack
{
  public:
    explicit PortWriteBack(std::size_t count)
        : lastHeldByHost(count, std::numeric_limits<float>::quiet_NaN()),
          known(count, std::numeric_limits<float>::quiet_NaN())
    {
    }

    // current(index) is the parameter's normalised value; write(index, normalisedValue) tells the host.
    template <typename Current, typename Write>
    void update(const ParameterPorts& ports, Current&& current, Write&& write)
    {
        for (std::size_t index = 0; index < known.size(); ++index)
        {
            const auto held = ports.heldByHost(index);

            // Until the plug-in has taken the port, what the host holds is not known.
            if (std::isnan(held))
                continue;

            if (held != lastHeldByHost[index])
                lastHeldByHost[index] = known[index] = held;

            const auto now = current(index);

            if (now != known[index])
            {
                write(index, now);
                known[index] = now;
            }
        }
    }

  private:
    std::vector<float> lastHeldByHost;
    std::vector<float> known;
};

} // namespace tolvane::lv2
