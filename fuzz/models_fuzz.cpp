// The colour models and the read-out text with any doubles (NaN and the
// infinities included) and any model, channel and mode numbers: a defined
// result in range, never undefined behaviour. Typed read-out text of any
// bytes reads to a value in 0..1 or to an error, and every read-out's own
// text reads back to a value that shows the same text.
#include "FuzzInput.h"

#include "models/ColorModels.h"
#include "models/Readout.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {
bool InUnit(double x) {
    return x >= 0.0 && x <= 1.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int m = in.Read<std::uint8_t>() < 240 ? in.Range(0, kModelCount - 1) : in.Read<int>();
    const bool known = m >= 0 && m < kModelCount;

    // Colour to model: every written value in 0..1; nothing for an unknown model.
    const PackedColor color = in.Read<std::uint32_t>();
    const bool withBlack = in.Flag();
    ChannelValues values;
    for (int i = 0; i < 4; ++i)
        values[i] = -7.0;
    RgbToModel(color, &values, m, withBlack);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(known ? InUnit(values[i]) : values[i] == -7.0);
    FUZZ_CHECK(known && m == kModelCmyk && withBlack ? InUnit(values[3]) : values[3] == -7.0);
    ChannelTriple triple;
    for (int i = 0; i < 3; ++i)
        triple[i] = -7.0;
    RgbToModel(color, &triple, m, withBlack);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(known ? InUnit(triple[i]) : triple[i] == -7.0);
    RgbToModel(color, static_cast<ChannelValues*>(nullptr), m, withBlack);
    RgbToModel(color, static_cast<ChannelTriple*>(nullptr), m, withBlack);

    // Model to colour from any doubles: bits 24..31 stay zero.
    ChannelTriple t;
    for (int i = 0; i < 3; ++i)
        t[i] = in.Read<double>();
    DibPixel pixel = 0xDEADBEEFu;
    ModelToRgb(t, &pixel, m);
    FUZZ_CHECK(known ? pixel <= 0xFFFFFFu : pixel == 0xDEADBEEFu);
    ModelToRgb(t, nullptr, m);
    FUZZ_CHECK(HexconeToRgb(t[0], t[1], t[2]) <= 0xFFFFFFu);
    FUZZ_CHECK(HlsToRgb(t[0], t[1], t[2]) <= 0xFFFFFFu);
    const double component = HlsComponent(t[0], t[1], t[2]);
    (void)component;

    // Channel assignments: always three different channels.
    const ChannelAssignment a = AssignmentFor(m, in.Read<int>());
    FUZZ_CHECK(a.strip >= 0 && a.strip < 3 && a.horizontal >= 0 && a.horizontal < 3 &&
               a.vertical >= 0 && a.vertical < 3 && a.strip != a.horizontal &&
               a.strip != a.vertical && a.horizontal != a.vertical);

    // Read-outs: either text or an untouched string and false.
    const double v = in.Read<double>();
    const double scale = in.Read<double>();
    const double offset = in.Read<double>();
    const int unit = in.Read<std::uint8_t>() < 200 ? in.Range(0, 3) : in.Read<int>();
    const int angle = in.Read<std::uint8_t>() < 200 ? in.Range(0, 1) : in.Read<int>();
    std::string text = "unchanged";
    if (FormatReadout(v, scale, offset, unit, angle, &text))
        FUZZ_CHECK(!text.empty() && text.size() < 512 && text != "unchanged");
    else
        FUZZ_CHECK(text == "unchanged");
    FormatReadout(v, scale, offset, unit, angle, nullptr);
    // The catalogue's own scales with the channel values just computed.
    if (known) {
        const ModelDescriptor& d = g_modelTable[m];
        for (int i = 0; i < 4; ++i) {
            std::string s;
            const double x = i < 3 ? triple[i] : values[3];
            if (std::isfinite(x))
                FUZZ_CHECK(FormatReadout(InUnit(x) ? x : 0.0, d.absoluteScale[i],
                                         d.absoluteOffset[i], unit & 3, angle & 1, &s));
            double back = -7.0;
            if (!s.empty()) {
                FUZZ_CHECK(ParseReadout(s, d.absoluteScale[i], d.absoluteOffset[i], unit & 3,
                                        angle & 1, &back) == ReadoutInput::kOk);
                std::string again;
                FUZZ_CHECK(FormatReadout(back, d.absoluteScale[i], d.absoluteOffset[i],
                                         unit & 3, angle & 1, &again) &&
                           again == s);
            }
        }
    }

    // Typed text: a value in 0..1, or an error and the value untouched.
    const std::string typed = in.Rest();
    double typedValue = -7.0;
    const ReadoutInput r = ParseReadout(typed, scale, offset, unit, angle, &typedValue);
    FUZZ_CHECK(r == ReadoutInput::kOk ? InUnit(typedValue) : typedValue == -7.0);
    if (known) {
        const ModelDescriptor& d = g_modelTable[m];
        for (int i = 0; i < 3; ++i) {
            double w = -7.0;
            if (ParseReadout(typed, d.absoluteScale[i], d.absoluteOffset[i], unit & 3, angle & 1,
                             &w) == ReadoutInput::kOk)
                FUZZ_CHECK(InUnit(w));
            else
                FUZZ_CHECK(w == -7.0);
        }
    }
    return 0;
}
