#pragma once

class TformMenuPrincipal;

// Run inside the start-up probe, on its window: opens "Historial" for the
// current entry and "Documentos borrados" as their commands do, `reps`
// times each, the window closed in between so each opening reads afresh.
// Prints the times as "key=value" lines, in seconds, comma-separated.
namespace bench {

int runHistoryProbe(TformMenuPrincipal& window, int reps);

}
