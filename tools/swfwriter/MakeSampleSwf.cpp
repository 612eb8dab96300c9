// Writes the sample SWF movies of the game's data (SampleMovies.h):
// make_sample_swf <repository root>. The same bytes on every run.

#include "SampleMovies.h"

#include <fstream>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: make_sample_swf <repository root>\n";
        return 2;
    }
    for (const auto& movie : sampleart::sampleMovies()) {
        const std::string path = std::string(argv[1]) + "/" + movie.first;
        std::ofstream out(path, std::ios::binary);
        out.write(movie.second.data(), std::streamsize(movie.second.size()));
        if (!out) {
            std::cerr << "cannot write " << path << "\n";
            return 1;
        }
        std::cout << "wrote " << path << "\n";
    }
    return 0;
}
