/*
 * Forwards the reading to RootVolumeSerial with default SystemPaths and the caller's limiter.
 */
#include "core/SerialNumber.h"

#include "core/RootVolume.h"

namespace nomer {

std::uint32_t DriveCSerialNumber(LimitedLookup& slowSources)
{
    return RootVolumeSerial(SystemPaths{}, slowSources);
}

} // namespace nomer
