/*
 * Answers Invalid past the limit, never Intermediate, so a line edit refuses the extra character
 * as it is typed.
 */
#include "ui/CodePointLimitValidator.h"

CodePointLimitValidator::CodePointLimitValidator(int maxCharacters, QObject* parent)
    : QValidator(parent), maxCharacters_(maxCharacters)
{
}

QValidator::State CodePointLimitValidator::validate(QString& input, int&) const
{
    return input.toUcs4().size() > maxCharacters_ ? Invalid : Acceptable;
}
