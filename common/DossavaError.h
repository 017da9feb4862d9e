#pragma once

#include <QString>
#include <stdexcept>

// The one exception type of the program. It carries the text the user sees in
// the error box and, for errors that come from the server or the client
// library, their error number (0 otherwise).
class DossavaError : public std::runtime_error {
public:
    explicit DossavaError(const QString& userMessage, unsigned serverErrorNumber = 0)
        : std::runtime_error(userMessage.toStdString()),
          userMessage_(userMessage),
          serverErrorNumber_(serverErrorNumber) {}

    const QString& userMessage() const noexcept { return userMessage_; }
    unsigned serverErrorNumber() const noexcept { return serverErrorNumber_; }

private:
    QString userMessage_;
    unsigned serverErrorNumber_;
};
