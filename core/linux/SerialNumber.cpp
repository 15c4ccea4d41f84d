#include "core/SerialNumber.h"

#include "core/linux/LimitedLookup.h"
#include "core/linux/RootVolume.h"

namespace nomer {

struct DriveCSerialReader::Sources {
    LimitedLookup slowSources;
};

DriveCSerialReader::DriveCSerialReader() : sources_(std::make_shared<Sources>())
{
}

SerialText DriveCSerialReader::operator()() const
{
    return FormatVolumeSerial(RootVolumeSerial(SystemPaths{}, sources_->slowSources));
}

} // namespace nomer
