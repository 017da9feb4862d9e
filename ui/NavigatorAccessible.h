#pragma once

// What assistive technology (a screen reader, through AT-SPI) sees of the
// navigator bar: a named tool bar whose children are the ten buttons, with the
// button under the keyboard mark reported as focused while the bar has the
// focus. The buttons themselves never take the focus, so without this a
// screen reader only ever hears the bar.
namespace NavigatorAccessible {

// Lets Qt build the bar's and its buttons' accessible interfaces from here.
// Must run before the first button is created; later calls do nothing.
void install();

}
