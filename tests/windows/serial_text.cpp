// Prints the serial number of drive C: as the program shows it, or the error it would show.
#include "core/Error.h"
#include "core/SerialNumber.h"

#include <cstdio>

int main()
{
    try {
        std::printf("%s\n", nomer::DriveCSerialText().c_str());
        return 0;
    } catch (const nomer::Error& error) {
        std::printf("%s\n", error.what());
        return 1;
    }
}
