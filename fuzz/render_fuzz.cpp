// The dithers and the conversion for the display with any sizes (zero and
// negative included) and any pixels, at every supported depth.
#include "FuzzInput.h"

#include "platform/display/Display.h"
#include "platform/gdi/Gdi.h"
#include "render/DeviceBitmap.h"

#include <cstdlib>
#include <vector>

namespace {
constexpr int kDepths[] = {8, 15, 16, 24, 32};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = in.Range(-3, 40);
    const int height = in.Range(-3, 40);
    const int depth = kDepths[in.Range(0, 4)];
    const int which = in.Range(0, 4);
    // Zero unless both sides are positive, so a negative side is never turned into a huge unsigned
    // size; the buffer is then null, while the sizes still go to the called function as they are.
    const std::size_t count =
        width > 0 && height > 0 ? std::size_t(width) * std::size_t(height) : 0;
    std::vector<DibPixel> pixels(count);
    for (DibPixel& p : pixels)
        p = in.Read<std::uint32_t>();
    DibPixel* buffer = pixels.empty() ? nullptr : pixels.data();

    switch (which) {
    case 0:
        // Leaves six levels a channel, 0, 51, 102 and so on up to 255, so each colour byte must
        // divide by 51.
        DitherToCube(buffer, width, height);
        for (DibPixel p : pixels)
            for (int shift : {0, 8, 16})
                FUZZ_CHECK(((p >> shift) & 0xFF) % 51 == 0);
        break;
    case 1:
        DitherTo555(buffer, width, height);
        break;
    case 2: {
        std::uint8_t cube[216];
        for (int i = 0; i < 216; ++i)
            cube[i] = std::uint8_t(i);
        // Rows may be up to three bytes wider than the image; pixel (x, y) then lies at y * stride
        // + x.
        const std::size_t stride = width > 0 ? std::size_t(width) + in.Range(0, 3) : 1;
        // 255 is no valid index, so a pixel left unwritten fails the check against 216.
        std::vector<std::uint8_t> rows(height > 0 ? stride * std::size_t(height) : 0, 0xFF);
        if (count > 0) {
            DitherToCubeIndices(buffer, width, height, in.Flag(), rows.data(), stride, cube);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    FUZZ_CHECK(rows[std::size_t(y) * stride + std::size_t(x)] < 216);
        }
        break;
    }
    default: {
        if (platform::display::Depth() != depth)
            platform::display::SetDepth(depth);
        HDC dc = CreateCompatibleDC(nullptr);
        FUZZ_CHECK(dc != nullptr);
        // Counted once the DC exists and compared before it goes, so an object left behind by the
        // conversion shows as a difference.
        const int before = GdiLiveTotal();
        if (which == 3) {
            const int bits = ConvertForDisplay(buffer, width, height, dc);
            FUZZ_CHECK(count == 0 ? bits == 0 : (bits == 16 || bits == 32));
        } else {
            HBITMAP bitmap = CreateDeviceBitmap(buffer, width, height, dc);
            // A bitmap is required exactly when there are pixels.
            FUZZ_CHECK((bitmap != nullptr) == (count > 0));
            if (bitmap)
                FUZZ_CHECK(DeleteObject(bitmap) != FALSE);
        }
        FUZZ_CHECK(GdiLiveTotal() == before);
        DeleteDC(dc);
        break;
    }
    }
    return 0;
}
