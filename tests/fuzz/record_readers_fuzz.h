#pragma once

// The fuzzing harness of the record readers (record_readers_fuzz.cpp), for the replay program.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// How many readers are marked, the call of one of them as written beside its declaration, and
// one reading of bytes by it.
std::size_t recordReaderCount();
const char* recordReaderCall(std::size_t index);
void readWithRecordReader(std::size_t index, const QByteArray& bytes);

// libFuzzer's entry: the last byte chooses the reader, the bytes before it are read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
