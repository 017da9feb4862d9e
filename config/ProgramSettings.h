#pragma once

// What the settings file says besides how to reach the server: a plain
// value, read once the catalogue is open and handed to whatever it tunes.
struct ProgramSettings {
    // Section "Contenido", key "OCR": the indexer reads pictures and PDFs
    // without a text layer with OCR (slow).
    bool ocr = false;
};
