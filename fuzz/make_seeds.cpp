// Writes the first seed of every fuzz target, the fixture's own files packed
// as the target reads its input: make_seeds CORPUS_DIR writes
// CORPUS_DIR/<target>/fixture. The other seeds in the corpus are kept by hand.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_bbs.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
    return 2;
  }
  for (const quorvane::fuzz::Target& target : quorvane::fuzz::Targets()) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / target.name;
    std::filesystem::create_directories(dir);
    std::ofstream out(dir / "fixture", std::ios::binary);
    const std::string seed = quorvane::fuzz::DefaultInput(target);
    out.write(seed.data(), static_cast<std::streamsize>(seed.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (dir / "fixture").c_str());
      return 1;
    }
  }
  return 0;
}
