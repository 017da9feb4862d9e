#pragma once

#include <QValidator>

// Refuses text longer than a number of characters counted as the server
// counts them: a character outside the Basic Multilingual Plane is one
// character, not two UTF-16 units.
class CodePointLimitValidator : public QValidator {
    Q_OBJECT

public:
    CodePointLimitValidator(int maxCharacters, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

private:
    int maxCharacters_;
};
