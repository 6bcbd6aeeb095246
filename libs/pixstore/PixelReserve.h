#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace PixelMemory {

// Large buffers freed lately, kept for the next request they can serve (a
// photograph's work asks for the same few sizes again and again): a reused
// buffer costs neither page faults nor the zeroing of fresh memory.
//
// A request takes the smallest kept buffer that holds it, and a larger one's
// end beyond the request goes back to the system, so that a buffer serves
// the sizes near its own instead of waiting for its exact size.
//
// The reserve never makes the process larger than the work made it: the
// large buffers in use and kept stay together within the most that were in
// use at once so far (peakInUseBytes()). A freed buffer that would cross that
// line goes back to the system (or the oldest kept ones make room for it),
// and a request that no kept buffer serves first gives back kept ones until
// its new mapping fits under the line. Kept buffers fill only the room the
// work's own peak left, and never stand beside that peak.
//
// At most `maxBytes` are kept, and at most `perSize` buffers of one size.
// Sizes are whole multiples of the mapper's page: a buffer's end goes back
// by `unmap(data + bytes, rest)`. Thread-safe; the mapper is called without
// the lock.
class Reserve
{
public:
    struct Mapper {
        std::function<void *(std::size_t bytes)> map;   // nullptr when refused
        std::function<void(void *data, std::size_t bytes)> unmap;
    };

    Reserve(std::size_t maxBytes, std::size_t perSize, Mapper mapper)
        : m_maxBytes(maxBytes), m_perSize(perSize), m_mapper(std::move(mapper))
    {
    }

    // A buffer of `bytes`: a kept one, else a new mapping; nullptr when the
    // mapper has no memory to give.
    void *acquire(std::size_t bytes)
    {
        std::vector<Buffer> dropped;
        Buffer taken {};
        {
            std::lock_guard lock(m_mutex);
            m_inUse += bytes;
            m_peakInUse = std::max(m_peakInUse, m_inUse);
            // The smallest that holds the request, the newest of its size.
            auto best = m_buffers.rend();
            for (auto it = m_buffers.rbegin(); it != m_buffers.rend(); ++it) {
                if (it->bytes >= bytes && (best == m_buffers.rend() || it->bytes < best->bytes))
                    best = it;
            }
            if (best != m_buffers.rend()) {
                taken = *best;
                m_total -= taken.bytes;
                m_buffers.erase(std::next(best).base());
            } else {
                while (!m_buffers.empty() && m_inUse + m_total > m_peakInUse)
                    dropOldest(dropped);
            }
        }
        // Unmapped without the lock: the other workers keep taking and keeping.
        unmapAll(dropped);
        if (taken.data) {
            if (taken.bytes > bytes)
                m_mapper.unmap(static_cast<char *>(taken.data) + bytes, taken.bytes - bytes);
            return taken.data;
        }
        void *data = m_mapper.map(bytes);
        if (!data) {
            std::lock_guard lock(m_mutex);
            m_inUse -= bytes;
        }
        return data;
    }

    // Takes back a buffer from acquire(): kept for reuse, or unmapped.
    void release(void *data, std::size_t bytes)
    {
        std::vector<Buffer> dropped;
        bool kept = false;
        {
            std::lock_guard lock(m_mutex);
            m_inUse -= bytes;
            // A few of one size serve the next requests of that size; more only
            // hold memory (a batch frees the images read ahead in bursts).
            std::size_t sameSize = 0;
            for (const Buffer &b : m_buffers)
                sameSize += b.bytes == bytes ? 1 : 0;
            for (auto it = m_buffers.begin(); sameSize >= m_perSize && it != m_buffers.end();) {
                if (it->bytes != bytes) {
                    ++it;
                    continue;
                }
                dropped.push_back(*it);
                m_total -= it->bytes;
                it = m_buffers.erase(it);
                --sameSize;
            }
            // Room for the newest buffer, at the cost of the oldest ones.
            const auto fits = [&] {
                return m_perSize > 0 && m_total + bytes <= m_maxBytes && m_inUse + m_total + bytes <= m_peakInUse;
            };
            while (!m_buffers.empty() && !fits())
                dropOldest(dropped);
            if (fits()) {
                m_buffers.push_back({data, bytes, m_round});
                m_total += bytes;
                kept = true;
            }
        }
        if (!kept)
            dropped.push_back({data, bytes, 0});
        unmapAll(dropped);
    }

    // Unmaps the buffers kept before the previous call and not taken since:
    // a size the work asks for again comes back each round and stays.
    void dropUnused()
    {
        std::vector<Buffer> unused;
        {
            std::lock_guard lock(m_mutex);
            for (auto it = m_buffers.begin(); it != m_buffers.end();) {
                if (it->round == m_round) {
                    ++it;
                    continue;
                }
                unused.push_back(*it);
                m_total -= it->bytes;
                it = m_buffers.erase(it);
            }
            ++m_round;
        }
        unmapAll(unused);
    }

    std::size_t keptBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_total;
    }

    std::size_t inUseBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_inUse;
    }

    std::size_t peakInUseBytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_peakInUse;
    }

private:
    struct Buffer {
        void *data;
        std::size_t bytes;
        std::uint64_t round;   // the dropUnused() round it was kept in
    };

    // Called with the lock held; the caller unmaps `dropped` without it.
    void dropOldest(std::vector<Buffer> &dropped)
    {
        dropped.push_back(m_buffers.front());
        m_total -= m_buffers.front().bytes;
        m_buffers.erase(m_buffers.begin());
    }

    void unmapAll(const std::vector<Buffer> &buffers) const
    {
        for (const Buffer &b : buffers)
            m_mapper.unmap(b.data, b.bytes);
    }

    const std::size_t m_maxBytes;
    const std::size_t m_perSize;
    const Mapper m_mapper;
    mutable std::mutex m_mutex;
    std::vector<Buffer> m_buffers; // oldest first
    std::size_t m_total = 0;       // kept
    std::size_t m_inUse = 0;       // handed out and not released yet
    std::size_t m_peakInUse = 0;   // the most handed out at once
    std::uint64_t m_round = 0;
};

} // namespace PixelMemory
