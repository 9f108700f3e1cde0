#pragma once

// Records collected page by page and handed over once, into a list grown by
// exactly their number. A growing vector holds its records twice over each
// time it doubles, and chunks taken from the heap would all stay resident
// while the final list fills; each chunk here has memory mapped for it alone,
// which goes back to the system as soon as its records have moved on, so a
// listing never holds much more than one copy of its records.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#if defined(_WIN32)
#define OCSDK_RECORD_CHUNKS_HEAP 1
#else
#include <sys/mman.h>
#endif

namespace OracleCloudSDKWrapper {
namespace internal {

template <typename T>
class RecordChunks {
public:
    RecordChunks() = default;
    ~RecordChunks() { Clear(); }
    RecordChunks(const RecordChunks&) = delete;
    RecordChunks& operator=(const RecordChunks&) = delete;

    size_t size() const { return m_size; }

    // Moves the records of page for which keep(record) is true in, in order,
    // and empties page (its buffer stays).
    template <typename Keep>
    void Append(std::vector<T>& page, Keep keep) {
        for (T& rec : page) {
            if (!keep(static_cast<const T&>(rec))) continue;
            if (m_chunks.empty() || m_chunks.back().count == kPerChunk) {
                m_chunks.push_back(Chunk{nullptr, 0});
                try {
                    m_chunks.back().items = static_cast<T*>(Map());
                } catch (...) {
                    m_chunks.pop_back();
                    throw;
                }
            }
            Chunk& c = m_chunks.back();
            new (c.items + c.count) T(std::move(rec));
            ++c.count;
            ++m_size;
        }
        page.clear();
    }

    // Moves every record to the end of out, in order: out grows once, by the
    // exact number, and each chunk is given back once it is empty.
    void MoveInto(std::vector<T>& out) {
        out.reserve(out.size() + m_size);
        for (Chunk& c : m_chunks) {
            for (size_t i = 0; i < c.count; ++i) out.push_back(std::move(c.items[i]));
            Release(c);
        }
        m_chunks.clear();
        m_size = 0;
    }

    void Clear() {
        for (Chunk& c : m_chunks) Release(c);
        m_chunks.clear();
        m_size = 0;
    }

private:
    struct Chunk {
        T* items;
        size_t count;
    };

    // Small enough that the chunk being emptied, which is held beside the
    // list, costs little; large enough for few mappings.
    static constexpr size_t kChunkBytes = size_t(256) << 10;
    static constexpr size_t kPerChunk = sizeof(T) < kChunkBytes ? kChunkBytes / sizeof(T) : 1;
    static constexpr size_t kMappedBytes = kPerChunk * sizeof(T);

    static void* Map() {
#ifdef OCSDK_RECORD_CHUNKS_HEAP
        return ::operator new(kMappedBytes);
#else
        // Every page of a chunk is written, so they are faulted in at once.
        void* p = mmap(nullptr, kMappedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | kPopulate, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
#endif
    }

    static void Release(Chunk& c) {
        if (!c.items) return;
        for (size_t i = 0; i < c.count; ++i) c.items[i].~T();
        c.count = 0;
#ifdef OCSDK_RECORD_CHUNKS_HEAP
        ::operator delete(c.items);
#else
        munmap(c.items, kMappedBytes);
#endif
        c.items = nullptr;
    }

#if defined(MAP_POPULATE)
    static constexpr int kPopulate = MAP_POPULATE;
#else
    static constexpr int kPopulate = 0;
#endif

    std::vector<Chunk> m_chunks;
    size_t m_size = 0;
};

}  // namespace internal
}  // namespace OracleCloudSDKWrapper
