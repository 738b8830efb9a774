/*
 * Checks the model catalogue, g_modelTabText and g_modelTable, against copies of its texts and
 * numbers written out below, so a deliberate change to an entry has to be made in both places. The
 * catalogue and both expected tables are indexed by the same model number, which makes row order
 * part of what is tested. Two tests compare the entries and the rules that tie their fields
 * together. The other two check that AssignmentFor turns a model and a strip channel into the axes
 * stored in that record, or into a fixed default.
 */
#include <gtest/gtest.h>

#include <string>

#include "models/ColorModels.h"

namespace {

// Row m of kTexts belongs to model number m. A row missing at the end would be filled with null
// pointers, which EXPECT_STREQ reports as different from a real text; one row too many does not
// compile.
struct ModelTexts {
    const char* tab;
    const char* label[4];
    const char* caption[3];
};

// The exact texts, double blanks included.
const ModelTexts kTexts[kModelCount] = {
    {"RGB", {"R -  &Red", "G - &Green", "B -  &Blue", ""}, {"Red", "Green", "Blue"}},
    {"CMY", {"C -  &Cyan", "M - &Magenta", "Y -  &Yellow", ""}, {"Cyan", "Magenta", "Yellow"}},
    {"CMYK",
     {"C -  &Cyan", "M - &Magenta", "Y -  &Yellow", "K - Blac&k"},
     {"Cyan", "Magenta", "Yellow"}},
    {"HSI",
     {"H -  &Hue", "S - &Saturation", "I -  &Intensity", ""},
     {"Hue", "Saturation", "Intensity"}},
    {"HLS",
     {"H -  &Hue", "L - &Lightness", "S -  &Saturation", ""},
     {"Hue", "Lightness", "Saturation"}},
    {"YUV",
     {"Y -  Luminance", "U -  Blue Chrominance", "V -  Red Chrominance", ""},
     {"Luminance", "Blue Chrominance", "Red Chrominance"}},
    {"YCbCr",
     {"Y -  Luminance", "Cb -  Blue Chrominance", "Cr -  Red Chrominance", ""},
     {"Luminance", "Blue Chrominance", "Red Chrominance"}},
    {"YIQ",
     {"Y -  Luminance", "I -  Red Chrominance", "Q -  Violet Chrominance", ""},
     {"Luminance", "Red Chrominance", "Violet Chrominance"}},
    {"RTP",
     {"R -  &Rho (Irridescence)", "T - &Theta (Red/Blue Tint)", "P -  &Phi (Green Speciosity)", ""},
     {"Rho", "Theta", "Phi"}},
    {"HRT",
     {"H -  &Height (Lightness)", "R - &Radius (Saturation)", "T -  &Theta (Hue)", ""},
     {"Height", "Radius", "Theta"}},
    {"Lab",
     {"L -  &Lightness", "&a - Green/Red", "&b -  Blue/Yellow", ""},
     {"Lightness", "Green-Red", "Blue-Yellow"}},
    {"LCh", {"L -  &Lightness", "C - &Chroma", "h -  &Hue", ""}, {"Lightness", "Chroma", "Hue"}},
    {"OKLab",
     {"L -  &Lightness", "&a - Green/Red", "&b -  Blue/Yellow", ""},
     {"Lightness", "Green-Red", "Blue-Yellow"}},
    {"OKLCH", {"L -  &Lightness", "C - &Chroma", "h -  &Hue", ""}, {"Lightness", "Chroma", "Hue"}},
};

// vertical and horizontal are indexed by the channel on the strip and hold the channel on that
// plane axis. scale and offset are indexed by the channel itself.
struct ModelNumbers {
    int vertical[3];
    int horizontal[3];
    double scale[3];
    double offset[3];
    bool hasAngle;
};

// Reading the first row: with channel 0 on the strip, vertical[0] is 1 and horizontal[0] is 2, so
// green runs up and blue runs across.
const ModelNumbers kNumbers[kModelCount] = {
    {{1, 0, 1}, {2, 2, 0}, {1, 1, 1}, {0, 0, 0}, false},
    {{1, 0, 1}, {2, 2, 0}, {1, 1, 1}, {0, 0, 0}, false},
    {{1, 0, 1}, {2, 2, 0}, {1, 1, 1}, {0, 0, 0}, false},
    {{2, 2, 1}, {1, 0, 0}, {-4, 1, 1}, {0, 0, 0}, true},
    {{1, 2, 1}, {2, 0, 0}, {-4, 1, 1}, {0, 0, 0}, true},
    {{1, 0, 0}, {2, 2, 1}, {1, 0.872, 1.23}, {0, -0.436, -0.615}, false},
    {{1, 0, 0}, {2, 2, 1}, {1, 1, 1}, {0, -0.5, -0.5}, false},
    {{1, 0, 0}, {2, 2, 1}, {1, 1.192, 1.046}, {0, -0.596, -0.523}, false},
    {{2, 0, 0}, {1, 2, 1}, {1.7320508075688772, -1, -1}, {0, 0, 0}, true},
    {{1, 0, 0}, {2, 2, 1}, {1.7320508075688772, 0.8660254037844386, -4}, {0, 0, 0}, true},
    // Lab and OKLab: L on the strip shows a across and b up.
    {{2, 0, 0}, {1, 2, 1}, {100, 255, 255}, {0, -128, -128}, false},
    // LCh and OKLCH: hue on the strip shows chroma across and lightness up,
    // lightness on the strip hue across and chroma up.
    {{1, 0, 0}, {2, 2, 1}, {100, 150, -4}, {0, 0, 0}, true},
    {{2, 0, 0}, {1, 2, 1}, {1, 0.8, 0.8}, {0, -0.4, -0.4}, false},
    {{1, 0, 0}, {2, 2, 1}, {1, 0.4, -4}, {0, 0, 0}, true},
};

TEST(Catalogue, TextsAreExact) {
    for (int m = 0; m < kModelCount; ++m) {
        SCOPED_TRACE(m);
        const ModelDescriptor& d = g_modelTable[m];
        EXPECT_STREQ(g_modelTabText[m], kTexts[m].tab);
        for (int i = 0; i < 4; ++i) {
            // The assertion ends the whole test at the first null label, so later models stay
            // unchecked until that one is filled in.
            ASSERT_NE(d.channelLabel[i], nullptr);
            EXPECT_STREQ(d.channelLabel[i], kTexts[m].label[i]);
        }
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(d.channelCaption[i], nullptr);
            EXPECT_STREQ(d.channelCaption[i], kTexts[m].caption[i]);
        }
    }
}

