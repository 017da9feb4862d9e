#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// How a window probe hands its figures to bench: a "key=value" line, the
// values comma-separated, in seconds.
namespace bench {

inline void printValues(const char* key, const std::vector<double>& values)
{
    QStringList texts;
    for (double value : values)
        texts << QString::number(value, 'f', 6);
    std::printf("%s=%s\n", key, texts.join(u',').toUtf8().constData());
}

}
