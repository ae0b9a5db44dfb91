#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int RxBufferSize = 256;

// Index just after the first CR among the first n bytes, or 0 when there is none.
int FindLineEnd(const std::uint8_t* bytes, int n);

// The line without the line feeds that start it (what a board ending its lines with CR LF
// leaves in front of each); a line of LFs alone keeps its last byte.
std::string_view WithoutLeadingLineFeeds(std::string_view line);

// The board's bytes cut into lines, each ending in its CR, in a buffer of 256 bytes (the board's
// longest line). A line that fills the buffer without its CR can never be complete: it is
// dropped, and its rest is skipped as it comes, so that the next line is read at once. The link's
// framer and each port the search listens to hold one, so both frame the board's lines alike.
class LineSplitter
{
public:
    // Where the next bytes go, and how many fit.
    std::uint8_t* freeSpace() { return m_buffer.data() + m_count; }
    int freeBytes() const { return RxBufferSize - m_count; }
    // `count` bytes were written at freeSpace(); while a dropped line's rest is being skipped,
    // the bytes up to its CR go.
    void added(int count);
    // Appends what fits, as if written at freeSpace(); returns how much did.
    int append(std::string_view bytes);

    int count() const { return m_count; }
    std::string_view bytes() const
    {
        return {reinterpret_cast<const char*>(m_buffer.data()), std::size_t(m_count)};
    }
    // The length of the complete lines at the front: the index just after the last CR, or 0
    // when there is none. What follows is a partial line.
    int completeLinesLength() const;
    // The first complete line, its leading line feeds and its CR included; empty when none.
    std::string_view firstLine() const;
    void removeFront(int count);

    // A full buffer without a CR: drops it and skips the rest of its line. Whether it did.
    bool dropOverlongLine();
    // Whether bytes wait for the end of their line: a partial line at the end of the buffer, or
    // the rest of a dropped line still to come.
    bool hasPartialLine() const { return m_skipping || m_count > completeLinesLength(); }
    // Keeps the complete lines; a dropped line's rest is no longer waited for.
    void discardPartialLine();
    void clear();
    // The content replaced by bytes, up to what fits, as they are: a dropped line's rest is still
    // skipped in what comes after.
    void replace(std::string_view bytes);

private:
    std::array<std::uint8_t, RxBufferSize> m_buffer{};
    int m_count = 0;
    bool m_skipping = false; // dropping bytes up to the end of a line too long to hold
};