TEST(Catalogue, NumbersAndInvariants) {
    for (int m = 0; m < kModelCount; ++m) {
        SCOPED_TRACE(m);
        const ModelDescriptor& d = g_modelTable[m];
        bool negativeScale = false;
        for (int s = 0; s < 3; ++s) {
            EXPECT_EQ(d.verticalChannel[s], kNumbers[m].vertical[s]);
            EXPECT_EQ(d.horizontalChannel[s], kNumbers[m].horizontal[s]);
            // These are exact comparisons of doubles, so the catalogue's constants must give the
            // same bits as the literals here, down to the last digit of 1.7320508075688772.
            EXPECT_EQ(d.absoluteScale[s], kNumbers[m].scale[s]);
            EXPECT_EQ(d.absoluteOffset[s], kNumbers[m].offset[s]);
            // The strip and the two plane axes show three different channels.
            const int mask = (1 << s) | (1 << d.verticalChannel[s]) | (1 << d.horizontalChannel[s]);
            // Three different channels set bits 0, 1 and 2, which add up to 7. A repeated one
            // leaves a gap: strip 0, vertical 0 and horizontal 2 would give 5.
            EXPECT_EQ(mask, 7) << "strip channel " << s;
            negativeScale = negativeScale || d.absoluteScale[s] < 0.0;
        }
        EXPECT_EQ(d.hasAngle, kNumbers[m].hasAngle);
        // A negative scale marks an angle channel, so the flag must be set exactly when one of the
        // three scales is below zero. Changing one without the other fails here.
        EXPECT_EQ(d.hasAngle, negativeScale);
        // Only CMYK has a fourth read-out.
        EXPECT_EQ(std::string(d.channelLabel[3]).empty(), m != kModelCmyk);
    }
    // The loop above stops at channel 2, so the fourth scale and offset, which have no place in
    // kNumbers, are checked separately.
    EXPECT_EQ(g_modelTable[kModelCmyk].absoluteScale[3], 1.0);
    EXPECT_EQ(g_modelTable[kModelCmyk].absoluteOffset[3], 0.0);
}

TEST(Catalogue, AssignmentFollowsTheRecord) {
    // HSI with hue on the strip: saturation across, intensity up.
    ChannelAssignment a = AssignmentFor(kModelHsi, 0);
    EXPECT_EQ(a.strip, 0);
    EXPECT_EQ(a.horizontal, 1);
    EXPECT_EQ(a.vertical, 2);
    // RGB with blue on the strip: red across, green up.
    a = AssignmentFor(kModelRgb, 2);
    EXPECT_EQ(a.strip, 2);
    EXPECT_EQ(a.horizontal, 0);
    EXPECT_EQ(a.vertical, 1);

    // The worked cases above pin down which axis is which; this sweep then ties every valid pair
    // to the table.
    for (int m = 0; m < kModelCount; ++m) {
        for (int s = 0; s < 3; ++s) {
            a = AssignmentFor(m, s);
            EXPECT_EQ(a.strip, s);
            EXPECT_EQ(a.horizontal, g_modelTable[m].horizontalChannel[s]);
            EXPECT_EQ(a.vertical, g_modelTable[m].verticalChannel[s]);
        }
    }
}

TEST(Catalogue, AssignmentOutOfRangeGivesTheDefault) {
    // Each pair has one index just outside its range. The HSI pair shows that the default is not
    // taken from the model asked for: HSI's own record for strip 0 has saturation across and
    // intensity up, the reverse of the 2 and 1 expected below.
    const int bad[][2] = {{-1, 0}, {kModelCount, 0}, {kModelRgb, -1}, {kModelHsi, 3}};
    for (const auto& b : bad) {
        const ChannelAssignment a = AssignmentFor(b[0], b[1]);
        EXPECT_EQ(a.strip, 0);
        EXPECT_EQ(a.horizontal, 2);
        EXPECT_EQ(a.vertical, 1);
    }
}

} // namespace
