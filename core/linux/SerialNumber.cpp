/*
 * Reads the root volume's serial using the default system paths.
 */
#include "core/SerialNumber.h"

#include "core/linux/RootVolume.h"

namespace nomer {

std::uint32_t DriveCSerialNumber(LimitedLookup& slowSources)
{
    return RootVolumeSerial(SystemPaths{}, slowSources);
}

} // namespace nomer
