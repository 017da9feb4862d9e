#pragma once

#include <QString>

// What reading a file gave: its text, or why there is none.
struct ExtractedText {
    enum class Kind {
        // `text` is the file's text.
        Text,
        // The file's type holds no text; `text` names the type.
        NoText,
        // Only OCR could read it (an image, a PDF without a text layer), and
        // it was not asked for; `text` names what it is.
        NeedsOcr,
        // The parser refused the file; `text` says why.
        Unreadable,
    };

    Kind kind = Kind::NoText;
    QString text;

    static ExtractedText of(QString text) { return {Kind::Text, std::move(text)}; }
    static ExtractedText noText(QString type) { return {Kind::NoText, std::move(type)}; }
    static ExtractedText needsOcr(QString type) { return {Kind::NeedsOcr, std::move(type)}; }
    static ExtractedText unreadable(QString why) { return {Kind::Unreadable, std::move(why)}; }
};
