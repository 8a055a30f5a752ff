/*
 * Raises a text colour to a minimum contrast against a background by relative luminance. Channel
 * linearises an sRGB byte and Luminance weights the three channels. ContrastRatio divides the
 * lighter luminance plus 0.05 by the darker plus 0.05. ReadableOn keeps the wanted colour when it
 * reaches 4.5; otherwise it blends it toward white or black in twentieths and returns the first
 * blend that reaches 4.5.
 */
#include "results/readable_colour.h"

#include <algorithm>
#include <cmath>

namespace dolvanik {
namespace {

constexpr double kMinimumContrast = 4.5;

double Channel(unsigned char value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& colour) {
    return 0.2126 * Channel(colour.Red()) + 0.7152 * Channel(colour.Green()) +
           0.0722 * Channel(colour.Blue());
}

wxColour Mix(const wxColour& from, const wxColour& to, double share) {
    auto mix = [share](unsigned char a, unsigned char b) {
        // The bytes promote to int, so b - a may be negative and blends downward; share 0 gives
        // from, share 1 gives to.
        return static_cast<unsigned char>(std::lround(a + (b - a) * share));
    };
    return wxColour(mix(from.Red(), to.Red()), mix(from.Green(), to.Green()),
                    mix(from.Blue(), to.Blue()));
}

}  // namespace

double ContrastRatio(const wxColour& a, const wxColour& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour ReadableOn(const wxColour& wanted, const wxColour& background) {
    if (ContrastRatio(wanted, background) >= kMinimumContrast) return wanted;
    const bool dark = Luminance(background) < 0.18;  // nearer black than white in contrast
    const wxColour end = dark ? wxColour(255, 255, 255) : wxColour(0, 0, 0);
    for (int step = 1; step <= 20; ++step) {
        const wxColour candidate = Mix(wanted, end, step / 20.0);
        if (ContrastRatio(candidate, background) >= kMinimumContrast) return candidate;
    }
    // Step 20 is end itself, so this line is reached only when even pure white or black falls
    // short.
    return end;
}

}  // namespace dolvanik
