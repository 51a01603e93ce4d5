#pragma once

#include <memory>
#include <string>

#include "engine/synthesiser.h"

// The natural female voices of SVOX Pico, one per language whose two data files (text analysis
// "<lang>_ta.bin" and signal "<lang>_*_sg.bin") are in `dataFolder`: German, English (America,
// Great Britain), Spanish, French and Italian, at 16 kHz. The library `library` is loaded when the
// synthesiser is made; without it or its data the synthesiser has no voices, and the program
// works on with the others. Rendered in the calling thread (the GUI thread: the library keeps
// global state). Pico gives no phonemes: the visemes come from libespeak-ng's phonemes of the same
// text, warped onto Pico's audio (alignedVisemes).
std::unique_ptr<Synthesiser> makePicoSynthesiser(
    const std::string& library = "libttspico.so.0",
    const std::string& dataFolder = "/usr/share/pico/lang/");
