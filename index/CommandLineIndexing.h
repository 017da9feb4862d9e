#pragma once

#include "common/ConnectionSettings.h"
#include "index/ExtractorRun.h"

#include <QTextStream>

// `dossava --indexar`: reads the text of every entry that waits for it,
// with a line of progress for each, until none waits; an administrator runs
// it from a timer, or by hand after filling a catalogue. Ctrl+C (or a
// SIGTERM from the timer) stops it after giving up the entry being read;
// the next run goes on from there, as the state lives in the catalogue.
// Returns the exit status: 0 done, 1 an error of the server, 2 no text
// table, 130 stopped.
int runCommandLineIndexing(const ConnectionSettings& settings, const ExtractorRun::Options& options,
                           QTextStream& out, QTextStream& errors);
