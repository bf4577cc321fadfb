/*
 * Checks and reads the files pack takes from its folder. A picture goes through read_inside, which
 * settles its path and size, then through a comparison of its header with the manifest's box, and
 * only then to the decoder. Planning asks for sizes without opening a file, and the last function
 * holds the folder's listing against the manifest's names. No state is kept between calls: ctx is
 * only read, and its dir_real must already be the folder's resolved path.
 */
#include "tools/morvel_tool/pack_folder_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

namespace packing {

bool read_inside(const PackContext& ctx, const std::string& name, std::size_t max, Bytes& out,
                 std::string& error) {
    const std::string shown = fmt::format("{}/{}", ctx.options.dir, name);
    const std::string full = ctx.dir_real + "/" + name;
    char resolved[PATH_MAX];
    if (::realpath(full.c_str(), resolved) == nullptr) {
        error = fmt::format("{}: {}", shown, std::strerror(errno));
        return false;
    }
    const std::string real = resolved;
    // The slash belongs to the prefix compared: with the folder /a/b, the path /a/bc/x.png would
    // otherwise pass as inside it.
    if (real.compare(0, ctx.dir_real.size() + 1, ctx.dir_real + "/") != 0) {
        error = fmt::format("{}: leads out of {} (a symbolic link)", shown, ctx.options.dir);
        return false;
    }
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; fstat on the
    // open descriptor then turns down what isn't a regular file.
    const int fd = ::open(resolved, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = fmt::format("{}: {}", shown, fd < 0 ? std::strerror(errno) : "not a regular file");
        if (fd >= 0) {
            ::close(fd);
        }
        return false;
    }
    // Compared before the buffer is sized, so a file over the limit costs no memory.
    if (static_cast<std::uint64_t>(st.st_size) > max) {
        error = fmt::format("{}: {} bytes, more than the {} accepted", shown, st.st_size, max);
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    // read may give fewer bytes than asked for, so it is called until the buffer is full; a call
    // interrupted by a signal is repeated.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // A file that shrank after fstat leaves got short of the size: the cut drops the zeros resize
    // put there.
    out.resize(got);
    return true;
}

bool read_picture(const PackContext& ctx, const ManifestFrame& listed, bool mask,
                  PngPicture& picture, std::string& error) {
    const std::string& name = mask ? listed.mask : listed.file;
    Bytes bytes;
    if (!read_inside(ctx, name, MAX_PNG_FILE_BYTES, bytes, error)) {
        return false;
    }
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // A header that can't be read is left for the decoder below to judge. The box is compared as
    // the picture is stored, before listed_frame turns a transposed one.
    if (png_header_size(bytes.data(), bytes.size(), width, height) &&
        (width != static_cast<std::uint32_t>(listed.width) ||
         height != static_cast<std::uint32_t>(listed.height))) {
        error = mask
                    ? fmt::format("{}/{}: the mask is {}x{}, but its frame is {}x{}",
                                  ctx.options.dir, name, width, height, listed.width, listed.height)
                    : fmt::format("{}/{}: the image is {}x{}, but manifest.json gives shape {} "
                                  "frame {} a box of {}x{} (width, height)",
                                  ctx.options.dir, name, width, height, listed.shape, listed.frame,
                                  listed.width, listed.height);
        return false;
    }
    std::string why;
    if (!decode_png_picture(bytes.data(), bytes.size(), picture, why)) {
        error = fmt::format("{}/{}: {}", ctx.options.dir, name, why);
        return false;
    }
    return true;
}

std::size_t file_size_inside(const PackContext& ctx, const std::string& name) {
    struct stat st {};
    // A frame without a mask has an empty name, and the path would then be the folder itself.
    if (name.empty() || ::stat((ctx.dir_real + "/" + name).c_str(), &st) != 0) {
        return 0;
    }
    // Capped at the limit read_picture sets, so entry_cost doesn't reckon with bytes that are
    // never read.
    return std::min<std::size_t>(static_cast<std::size_t>(st.st_size), MAX_PNG_FILE_BYTES);
}

void warn_unlisted_pictures(const PackContext& ctx) {
    std::set<std::string> named;
    for (const ManifestFrame& frame : ctx.manifest.frames) {
        named.insert(frame.file);
        named.insert(frame.mask);
    }
    std::vector<std::string> unlisted;
    std::error_code ec;
    // Given ec, a folder that can't be opened yields the end iterator and the loop is skipped.
    // Subfolders aren't entered.
    for (const auto& item : std::filesystem::directory_iterator(ctx.dir_real, ec)) {
        const std::string name = item.path().filename().string();
        std::string ending = item.path().extension().string();
        // Lower-cased so that .PNG counts too; the unsigned char matters because tolower is
        // undefined for negative values.
        std::transform(ending.begin(), ending.end(), ending.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ending == ".png" && named.count(name) == 0) {
            unlisted.push_back(name);
        }
    }
    // A directory is listed in no set order; sorting makes the warnings the same from run to run.
    std::sort(unlisted.begin(), unlisted.end());
    constexpr std::size_t SHOWN = 10;
    for (std::size_t i = 0; i < unlisted.size() && i < SHOWN; ++i) {
        report_warning(ctx.io, fmt::format("{}/{} is not in manifest.json: it is not packed",
                                           shown_name(ctx.options.dir), shown_name(unlisted[i])));
    }
    // With 13 unlisted files, 10 are named above and this line tells of the other 3.
    if (unlisted.size() > SHOWN) {
        report_warning(ctx.io, fmt::format("and {} other PNG files of {} are not in "
                                           "manifest.json",
                                           unlisted.size() - SHOWN, shown_name(ctx.options.dir)));
    }
}

} // namespace packing
