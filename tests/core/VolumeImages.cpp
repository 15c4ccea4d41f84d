#include "tests/core/VolumeImages.h"

#include <algorithm>
#include <fstream>
#include <vector>

std::unique_ptr<nomer::test::ScratchFolder> VolumeImages::folder_;

namespace {

using Bytes = std::vector<std::uint8_t>;

bool WriteAt(const std::string& path, std::size_t offset, const Bytes& bytes)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(offset));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.good();
}

// The value's size bytes at bytes[at], least significant first.
void PutLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t size)
{
    for (std::size_t index = 0; index < size; ++index)
        bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

// ISO 9660's "both-byte order": little-endian, then the same big-endian.
void PutBothEndian(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t size)
{
    PutLittleEndian(bytes, at, value, size);
    for (std::size_t index = 0; index < size; ++index)
        bytes[at + 2 * size - 1 - index] = static_cast<std::uint8_t>(value >> (8 * index));
}

// The serial number as exFAT stores it, at byte 100 of the main and of the backup boot sector, little-endian
// whatever the host's byte order (tune.exfat writes the host's); each boot region's checksum made afresh, which
// libblkid and the kernel check.
bool SetExfatSerial(const std::string& path, std::uint32_t serial)
{
    Bytes volume = nomer::test::ReadBytes(path);
    if (volume.size() < 512 || volume[108] < 9 || volume[108] > 12)
        return false;
    const std::size_t sector = std::size_t{1} << volume[108];
    for (const std::size_t region : {std::size_t{0}, 12 * sector}) {
        PutLittleEndian(volume, region + 100, serial, 4);
        std::uint32_t checksum = 0;
        for (std::size_t index = 0; index < 11 * sector; ++index)
            if (index != 106 && index != 107 && index != 112) // the volume flags and the percentage in use
                checksum = ((checksum & 1) ? 0x80000000u : 0) + (checksum >> 1) + volume[region + index];
        for (std::size_t at = region + 11 * sector; at < region + 12 * sector; at += 4)
            PutLittleEndian(volume, at, checksum, 4);
        if (!WriteAt(path, region, Bytes(volume.begin() + region, volume.begin() + region + 12 * sector)))
            return false;
    }
    return true;
}

// What an ISO 9660 volume once written on the disk leaves at sectors 16 to 18: its primary volume descriptor,
// the set's terminator and the root folder's "." entry, which points to itself (libblkid 2.42 checks that).
bool WriteStaleIso9660(const std::string& path)
{
    constexpr std::uint32_t Sector = 2048;
    constexpr std::uint32_t RootFolder = 18;
    Bytes self(34, 0);
    self[0] = 34;
    PutBothEndian(self, 2, RootFolder, 4);
    PutBothEndian(self, 10, Sector, 4); // the folder's length
    self[32] = 1;                       // its name's length; the name 0 is "."
    Bytes primary(Sector, 0);
    const std::string magic = "\001CD001\001";
    std::copy(magic.begin(), magic.end(), primary.begin());
    PutBothEndian(primary, 80, 20, 4);      // the volume's size in sectors
    PutBothEndian(primary, 128, Sector, 2); // the sector size
    std::copy(self.begin(), self.end(), primary.begin() + 156);
    const Bytes terminator = {0xFF, 'C', 'D', '0', '0', '1', 1};
    return WriteAt(path, 16 * Sector, primary) && WriteAt(path, 17 * Sector, terminator) &&
           WriteAt(path, RootFolder * Sector, self);
}

} // namespace

void VolumeImages::SetUpTestSuite()
{
    folder_ = std::make_unique<nomer::test::ScratchFolder>();
    const auto make = [](const std::string& name, const std::string& size, const std::string& commands) {
        const std::string path = (*folder_ / name).string();
        const std::string script = "truncate -s " + size + " '" + path + "' && " + commands;
        ASSERT_EQ(RunCommand("set -e; F='" + path + "'; " + script + " >/dev/null 2>&1"), 0) << script;
    };
    make("fat12.img", "2M", "mkfs.vfat -F 12 -i 1234ABCD \"$F\"");
    make("fat16.img", "20M", "mkfs.vfat -F 16 -i 1234ABCD \"$F\"");
    make("fat32.img", "40M", "mkfs.vfat -F 32 -i 1234ABCD \"$F\"");
    make("fat-zero.img", "2M", "mkfs.vfat -F 12 -i 00000000 \"$F\"");
    make("exfat.img", "8M", "mkfs.exfat \"$F\"");
    ASSERT_TRUE(SetExfatSerial(Image("exfat.img"), FatSerial)) << "exfat.img's serial";
    make("ntfs.img", "8M", "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\"");
    make("ntfs-half.img", "8M",
         "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\" && "
         "ntfslabel --new-half-serial=FEDCBA98 \"$F\"");
    make("ext4.img", "8M", "mkfs.ext4 -q -F -U 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \"$F\"");
    make("btrfs.img", "16M", "mkfs.btrfs -q -f --mixed -U 9b2c7d1e-5a3f-4e6b-8c0d-1f2e3a4b5c6d \"$F\"");
    make("xfs.img", "300M", "mkfs.xfs -q -f -m uuid=11111111-2222-3333-4444-5555aabbccdd \"$F\"");
    // ext4 with a stale iso9660 volume in blocks 8 and 9, which it leaves free: libblkid sees both.
    make("ambivalent.img", "8M",
         "mkfs.ext4 -q -F -b 4096 -N 16 -O ^resize_inode,^has_journal -U 3f2504e0-4f89-41d3-9a0c-0305e82c3301 "
         "\"$F\"");
    ASSERT_TRUE(WriteStaleIso9660(Image("ambivalent.img"))) << "ambivalent.img's iso9660 volume";
    make("zeros.img", "1M", "true");
}

void VolumeImages::TearDownTestSuite()
{
    folder_.reset();
}

std::string VolumeImages::Image(const std::string& name)
{
    return (*folder_ / name).string();
}
