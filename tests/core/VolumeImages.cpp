#include "tests/core/VolumeImages.h"

std::unique_ptr<nomer::test::ScratchFolder> VolumeImages::folder_;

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
    make("exfat.img", "8M", "mkfs.exfat \"$F\" && tune.exfat -I 0x1234abcd \"$F\"");
    make("ntfs.img", "8M", "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\"");
    make("ntfs-half.img", "8M",
         "mkntfs -F -Q -q \"$F\" && ntfslabel --new-serial=0123456789ABCDEF \"$F\" && "
         "ntfslabel --new-half-serial=FEDCBA98 \"$F\"");
    make("ext4.img", "8M", "mkfs.ext4 -q -F -U 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \"$F\"");
    make("btrfs.img", "16M", "mkfs.btrfs -q -f --mixed -U 9b2c7d1e-5a3f-4e6b-8c0d-1f2e3a4b5c6d \"$F\"");
    make("xfs.img", "300M", "mkfs.xfs -q -f -m uuid=11111111-2222-3333-4444-5555aabbccdd \"$F\"");
    // ext4 with a stale iso9660 signature in two blocks it leaves free: libblkid sees both.
    make("ambivalent.img", "8M",
         "mkfs.ext4 -q -F -b 4096 -N 16 -O ^resize_inode,^has_journal -U 3f2504e0-4f89-41d3-9a0c-0305e82c3301 \"$F\" "
         "&& printf '\\001CD001\\001' | dd of=\"$F\" bs=1 seek=32768 conv=notrunc "
         "&& printf '\\377CD001\\001' | dd of=\"$F\" bs=1 seek=34816 conv=notrunc");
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
