#pragma once

#include "common/DossavaError.h"

// The errors of reading and writing the user's files, so each message is
// worded once.
namespace FileErrors {

DossavaError cannotOpen(const QString& path);
DossavaError cannotCreate(const QString& path);
// A device, FIFO, socket or folder offered as an attachment.
DossavaError notAttachable(const QString& path);
// A folder the program keeps files in that is a link, or someone else's.
DossavaError notPrivateFolder(const QString& path);
DossavaError streamRead();
DossavaError streamWrite();

}
