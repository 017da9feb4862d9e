/*
 * Fits the first row's number and the row count to where the window lies, then corrects a count
 * that does not fit.
 */
#include "store/ListNumbering.h"

#include <algorithm>

namespace {

// With `base` 40, an estimate of 1000 becomes 960.
void numberFromStart(ListNumbers& numbers)
{
    // An estimate keeps the rows after the window.
    if (!numbers.exact)
        numbers.count -= numbers.base;
    numbers.base = 0;
}

void numberFromEnd(int held, ListNumbers& numbers)
{
    if (numbers.exact)
        numbers.base = numbers.count - held;
    else
        numbers.count = numbers.base + held;
    // A window that does not reach the start has at least one row before it.
    numbers.base = std::max(numbers.base, 1);
}

void numberInTheMiddle(int held, ListNumbers& numbers)
{
    if (numbers.base < 1 && !numbers.exact)
        numbers.count += 1 - numbers.base;
    numbers.base = std::max(numbers.base, 1);
    // Leaves a number for a row after the window: 300 rows held from 800 of an exact 1000 are
    // numbered from 699.
    if (numbers.exact && numbers.base + held >= numbers.count)
        numbers.base = std::max(1, numbers.count - 1 - held);
}

}

ListNumbers renumbered(int held, ListNumbers numbers, bool atStart, bool atEnd)
{
    if (atStart && atEnd)
        return {0, held, true};
    if (atStart)
        numberFromStart(numbers);
    else if (atEnd)
        numberFromEnd(held, numbers);
    else
        numberInTheMiddle(held, numbers);
    // Rows the window does not hold lie past each end it does not reach.
    const int needed = numbers.base + held + (atEnd ? 0 : 1);
    // At the start, 100 rows held against a count of 80 make it 101.
    if (numbers.count != needed && (numbers.count < needed || atEnd)) {
        numbers.count = needed;
        numbers.exact = false;
    }
    return numbers;
}
