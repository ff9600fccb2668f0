#pragma once

// The sample rate the renderer works at for the rate a host asks for: 44100 Hz when that is not a
// positive finite number, otherwise the rate limited to 1 kHz .. 1.536 MHz. Below that range one block
// spans so many pattern passes that its events outgrow any preallocated MIDI buffer; above it sample
// offsets no longer fit the integers they are computed in.
double usableSampleRate(double requested);
