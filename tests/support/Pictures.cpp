#include "tests/support/Pictures.h"

#include "core/NumberFont.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>

namespace nomer::test {

NumberPicture ReferencePicture(std::string_view text, double pixelRatio)
{
    NumberPicture picture(DevicePixels(DesignedPictureWidth, pixelRatio),
                          DevicePixels(DesignedPictureHeight, pixelRatio));
    FillPicture(picture);
    if (!text.empty()) {
        NumberFont font(DesignPixelsPerInch * pixelRatio);
        DrawNumber(picture, font, SerialText(text), DevicePixels(NumberTop, pixelRatio));
    }
    return picture;
}

bool SamePixels(const NumberPicture& a, const NumberPicture& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Data(), a.Data() + static_cast<std::size_t>(a.Stride()) * a.Height(), b.Data());
}

void WritePpm(const std::filesystem::path& path, const NumberPicture& picture)
{
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << picture.Width() << " " << picture.Height() << "\n255\n";
    file.write(reinterpret_cast<const char*>(picture.Data()),
               static_cast<std::streamsize>(picture.Stride()) * picture.Height());
    if (!file.flush())
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace nomer::test
