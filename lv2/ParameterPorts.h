#pragma once

#include <atomic>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

namespace tolvane::lv2
{

// The parameters as the host's control ports. The host owns a port's value; the plug-in takes it when it
// changes. After a state restore the ports may still hold what the host had before, so the next run takes
// them as they stand without applying them: the restored state wins until the host moves a port.
// What each port stands for, as the parameter's normalised value, is kept for the interface's thread, which
// writes back what the host does not know (PortWriteBack).
class ParameterPorts
{
  public:
    explicit ParameterPorts(std::size_t count)
        : ports(count, nullptr), taken(count, std::numeric_limits<float>::quiet_NaN()),
          hostHolds(new std::atomic<float>[count]), size(count)
    {
        for (std::size_t index = 0; index < count; ++index)
            hostHolds[index].store(std::numeric_limits<float>::quiet_NaN());
    }

    std::size_t count() const noexcept { return size; }

    void connect(std::size_t index, const float* port) noexcept
    {
        if (index < size)
            ports[index] = port;
    }

    void restored() noexcept { takeAsTheyStand.store(true); }

    // Audio thread. apply(index, plainValue) sets the parameter and returns its normalised value after;
    // normalise(index, plainValue) returns what the parameter would hold for that value.
    template <typename Apply, typename Normalise> void take(Apply&& apply, Normalise&& normalise) noexcept
    {
        const auto standing = takeAsTheyStand.exchange(false);

        for (std::size_t index = 0; index < size; ++index)
        {
            if (ports[index] == nullptr)
                continue;

            const auto value = *ports[index];

            // A first value is never equal to the NaN it replaces.
            if (!std::isfinite(value) || (value == taken[index] && !standing))
                continue;

            taken[index] = value;
            hostHolds[index].store(standing ? normalise(index, value) : apply(index, value));
        }
    }

    // Any thread: the normalised value the host's port stands for, NaN while the plug-in has not run.
    float heldByHost(std::size_t index) const noexcept { return hostHolds[index].load(); }

  private:
    std::vector<const float*> ports;
    std::vector<float> taken;
    std::unique_ptr<std::atomic<float>[]> hostHolds;
    std::size_t size;
    std::atomic<bool> takeAsTheyStand{false};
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
