#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of a settings file into text the way the Windows original
// would see them: UTF-16 when the file starts with a UTF-16 byte order mark,
// UTF-8 when every byte sequence is valid UTF-8 (a leading UTF-8 mark is
// dropped), and Windows-1252 for anything else, which is what Windows editors
// save by default on Western European systems.
QString decodeProfileText(const QByteArray& raw);
