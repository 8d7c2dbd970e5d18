#include "engine/conversion_hand_off.h"

#include "engine/run_observer.h"
#include "engine/transfer.h"

namespace tervane::engine {

bool HandOffConverter::Convert(const std::string& filterId, const std::string& src,
                               const std::string& dst, bool controlMessage)
{
    ConversionHandOff handOff;
    handOff.Source = src;
    handOff.Dest = dst;
    handOff.FilterId = filterId;
    handOff.QuietMessages = controlMessage;
    m_observer.StartConversion(handOff);
    // The front end works on the files until it reports Done, so the run must not go on (and
    // delete its staging files) earlier, not even when asked to stop.
    while (!handOff.Done.load())
        SafeWait(kPollMs, m_sleeper);
    return handOff.Succeeded.load();
}

} // namespace tervane::engine
