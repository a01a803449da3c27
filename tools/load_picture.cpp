// Loads a picture file as the splash screen loads "splash.png": the bounded
// read of a regular file, the check and the decoding. Prints the picture's
// size, or "no picture". For measuring what hostile files cost:
//   /usr/bin/time -v build/tools/load_picture FILE
#include "platform/Picture.h"
#include "platform/PngCheck.h"
#include "platform/ProgramFiles.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_picture FILE\n");
        return 2;
    }
    const auto Bytes = ReadRegularFile(argv[1], MaxPictureFileBytes);
    const TPicture Picture = Bytes ? TPicture::DecodePng(*Bytes) : TPicture();
    if (Picture.Empty())
        std::printf("no picture\n");
    else
        std::printf("%d x %d\n", Picture.Width(), Picture.Height());
    return 0;
}
