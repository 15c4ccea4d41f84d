#include "core/SerialNumber.h"

#include "core/RootVolume.h"

namespace nomer {

std::uint32_t DriveCSerialNumber()
{
    return RootVolumeSerial(SystemPaths{});
}

} // namespace nomer
