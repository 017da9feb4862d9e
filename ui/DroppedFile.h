#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The one local file of a drop, or a DossavaError naming what was dropped
// instead: several things, a folder, something that is not a local file.
QString singleDroppedFile(const QList<QUrl>& urls);
