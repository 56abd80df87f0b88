// What the fuzz targets share: the input cap, the failure report, and
// reading a document's lines back.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "config/cfg.h"

// Larger inputs are skipped; the seeds and the runs stay far below.
constexpr std::size_t kMaxInput = 64 * 1024;

// Prints the broken property and aborts, so that libFuzzer keeps the input.
void Check(bool holds, const char* property);

std::vector<std::string> Lines(const sline* first);

// A folder of its own for this process, on a tmpfs when there is one.
const std::string& ScratchFolder();
