#include "linesplitter.h"

#include "protocol.h"

#include <algorithm>
#include <cstring>

int FindLineEnd(const std::uint8_t* bytes, int n)
{
    const auto* end = std::find(bytes, bytes + std::max(n, 0), std::uint8_t(protocol::CR));
    return end == bytes + std::max(n, 0) ? 0 : int(end - bytes) + 1;
}

std::string_view WithoutLeadingLineFeeds(std::string_view line)
{
    // A board that ends its lines with CR LF starts each line with the LF of the one before.
    while (line.size() > 1 && line.front() == protocol::LF)
        line.remove_prefix(1);
    return line;
}

void LineSplitter::added(int count)
{
    std::uint8_t* fresh = freeSpace();
    if (m_skipping) {
        const int end = FindLineEnd(fresh, count);
        if (end == 0)
            return;
        std::memmove(fresh, fresh + end, std::size_t(count - end));
        count -= end;
        m_skipping = false;
    }
    m_count += count;
}

int LineSplitter::append(std::string_view bytes)
{
    const int n = std::min(int(bytes.size()), freeBytes());
    std::memcpy(freeSpace(), bytes.data(), std::size_t(n));
    added(n);
    return n;
}

int LineSplitter::completeLinesLength() const
{
    for (int i = std::min(m_count, RxBufferSize); i > 0; --i) {
        if (m_buffer[std::size_t(i - 1)] == protocol::CR)
            return i;
    }
    return 0;
}

std::string_view LineSplitter::firstLine() const
{
    return bytes().substr(0, std::size_t(FindLineEnd(m_buffer.data(), m_count)));
}

void LineSplitter::removeFront(int count)
{
    const int remaining = m_count - count;
    if (remaining > 0)
        std::memmove(m_buffer.data(), m_buffer.data() + count, std::size_t(remaining));
    m_count = std::max(remaining, 0);
}

bool LineSplitter::dropOverlongLine()
{
    if (m_count < RxBufferSize || completeLinesLength() != 0)
        return false;
    m_count = 0;
    m_skipping = true;
    return true;
}

void LineSplitter::discardPartialLine()
{
    m_count = completeLinesLength();
    m_skipping = false;
}

void LineSplitter::clear()
{
    m_count = 0;
    m_skipping = false;
}

void LineSplitter::replace(std::string_view bytes)
{
    m_count = std::min(int(bytes.size()), RxBufferSize);
    std::memcpy(m_buffer.data(), bytes.data(), std::size_t(m_count));
}
