// The fuzz targets' shared part: a whole BBS on the in-memory drive, one or
// more of its files replaced by the fuzzer's input, a run of the real jobs
// on it, and the checks that must hold whatever the input was.
#ifndef QUORVANE_FUZZ_FUZZ_BBS_H_
#define QUORVANE_FUZZ_FUZZ_BBS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::fuzz {

struct Target {
  const char* name;
  std::vector<std::string> files;        // BBS files the input replaces, in packing order
  std::vector<std::string> control;      // QUORVANE.CTL lines (unless the input is that file)
  std::vector<std::string> args;         // the command line
  bool input_names_directories = false;  // the input is the SysOp's own: it may name any path
  bool remote_input = false;             // written by other systems: nothing outside is even read
};

// Every target, by name.
const std::vector<Target>& Targets();
const Target& TargetNamed(std::string_view name);

// An input for several files: each but the last is a two-byte little-endian
// length and that many bytes (fewer when the input ends); the last file takes
// the rest. Pack is the inverse, for seeds.
std::vector<std::string> Unpack(std::span<const uint8_t> input, size_t files);
std::string Pack(const std::vector<std::string>& parts);

// The fixture's own contents of the target's files, packed: the first seed.
std::string DefaultInput(const Target& target);

// Builds the BBS, puts the input in place, runs and checks. A broken check
// prints what broke and aborts, which the fuzzer reports as a finding.
void RunTarget(const Target& target, std::span<const uint8_t> input);

}  // namespace quorvane::fuzz

#endif  // QUORVANE_FUZZ_FUZZ_BBS_H_
