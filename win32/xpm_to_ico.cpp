// Build-time helper, run on the build machine: turns the icon's XPM into a 32 x 32, 16-colour .ico with the
// standard Windows palette and no transparent pixel. Usage: xpm_to_ico ICON.xpm ICON.ico
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Size = 32;
// The 16 colours of Windows' standard palette, as red, green, blue.
constexpr std::array<std::uint32_t, 16> Palette = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The quoted strings of an XPM file, in order.
std::vector<std::string> QuotedStrings(std::istream& input)
{
    std::vector<std::string> strings;
    std::string line;
    while (std::getline(input, line)) {
        const auto open = line.find('"');
        const auto close = line.rfind('"');
        if (open != std::string::npos && close > open)
            strings.push_back(line.substr(open + 1, close - open - 1));
    }
    return strings;
}

void Put(std::string& out, std::uint32_t value, int bytes)
{
    for (int index = 0; index < bytes; ++index)
        out.push_back(static_cast<char>((value >> (8 * index)) & 0xFF));
}

} // namespace

int main(int argumentCount, char** arguments)
{
    if (argumentCount != 3)
        return 2;
    std::ifstream xpm(arguments[1]);
    const std::vector<std::string> strings = QuotedStrings(xpm);
    if (strings.empty())
        return 1;
    int width = 0, height = 0, colours = 0, charsPerPixel = 0;
    std::istringstream(strings[0]) >> width >> height >> colours >> charsPerPixel;
    if (width != Size || height != Size || charsPerPixel != 1 || static_cast<int>(strings.size()) < 1 + colours + Size)
        return 1;
    std::map<char, int> index;
    for (int colour = 0; colour < colours; ++colour) {
        const std::string& entry = strings[1 + colour];
        const auto hash = entry.find('#');
        if (hash == std::string::npos)
            return 1;
        const std::uint32_t rgb = static_cast<std::uint32_t>(std::stoul(entry.substr(hash + 1, 6), nullptr, 16));
        int found = -1;
        for (int candidate = 0; candidate < 16; ++candidate)
            if (Palette[candidate] == rgb)
                found = candidate;
        if (found < 0) {
            std::fprintf(stderr, "colour #%06X is not in the 16-colour palette\n", rgb);
            return 1;
        }
        index[entry[0]] = found;
    }

    constexpr int XorRowBytes = Size / 2; // 4 bits a pixel, already a multiple of 4 bytes
    constexpr int AndRowBytes = 4;        // 1 bit a pixel, padded to 4 bytes
    constexpr int ImageBytes = 40 + 16 * 4 + XorRowBytes * Size + AndRowBytes * Size;
    std::string out;
    Put(out, 0, 2), Put(out, 1, 2), Put(out, 1, 2); // icon directory: one image
    out.push_back(Size), out.push_back(Size), out.push_back(16), out.push_back(0);
    Put(out, 1, 2), Put(out, 4, 2), Put(out, ImageBytes, 4), Put(out, 22, 4);
    Put(out, 40, 4), Put(out, Size, 4), Put(out, Size * 2, 4); // the height counts the mask too
    Put(out, 1, 2), Put(out, 4, 2), Put(out, 0, 4), Put(out, XorRowBytes * Size + AndRowBytes * Size, 4);
    Put(out, 0, 4), Put(out, 0, 4), Put(out, 16, 4), Put(out, 0, 4);
    for (const std::uint32_t rgb : Palette) // little-endian 0x00RRGGBB: blue, green, red, 0
        Put(out, rgb, 4);
    for (int row = Size - 1; row >= 0; --row) { // rows bottom-up
        const std::string& pixels = strings[1 + colours + row];
        for (int column = 0; column < Size; column += 2)
            out.push_back(static_cast<char>(index.at(pixels[column]) << 4 | index.at(pixels[column + 1])));
    }
    out.append(AndRowBytes * Size, '\0'); // every pixel opaque
    std::ofstream ico(arguments[2], std::ios::binary);
    ico.write(out.data(), static_cast<std::streamsize>(out.size()));
    return ico ? 0 : 1;
}
