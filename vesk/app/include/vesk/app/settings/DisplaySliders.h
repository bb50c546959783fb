#pragma once

namespace vesk {

// The Display page's sliders. Span sliders (0 to 60) step through 1, 2, ..
// 10 mm, then 10, 20, .. 100 mm and so on; origin sliders (0 to `maximum`)
// place the plane's minimum between -2 and +1 times its range, the
// horizontal slider from the right. Lengths are in the page's unit.
inline constexpr int spanSliderMaximum = 60;
inline constexpr int originSliderMaximum = 30;

double SpanFromSlider(int position, int unit);
// The position of a span; 0 for a span that is not positive and finite (or
// below 1 mm), at most the slider's maximum.
int SliderFromSpan(double span, int unit);
double OriginFromSlider(int position, bool horizontal, double range, int maximum);
// The position of a minimum; a range of 0 or one that is not finite gives
// the position of 0. Held in 0..maximum.
int SliderFromOrigin(double value, bool horizontal, double range, int maximum);

}  // namespace vesk
