#pragma once

#include "ui/ModalDialogs.h"

#include <functional>

// The error box text for a message: a full stop is added when the message is
// not empty and its last character's code is above that of ".".
QString errorBoxText(const QString& message);

// Every event handler of the program runs inside run(): an error it raises is
// shown in the error box, and the program carries on with the next event. A
// handler the user stopped on a question (UserCancelled) ends without a box.
// Exceptions therefore never unwind through Qt's own frames.
class EventGuard {
public:
    explicit EventGuard(ModalDialogs& dialogs) : dialogs_(dialogs) {}

    // True when the handler finished without an error.
    bool run(const std::function<void()>& handler) noexcept;

private:
    ModalDialogs& dialogs_;
};
