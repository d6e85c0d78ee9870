// The entry points of a fuzz target, as libFuzzer calls them. Each target file defines
// LLVMFuzzerTestOneInput (and may define LLVMFuzzerInitialize). Built with clang and
// -fsanitize=fuzzer (make fuzz) the targets fuzz; in the ordinary builds they are linked
// with replay_main.cpp, which runs every input of their seed corpus once (make test).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
