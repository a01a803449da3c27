// The rate of every sound of the game: the synthesiser makes it and the audio
// device plays it at this many samples a second, 16-bit mono.
#pragma once

constexpr int AudioSampleRate = 22050;
