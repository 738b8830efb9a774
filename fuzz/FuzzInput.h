// Reads typed values off the front of a fuzzer's input: each read takes the
// bytes it needs and yields zero once the input runs out, so every input
// decodes to something.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Stops the run (the fuzzer then keeps the input) when a property fails.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzz {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    template <typename T> T Read() {
        T value{};
        const std::size_t n = sizeof(T) < size_ ? sizeof(T) : size_;
        if (n > 0)
            std::memcpy(&value, data_, n);
        data_ += n;
        size_ -= n;
        return value;
    }
    // A value in lo..hi (hi >= lo).
    int Range(int lo, int hi) {
        const std::uint32_t span = std::uint32_t(hi - lo) + 1u;
        return lo + int(Read<std::uint32_t>() % span);
    }
    bool Flag() { return (Read<std::uint8_t>() & 1) != 0; }
    // Up to max bytes, the length coming first.
    std::string Bytes(std::size_t max) {
        std::size_t n = Read<std::uint16_t>() % (max + 1);
        if (n > size_)
            n = size_;
        std::string s(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return s;
    }
    // Everything still unread.
    std::string Rest() {
        std::string s(reinterpret_cast<const char*>(data_), size_);
        data_ += size_;
        size_ = 0;
        return s;
    }
    std::size_t Left() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

} // namespace fuzz
