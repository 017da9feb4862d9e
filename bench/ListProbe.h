#pragma once

class TformMenuPrincipal;

// Run inside the start-up probe, on its window: opens "Lista de documentos"
// as Ctrl+L does and times the opening, Ctrl+End from the top, paging down
// and a filter that matches nothing, then scrolls the list end to end by its
// scroll bar. Prints the times as "key=value" lines, in seconds, comma-separated.
namespace bench {

int runListProbe(TformMenuPrincipal& window, int reps);

}
