#pragma once

#include <QString>

// The memo edits lines separated by "\n", whatever the remarks it was given
// used. Windows copies of the program sharing the catalogue write CR LF and
// show a bare LF as no line break at all, so the edited text goes back with
// the line breaks of the value it replaces: CR LF when that value holds any
// CR LF, LF when it holds only LF, and CR LF when it holds none (a new
// value, or a single line). A line break typed with Shift+Enter counts too.
QString withStoredLineBreaks(const QString& editedText, const QString& storedText);
