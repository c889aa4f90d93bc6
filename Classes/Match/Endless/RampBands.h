#pragma once
// The bands of the standard score ramp, played by the endless layer and the ramp story layer.
#include <initializer_list>

namespace ramp {

// Cards of a band: `count` copies of `code`, in fill order.
struct Cards {
    int count;
    int code;
};

// Which table redraws the landing point of a later demon ball; None keeps it.
enum class Redraw { None, First, Second };

// Scores first..last: the plain and demon cards dealt at its start, the draw (threshold) that
// opens the demon series at demonSpeed, and the series length.
struct Band {
    int first;
    int last;
    std::initializer_list<Cards> flyTypes;
    int threshold;
    float demonSpeed;
    std::initializer_list<Cards> demons;
    int series;
    Redraw redraw;
};

inline const Band kStandardBands[] = {
    {5, 24, {{5, 1}, {5, 6}}, 10, 1.0f, {{10, 13}}, 10, Redraw::First},
    {25, 49, {{5, 11}, {5, 9}, {5, 10}}, 15, 0.9f, {{10, 13}}, 10, Redraw::First},
    {50, 79, {{5, 2}, {5, 6}, {5, 9}, {5, 10}}, 20, 0.8f, {{10, 14}}, 10, Redraw::Second},
    {80, 104, {{5, 3}, {5, 8}, {5, 12}}, 15, 0.7f, {{10, 14}}, 10, Redraw::Second},
    {105, 134, {{5, 4}, {5, 5}}, 10, 0.6f, {{5, 14}, {5, 15}, {5, 16}, {5, 17}}, 20, Redraw::None},
    {135,
     174,
     {{2, 2}, {2, 5}, {2, 6}, {2, 11}, {2, 9}, {2, 10}, {2, 3}, {2, 12}, {2, 8}, {2, 4}},
     20,
     0.6f,
     {{5, 14}, {5, 15}, {5, 16}, {5, 17}},
     20,
     Redraw::None},
};

}  // namespace ramp
