#include "ui/EventGuard.h"

#include "common/DossavaError.h"
#include "common/UserCancelled.h"
#include "ui/UiTexts.h"

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

bool EventGuard::run(const std::function<void()>& handler) noexcept
{
    QString message;
    try {
        handler();
        return true;
    } catch (const UserCancelled&) {
        // The user stopped it on a question: said already.
        return false;
    } catch (const DossavaError& error) {
        message = error.userMessage();
    } catch (const std::exception& error) {
        message = QString::fromLocal8Bit(error.what());
    } catch (...) {
        message = UiTexts::unknownError();
    }
    try {
        dialogs_.showError(errorBoxText(message));
    } catch (...) {
        // Nothing is left to report with; the program carries on.
    }
    return false;
}
