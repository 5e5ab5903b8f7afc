#include "CMyColumnZoom.h"

#include <cmath>

namespace {

// A damaged setting of 0 or less was laid out at 100 %.
int Percent(int percent) {
    return percent > 0 ? percent : 100;
}

}  // namespace

int CMyColumnZoom::Shown(int stored, int percent) {
    if (stored <= 0) return 0;
    return static_cast<int>(static_cast<long long>(stored) * Percent(percent) / 100);
}

int CMyColumnZoom::Stored(int shown, int percent, int stored) {
    if (shown == Shown(stored, percent)) return stored;
    if (shown <= 0) return 0;
    return static_cast<int>(std::lround(shown * 100.0 / Percent(percent)));
}
