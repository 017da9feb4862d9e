#pragma once

// Names the application as desktops see it: the class of its windows and the
// menu entry and icon they belong to. Call once the QApplication exists.
void setApplicationIdentity();
