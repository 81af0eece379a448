#include "bench/find/picture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace find_bench {
namespace {

struct Rgb {
    int width_px = 0;
    int height_px = 0;
    std::vector<std::uint8_t> bytes;
};

// The next number of a PPM header, past white space and comments.
int read_header_number(std::istream& in) {
    for (int c = in.peek(); in && (std::isspace(c) || c == '#'); c = in.peek()) {
        if (c == '#') {
            in.ignore(1 << 20, '\n');
        } else {
            in.get();
        }
    }
    int number = -1;
    in >> number;
    return number;
}

// Reads a binary PPM of maximum value 255, as ImageMagick writes it.
std::optional<Rgb> read_ppm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    Rgb image;
    image.width_px = read_header_number(in);
    image.height_px = read_header_number(in);
    const int max_value = read_header_number(in);
    if (!in || magic[0] != 'P' || magic[1] != '6' || max_value != 255 || image.width_px <= 0 ||
        image.height_px <= 0) {
        return std::nullopt;
    }
    in.get();  // the one white-space byte before the pixels
    image.bytes.resize(static_cast<std::size_t>(image.width_px) * image.height_px * 3);
    in.read(reinterpret_cast<char*>(image.bytes.data()),
            static_cast<std::streamsize>(image.bytes.size()));
    if (!in) return std::nullopt;
    return image;
}

// A picture that is mostly one colour, of very few colours, or of rows or
// columns that hardly change tells a finder nothing about its width: such a
// cut is made again.
bool looks_like_a_picture(const std::vector<std::uint16_t>& words, int width_px) {
    std::map<std::uint16_t, std::size_t> counts;
    for (std::uint16_t word : words) ++counts[word];
    std::size_t most = 0;
    for (const auto& [word, count] : counts) most = std::max(most, count);
    const std::size_t width = static_cast<std::size_t>(width_px);
    std::size_t across = 0, down = 0;
    for (std::size_t i = 1; i < words.size(); ++i) {
        if (i % width != 0 && words[i] != words[i - 1]) ++across;
        if (i >= width && words[i] != words[i - width]) ++down;
    }
    return counts.size() >= 4 && most * 4 <= words.size() * 3 && across * 20 >= words.size() &&
           down * 20 >= words.size();
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::uint16_t colour_word_of_rgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint16_t>((red >> 3) | ((green >> 3) << 5) | ((blue >> 3) << 10));
}

bool write_ppm(const std::string& path, int width_px, int height_px,
               const std::vector<std::uint16_t>& words) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "P6\n" << width_px << ' ' << height_px << "\n255\n";
    for (std::uint16_t word : words) {
        const char rgb[3] = {static_cast<char>((word & 31) * 8),
                             static_cast<char>(((word >> 5) & 31) * 8),
                             static_cast<char>(((word >> 10) & 31) * 8)};
        out.write(rgb, 3);
    }
    out.close();
    return static_cast<bool>(out);
}

std::optional<Picture> make_picture(const std::vector<PictureSource>& sources,
                                    const PictureRequest& request, RandomStream& random,
                                    const std::string& scratch) {
    const double aspect = static_cast<double>(request.width_px) / request.height_px;
    std::optional<Picture> last;
    for (int attempt = 0; attempt < 40; ++attempt) {
        // A cut of about the request's aspect (stretched at most twice
        // either way) that fits the source, a random share of the largest
        // from a third up, at a random place. A cut that would have to grow
        // more than three times is tried again, in another source: a picture
        // blown up from a few pixels is a few stripes, whose width no one
        // can tell.
        const PictureSource& source =
            sources[static_cast<std::size_t>(random.below(static_cast<int>(sources.size())))];
        const double cut_aspect = aspect * std::exp2(2 * random.unit() - 1);
        const double widest = std::min<double>(source.width_px, source.height_px * cut_aspect);
        const double share = 0.34 + 0.66 * random.unit();
        const int cut_width = std::max(1, static_cast<int>(widest * share));
        const int cut_height =
            std::clamp(static_cast<int>(cut_width / cut_aspect), 1, source.height_px);
        if (request.width_px > 3 * cut_width || request.height_px > 3 * cut_height) continue;
        const int left = static_cast<int>(random.between(0, source.width_px - cut_width));
        const int top = static_cast<int>(random.between(0, source.height_px - cut_height));
        const std::string cut = std::to_string(cut_width) + "x" + std::to_string(cut_height) + "+" +
                                std::to_string(left) + "+" + std::to_string(top);
        const std::string size =
            std::to_string(request.width_px) + "x" + std::to_string(request.height_px);

        std::string command = "convert " + quoted(source.input) + " -crop " + cut +
                              " +repage -resize " + quoted(size + "!");
        std::string made =
            source.input.substr(source.input.find_last_of('/') + 1) + " " + cut + " to " + size;
        if (request.kind == PictureKind::indexed) {
            const bool dithered = request.dither == Dither::floyd_steinberg;
            command += dithered ? " -dither FloydSteinberg" : " +dither";
            command += " -colors " + std::to_string(request.most_colours);
            made += ", " + std::to_string(request.most_colours) + " colours" +
                    (dithered ? " dithered" : "");
        }
        command += " -depth 8 " + quoted("ppm:" + scratch);
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "ImageMagick failed: %s\n", command.c_str());
            return std::nullopt;
        }
        const std::optional<Rgb> rgb = read_ppm(scratch);
        if (!rgb || rgb->width_px != request.width_px || rgb->height_px != request.height_px) {
            std::fprintf(stderr, "ImageMagick wrote no %dx%d picture: %s\n", request.width_px,
                         request.height_px, command.c_str());
            return std::nullopt;
        }

        Picture picture{.kind = request.kind,
                        .width_px = request.width_px,
                        .height_px = request.height_px,
                        .description = made};
        picture.words.reserve(rgb->bytes.size() / 3);
        for (std::size_t i = 0; i < rgb->bytes.size(); i += 3) {
            picture.words.push_back(
                colour_word_of_rgb(rgb->bytes[i], rgb->bytes[i + 1], rgb->bytes[i + 2]));
        }
        const bool good = looks_like_a_picture(picture.words, picture.width_px);
        last = std::move(picture);
        if (good) break;
    }
    return last;
}

}  // namespace find_bench
