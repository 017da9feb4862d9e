#pragma once

#include <QtGlobal>

// Transfers above this size show the user that they are progressing; shorter
// ones end before a box could be read.
constexpr qint64 largeTransferBytes = 8 * 1024 * 1024;
